// The colour blend of truecolor runs: a plain loop, and on x86 processors with SSE2 16
// pixels (48 bytes) a step, the weights spread to one per byte first.
#include "blend.h"

#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#define QD_BLEND_SSE2 1
#endif

namespace pixel {

namespace {

inline void BlendPlain(uint8_t* p, const uint8_t* w, int n, const int bgr[3])
{
    for (int i = 0; i < n; ++i, p += 3) {
        const int m = w[i], im = 255 - m;
        p[0] = uint8_t(Div255(bgr[0] * m + p[0] * im));
        p[1] = uint8_t(Div255(bgr[1] * m + p[1] * im));
        p[2] = uint8_t(Div255(bgr[2] * m + p[2] * im));
    }
}

#ifdef QD_BLEND_SSE2

#if defined(__i386__) && !defined(__SSE2__)
#define QD_SSE2_TARGET __attribute__((target("sse2")))
// The 32-bit build runs on processors without SSE2 too: ask once.
bool HasSse2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("sse2") != 0;
    }();
    return has;
}
#else
#define QD_SSE2_TARGET
constexpr bool HasSse2() { return true; }
#endif

// Eight 16-bit lanes: (c * w + p * (255 - w)) / 255 rounded down.
QD_SSE2_TARGET inline __m128i Mix16(__m128i p, __m128i c, __m128i w)
{
    const __m128i k255 = _mm_set1_epi16(255), one = _mm_set1_epi16(1);
    __m128i x = _mm_add_epi16(_mm_mullo_epi16(c, w), _mm_mullo_epi16(p, _mm_sub_epi16(k255, w)));
    x = _mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8));
    return _mm_srli_epi16(x, 8);
}

// 16 bytes of pixels by 16 weights and the colour bytes that fall on them.
QD_SSE2_TARGET inline void Mix16Bytes(uint8_t* p, const uint8_t* w, __m128i cLo, __m128i cHi)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i pv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i wv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
    const __m128i lo = Mix16(_mm_unpacklo_epi8(pv, zero), cLo, _mm_unpacklo_epi8(wv, zero));
    const __m128i hi = Mix16(_mm_unpackhi_epi8(pv, zero), cHi, _mm_unpackhi_epi8(wv, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(lo, hi));
}

// Whole groups of 16 pixels; returns how many pixels it did.
QD_SSE2_TARGET int BlendSse2(uint8_t* p, const uint8_t* w, int n, const int bgr[3])
{
    constexpr int kGroup = 16, kChunk = 256;
    const int total = n / kGroup * kGroup;
    if (total == 0)
        return 0;
    // The colour bytes of a 48-byte step, widened to 16 bits, six vectors of eight.
    uint16_t pattern[48];
    for (int i = 0; i < 48; ++i)
        pattern[i] = uint16_t(bgr[i % 3]);
    __m128i c[6];
    for (int k = 0; k < 6; ++k)
        c[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern + 8 * k));
    alignas(16) uint8_t spread[3 * kChunk + 4];
    for (int start = 0; start < total; start += kChunk) {
        const int count = total - start < kChunk ? total - start : kChunk;
        // Each weight three times: one store of w * 0x010101 a pixel, overlapping; all of
        // the chunk first, so the wide loads below do not wait for the narrow stores.
        for (int i = 0; i < count; ++i) {
            const uint32_t v = uint32_t(w[start + i]) * 0x010101u;
            memcpy(spread + 3 * i, &v, 4);
        }
        uint8_t* q = p + 3 * start;
        for (int i = 0; i < 3 * count; i += 48, q += 48) {
            Mix16Bytes(q, spread + i, c[0], c[1]);
            Mix16Bytes(q + 16, spread + i + 16, c[2], c[3]);
            Mix16Bytes(q + 32, spread + i + 32, c[4], c[5]);
        }
    }
    return total;
}

#endif

}  // namespace

void BlendColourRun(uint8_t* px, const uint8_t* w, int n, Rgb colour)
{
    const int bgr[3] = {colour.b, colour.g, colour.r};
    int done = 0;
#ifdef QD_BLEND_SSE2
    if (HasSse2())
        done = BlendSse2(px, w, n, bgr);
#endif
    BlendPlain(px + 3 * done, w + done, n - done, bgr);
}

}  // namespace pixel

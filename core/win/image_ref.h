// A held reference on an image of the image library, and the pixel view of an image.
#pragma once

#include "qdwa.h"
#include "pixel/view.h"
#include "win/owner.h"

namespace win {

struct ReleaseImage {
    void operator()(WA* image) const noexcept { image->Release(); }
};

// Owns one reference on a WA: released when the holder goes. Move-only, so a reference
// is never released twice.
class ImageRef : public Owner<WA*, ReleaseImage> {
public:
    using Owner::Owner;
    // Takes a reference of its own on an image someone else keeps.
    static ImageRef Share(WA* image) noexcept
    {
        if (image)
            image->AddRef();
        return ImageRef(image);
    }
    WA* operator->() const noexcept { return get(); }
    WA& operator*() const noexcept { return *get(); }
};

// The rows of an image as the pixel core sees them; an empty view for no image.
inline pixel::ImageView ViewOf(const WA* image)
{
    pixel::ImageView v;
    if (!image)
        return v;
    v.bits = image->RowBits(0);
    v.stride = image->m_nBytesPerRow;
    v.width = image->m_nWidth;
    v.height = image->m_nHeight;
    v.kind = image->m_nKind;
    if (!v.bits)
        v = pixel::ImageView{};
    return v;
}

// The image's palette as colours (256 entries); a grey image gives its grey ramp.
inline void PaletteOf(const WA* image, pixel::Rgb* out)
{
    const PALETTEENTRY* p = image ? image->Palette() : nullptr;
    for (int i = 0; i < 256; ++i) {
        if (image && image->m_nKind == WA_KIND_GRAY)
            out[i] = pixel::Rgb{uint8_t(i), uint8_t(i), uint8_t(i)};
        else
            out[i] = p ? pixel::Rgb{p[i].peRed, p[i].peGreen, p[i].peBlue} : pixel::Rgb{0, 0, 0};
    }
}

}  // namespace win

// The two kind enumerations name the same values.
static_assert(int(pixel::kBW) == WA_KIND_BW && int(pixel::kPal4) == WA_KIND_PAL4 && int(pixel::kPal8) == WA_KIND_PAL8 &&
                  int(pixel::kGrey) == WA_KIND_GRAY && int(pixel::kTrue) == WA_KIND_TRUE &&
                  pixel::kAllKinds == WA_KIND_ALL,
              "pixel kinds are the image library's kinds");

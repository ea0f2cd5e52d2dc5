// The frame's picker controls: the distortion dial's angles and drag, the brush picture's
// rotation, and the preview placeholder of a host that cannot display pixels.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "core/pickgeom.h"
#include "frame/pickers.h"
#include "qdtest.h"

namespace {

struct Scroll {
    int code, angle;
};

}  // namespace

TEST(Pickers, DistortionDialAnglesAndDrag)
{
    HINSTANCE inst = GetModuleHandleA(nullptr);
    qdf::PickerClassScope dials(qdf::PickerClassScope::DistortionDial, inst);
    std::vector<Scroll> scrolls;
    qdtest::TestWindow parent([&](HWND, UINT msg, WPARAM wp, LPARAM, bool& handled) -> LRESULT {
        if (msg == WM_HSCROLL) {
            scrolls.push_back({LOWORD(wp), HIWORD(wp)});
            handled = true;
        }
        return 0;
    });
    HWND dial = CreateWindowExA(0, QDF_ANGLE_CLASS, "", WS_CHILD | WS_VISIBLE, 10, 10, 61, 61, parent.hwnd(), HMENU(5),
                                inst, nullptr);
    ASSERT_NE(dial, nullptr);
    // Set to (public angle - 90) and read back: the same public angle.
    for (int a = 0; a < 360; ++a) {
        SendMessageA(dial, qdf::kDialSetAngle, 0, a - 90);
        ASSERT_EQ(SendMessageA(dial, qdf::kDialGetAngle, 0, 0), a);
    }
    SendMessageA(dial, qdf::kDialSetAngle, 0, -90);
    EXPECT_EQ(SendMessageA(dial, qdf::kDialGetAngle, 0, 0), 0);
    // The needle keeps its offset to the grab point: stored 0 (public 90, right), grabbed
    // straight below the centre (90 degrees on the screen), dragged to the left (180).
    SendMessageA(dial, qdf::kDialSetAngle, 0, 0);
    qdtest::Drag(dial, {30, 50}, {{10, 30}});
    ASSERT_GE(scrolls.size(), 2u);
    EXPECT_EQ(scrolls.front().code, 5);
    EXPECT_EQ(scrolls.back().code, 4);
    EXPECT_EQ(SendMessageA(dial, qdf::kDialGetAngle, 0, 0), qdf::PublicAngle(180 - 90));
    EXPECT_EQ(scrolls.back().angle, qdf::PublicAngle(90));
    // A press at the very centre grabs with no offset: the needle jumps to the pointer.
    scrolls.clear();
    qdtest::Drag(dial, {30, 30}, {{30, 0}});
    EXPECT_EQ(SendMessageA(dial, qdf::kDialGetAngle, 0, 0), 0) << "pointing up";
    DestroyWindow(dial);
}

// The brush picture turned by 0 degrees scales a larger bitmap into the square; turned by
// 45 degrees the corners map outside it and stay white.
TEST(Pickers, RotatedBitmapInTheSquare)
{
    const int W = 8, H = 8, s = 4;
    std::vector<uint8_t> src(size_t(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            src[size_t(y) * W + x] = uint8_t(y * 16 + x);
    std::vector<uint8_t> dst(size_t(s) * s, 255);
    qdf::RotateIntoSquare(src.data(), W, H, W, 8, dst.data(), s, s, 0);
    // Turned by 0: column u = W x / s, row v = H (s - y) / s (rows bottom-up): every second
    // source pixel; row 0 of the square maps to v = H, outside, and stays white.
    for (int x = 0; x < s; ++x)
        EXPECT_EQ(dst[size_t(x)], 255);
    EXPECT_EQ(dst[size_t(1) * s + 3], src[size_t(6) * W + 6]);
    EXPECT_EQ(dst[size_t(3) * s + 0], src[size_t(2) * W + 0]);
    std::vector<uint8_t> turned(size_t(16) * 16, 255);
    qdf::RotateIntoSquare(src.data(), W, H, W, 8, turned.data(), 16, 16, 45);
    EXPECT_EQ(turned[0], 255) << "a corner maps outside";
    EXPECT_NE(turned[size_t(8) * 16 + 8], 255) << "the centre maps inside";
}

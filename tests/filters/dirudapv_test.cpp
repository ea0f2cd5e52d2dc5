// The preview window class QdSfDirudaPV and the mesh and grid geometry it shares with the
// distortion module's editors.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "core/meshgeom.h"
#include "dirudapv.h"
#include "qdtest.h"
#include "qdtmb.h"

TEST(MeshGeometry, FallOffWeights)
{
    const struct {
        int p, E, t, mesh, engine;
    } cases[] = {
        {0, 100, 50, 0, 0},          // the ends weigh nothing
        {100, 100, 50, 0, 0},
        {50, 100, 50, 4096, 4096},   // the target weighs all
        {25, 100, 50, 2048, 2048},   // 625 / (625 + 625)
        {75, 100, 50, 2048, 2048},   // 625 / (625 + 625)
        {10, 100, 40, 410, 410},     // 100 / (100 + 900) = 0.1 -> 409.6
        {100, 100, 100, 0, 4096},    // the target at the end: zero denominator taken as 1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qdf::MeshFallOff(c.p, c.E, c.t), c.mesh) << c.p << " " << c.E << " " << c.t;
        EXPECT_EQ(qdf::FallOff(c.p, c.E, c.t), c.engine) << c.p << " " << c.E << " " << c.t;
    }
}

TEST(MeshGeometry, DragMovesTheAnchorFullyAndTheBorderNot)
{
    qdf::MeshPoint m[121];
    qdf::ComputeMesh(0, 0, 200, 100, 100, 50, 30, -20, m);
    EXPECT_EQ(m[5 * 11 + 5].x, 100 + 30);
    EXPECT_EQ(m[5 * 11 + 5].y, 50 - 20);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(m[i].y, 0) << "top row";
        EXPECT_EQ(m[10 * 11 + i].y, 100) << "bottom row";
        EXPECT_EQ(m[i * 11].x, 0) << "left column";
        EXPECT_EQ(m[i * 11 + 10].x, 200) << "right column";
    }
    // A drag that starts at a corner moves nothing.
    qdf::ComputeMesh(0, 0, 200, 100, 0, 0, 40, 40, m);
    for (int i = 0; i < 121; ++i) {
        EXPECT_EQ(m[i].x, (i % 11) * 20);
        EXPECT_EQ(m[i].y, (i / 11) * 10);
    }
}

TEST(MeshGeometry, GridPointsAndHitBoxes)
{
    std::vector<int32_t> off(512, 0);
    // 3 x 2 grid over 100 x 60 at (10, 20): points at 10 + 25 (c + 1), 20 + 20 (r + 1).
    EXPECT_EQ(qdf::GridPoint(10, 20, 100, 60, 3, 2, 0, 0, off.data()).x, 35);
    EXPECT_EQ(qdf::GridPoint(10, 20, 100, 60, 3, 2, 2, 1, off.data()).y, 60);
    EXPECT_EQ(qdf::GridPoint(10, 20, 100, 60, 3, 2, -1, 0, off.data()).x, 10) << "the left edge";
    EXPECT_EQ(qdf::GridPoint(10, 20, 100, 60, 3, 2, 3, 0, off.data()).x, 110) << "the right edge";
    off[2 * (1 + 1 * 3)] = 7;  // point (1, 1) moved 7 right
    EXPECT_EQ(qdf::GridPoint(10, 20, 100, 60, 3, 2, 1, 1, off.data()).x, 67);
    const struct {
        int x, y;
        int32_t hit;
    } cases[] = {
        {35, 40, 0},                 // point (0, 0)
        {31, 36, 0}, {39, 44, 0},    // its box corners
        {30, 40, -1}, {35, 45, -1},  // just outside
        {71, 60, 1 | (1 << 16)},     // the moved point (1, 1) at (67, 60)
        {60, 60, -1},                // where it was
    };
    for (const auto& c : cases)
        EXPECT_EQ(qdf::FindGridPoint(10, 20, 100, 60, 3, 2, off.data(), c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(MeshGeometry, SegmentsRunThroughTheirEnds)
{
    int out[10];
    qdf::SegmentAxis(0, 100, 0, 0, 0, 0, out);
    for (int s = 0; s < 10; ++s)
        EXPECT_EQ(out[s], (s + 1) * 10);
    qdf::SegmentAxis(0, 100, 0, 10, -20, 0, out);
    EXPECT_EQ(out[9], 100 - 20);
    EXPECT_EQ(qdf::SegmentOffset(3, 10, -20, 5, 0), 10);
    EXPECT_EQ(qdf::SegmentOffset(3, 10, -20, 5, 100), -20);
    // A stepped line covers every pixel once, in straight runs.
    int pixels = 0, runs = 0;
    qdf::LineRuns(0, 0, 9, 3, [&](int, int, int w, int h) {
        pixels += w * h;
        ++runs;
    });
    EXPECT_EQ(pixels, 10);
    EXPECT_EQ(runs, 4);
}

namespace {

struct Notice {
    int id;
    WORD code;
    HWND from;
};

}  // namespace

// A press, moves and a release on the window: the caller's data follows the drag and the
// parent hears of the press and of the release.
TEST(DirudaPreviewClass, DragsNotifyAndUpdateTheCallersData)
{
    ASSERT_TRUE(InitThumbnailLibrary());
    ASSERT_TRUE(RegisterDirudaPreviewClass());
    std::vector<Notice> notices;
    qdtest::TestWindow parent([&](HWND, UINT msg, WPARAM wp, LPARAM lp, bool& handled) -> LRESULT {
        if (msg == WM_COMMAND && HIWORD(wp) >= 0xFFFE) {
            notices.push_back({LOWORD(wp), HIWORD(wp), HWND(lp)});
            handled = true;
        }
        return 0;
    });
    HWND pv = CreateWindowExA(0, QD_DIRUDAPV_CLASS, "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 100, parent.hwnd(),
                              HMENU(77), GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(pv, nullptr);

    // Mode 0: the rubber mesh.
    int mesh[4] = {-1, -1, -1, -1};
    SendMessageA(pv, DPV_SETMODE, 0, 0);
    SendMessageA(pv, DPV_SETDATA, 0, LPARAM(mesh));
    EXPECT_EQ(reinterpret_cast<int*>(SendMessageA(pv, DPV_GETDATA, 0, 0)), mesh);
    qdtest::Drag(pv, {100, 50}, {{110, 55}, {130, 40}});
    qdtest::PumpUntilIdle();
    EXPECT_EQ(mesh[0], 100);
    EXPECT_EQ(mesh[1], 50);
    EXPECT_EQ(mesh[2], 30);
    EXPECT_EQ(mesh[3], -10);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].code, DPV_DRAGSTART);
    EXPECT_EQ(notices[1].code, DPV_DRAGEND);
    EXPECT_EQ(notices[0].id, 77);
    EXPECT_EQ(notices[1].from, pv);

    // Mode 1: a 3 x 2 grid; a press on a handle drags that point, a press beside every
    // handle starts nothing.
    notices.clear();
    std::vector<int> grid(512, 0);
    SendMessageA(pv, DPV_SETMODE, 0, 1);
    SendMessageA(pv, DPV_SETDATA, 0, LPARAM(grid.data()));
    SendMessageA(pv, DPV_SETGRID, 0, MAKELPARAM(3, 2));
    qdtest::Drag(pv, {3 * 200 / 4 + 2, 2 * 100 / 3 - 3}, {{160, 60}, {170, 70}});  // point (2, 1)
    qdtest::PumpUntilIdle();
    ASSERT_EQ(notices.size(), 2u);
    const int index = 2 + 1 * 3;
    EXPECT_EQ(grid[2 * index], 170 - 152);
    EXPECT_EQ(grid[2 * index + 1], 70 - 63);
    EXPECT_EQ(grid[0], 0) << "other points stay";
    notices.clear();
    qdtest::Drag(pv, {20, 20}, {{40, 40}});
    qdtest::PumpUntilIdle();
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(GetCapture(), nullptr) << "a missed press keeps no capture";
    // More points than the caller's array holds are refused.
    SendMessageA(pv, DPV_SETGRID, 0, MAKELPARAM(16, 16));
    qdtest::Drag(pv, {3 * 200 / 4 + 2 + 18, 2 * 100 / 3 - 3 + 7}, {{180, 75}});
    qdtest::PumpUntilIdle();
    EXPECT_EQ(notices.size(), 2u) << "still the 3 x 2 grid";

    DestroyWindow(pv);
    UnregisterDirudaPreviewClass();
    TermThumbnailLibrary();
}

// Files that other programs write and files made to cost time: GIF frames placed off
// their logical screen, progressive JPEG files with thousands of scans (refused, and
// cancelled by Esc while they are read), each built byte by byte here.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "handmade.h"
#include "image_fixtures.h"
#include "ioxfer32.h"
#include "qdtest.h"

using namespace fixtures;
using handmade::Bytes;

namespace {

const unsigned K = 0x000000, W = 0xFFFFFF, R = 0xFF0000, G = 0x00FF00, B = 0x0000FF;

WAPtr LoadBytes(const qdtest::TempDir& dir, const Bytes& file, const char* name, BOOL interactive = FALSE,
                IOXPROGRESSPROC progress = nullptr)
{
    const std::string path = dir.file(name);
    if (!qdtest::WriteFileBytes(path, file))
        return WAPtr();
    return WAPtr(LoadImageFile(nullptr, path.c_str(), nullptr, nullptr, 0xffff, progress, nullptr, interactive));
}

std::vector<unsigned> Colours(WA* wa)
{
    std::vector<unsigned> out;
    for (int y = 0; y < wa->m_nHeight; ++y)
        for (int x = 0; x < wa->m_nWidth; ++x)
            out.push_back(ColorAt(wa, x, wa->m_nHeight - 1 - y));
    return out;
}

// The progress function as the paint program has it: up to 17 pending messages taken off
// the queue, a cancel when one of them is the release of Esc. It also keeps what it saw.
struct ProgressSeen {
    std::vector<std::pair<int, int>> calls;
    bool cancelled = false;
};
ProgressSeen g_seen;

int CALLBACK EscProgress(int position, int total)
{
    g_seen.calls.push_back({position, total});
    if (position < 0)
        return 1;
    MSG msg;
    for (int i = 0; i < 17 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        if (msg.message == WM_KEYUP && msg.wParam == VK_ESCAPE) {
            g_seen.cancelled = true;
            return 0;
        }
    return 1;
}

double SecondsOf(const std::function<void()>& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(Ioxfer32Gif, TheLogicalScreenIsThePicture)
{
    using handmade::GifFrame;
    const std::vector<uint32_t> global = {K, W, R, G};
    struct Case {
        const char* name;
        Bytes file;
        int width, height, kind;
        std::vector<unsigned> topDown;
    };
    GifFrame offScreen;
    offScreen.left = offScreen.top = 16000, offScreen.width = offScreen.height = 2, offScreen.pixels = {2, 3, 2, 3};
    GifFrame edge;
    edge.left = 2, edge.top = 1, edge.width = edge.height = 3, edge.pixels = {2, 3, 2, 3, 2, 3, 2, 2, 2};
    GifFrame unplaced;
    unplaced.left = unplaced.top = 5, unplaced.width = 2, unplaced.height = 1, unplaced.pixels = {2, 3};
    GifFrame local;
    local.width = local.height = 2, local.localTable = {R, G}, local.pixels = {0, 1, 1, 0};
    GifFrame small;
    small.width = 3, small.height = 2, small.pixels = {2, 3, 2, 3, 2, 3};
    GifFrame localWithIt;
    localWithIt.width = localWithIt.height = 2, localWithIt.localTable = {R, W}, localWithIt.pixels = {0, 0, 0, 0};
    const Case cases[] = {
        {"a frame far off the screen", handmade::Gif(4, 4, global, 1, offScreen), 4, 4, WA_KIND_PAL4,
         std::vector<unsigned>(16, W)},
        {"a frame past the right and bottom edges", handmade::Gif(4, 3, global, 0, edge), 4, 3, WA_KIND_PAL4,
         {K, K, K, K, K, K, R, G, K, K, G, R}},
        {"no screen size: the frame's own", handmade::Gif(0, 0, global, 0, unplaced), 2, 1, WA_KIND_PAL4, {R, G}},
        // A screen with far more background than its frames cover is cut to their part.
        {"a 3 x 2 frame on a 62730 x 22781 screen", handmade::Gif(62730, 22781, global, 1, small), 3, 2, WA_KIND_PAL4,
         {R, G, R, G, R, G}},
        {"a 3 x 2 frame on a 65535 x 65535 screen", handmade::Gif(65535, 65535, global, 1, small), 3, 2, WA_KIND_PAL4,
         {R, G, R, G, R, G}},
        // The background index names an entry of the global table, whatever the frame's
        // own table holds.
        {"background of the global table beside a local one", handmade::Gif(4, 2, {K, W, B, R}, 2, local), 4, 2,
         WA_KIND_PAL4, {R, G, B, B, G, R, B, B}},
        {"background found in the local table", handmade::Gif(4, 2, {K, W, B, R}, 1, localWithIt), 4, 2,
         WA_KIND_BW, {R, R, W, W, R, R, W, W}},
    };
    qdtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WAPtr wa = LoadBytes(dir, c.file, "f.gif");
        ASSERT_TRUE(wa);
        EXPECT_EQ(wa->m_nWidth, c.width);
        EXPECT_EQ(wa->m_nHeight, c.height);
        EXPECT_EQ(wa->m_nKind, c.kind);
        EXPECT_EQ(Colours(wa.get()), c.topDown);
    }
}

TEST(Ioxfer32Jpeg, ProgressiveScansLoadAndAnAbsurdNumberIsRefused)
{
    qdtest::TempDir dir;
    // A few scans: the mid-grey picture the file codes.
    WAPtr few = LoadBytes(dir, handmade::ProgressiveJpeg(24, 16, 1, 40), "few.jpg");
    ASSERT_TRUE(few);
    EXPECT_EQ(few->m_nKind, WA_KIND_GRAY);
    EXPECT_EQ(Colours(few.get()), std::vector<unsigned>(24 * 16, 0x808080));

    // Twenty thousand scans: refused as damaged, quickly.
    const Bytes many = handmade::ProgressiveJpeg(512, 512, 1, 20000);
    qdtest::ModalAnswerer boxes;
    boxes.Answer(IDOK);
    WAPtr refused;
    const double seconds = SecondsOf([&] { refused = LoadBytes(dir, many, "many.jpg", TRUE); });
    EXPECT_FALSE(refused);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.TextOf(0).find("is damaged or incomplete"), std::string::npos) << boxes.TextOf(0);
    EXPECT_LT(seconds, 5.0);
}

TEST(Ioxfer32Jpeg, ScansReportProgressAndEscCancelsThem)
{
    qdtest::TempDir dir;
    // Reading the scans reports how much of the file is read, before any row comes out.
    const Bytes file = handmade::ProgressiveJpeg(1024, 1024, 1, 300);
    g_seen = ProgressSeen();
    WAPtr wa = LoadBytes(dir, file, "scans.jpg", FALSE, EscProgress);
    ASSERT_TRUE(wa);
    ASSERT_GE(g_seen.calls.size(), 3u);
    EXPECT_EQ(g_seen.calls.front(), std::make_pair(-1, 0));
    EXPECT_EQ(g_seen.calls[1].second, int(file.size())) << "the first report counts bytes of the file";
    EXPECT_EQ(g_seen.calls.back(), std::make_pair(-2, 0));

    // Esc pressed and released while the scans of a file with nearly as many scans as are
    // accepted are read: the load ends within a second with no image and no message.
    const Bytes slow = handmade::ProgressiveJpeg(2048, 2048, 1, 990);
    g_seen = ProgressSeen();
    qdtest::ModalAnswerer boxes;
    WAPtr cancelled;
    PostThreadMessageA(GetCurrentThreadId(), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    PostThreadMessageA(GetCurrentThreadId(), WM_KEYUP, VK_ESCAPE, 0xC0010001);
    const double seconds = SecondsOf([&] { cancelled = LoadBytes(dir, slow, "slow.jpg", TRUE, EscProgress); });
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(g_seen.cancelled);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.TextOf(0);
    EXPECT_LT(seconds, 1.0);
    // The cancel came from a report of the scans (counted in bytes of the file).
    ASSERT_GE(g_seen.calls.size(), 2u);
    EXPECT_EQ(g_seen.calls[g_seen.calls.size() - 2].second, int(slow.size()));
}

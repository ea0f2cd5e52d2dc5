// The filter engine driven through the test module: result codes, selector order, tiles
// in bands, masks, sampling, clipping, kept parameters, cancel and module faults.
#include "plugintest.h"

using namespace plugintest;

namespace {

// Each byte has its own step and offset, so swapped channels, rows or columns change the value.
// For (1, 2) the low byte is 37 + 22 = 0x3B, the middle 5 + 58 + 7 = 0x46 and the high 13 + 6 +
// 101 = 0x78, giving 0x78463B.
uint32_t Pattern(int x, int y)
{
    return uint32_t((x * 37 + y * 11) & 0xFF) | (uint32_t((x * 5 + y * 29 + 7) & 0xFF) << 8) |
           (uint32_t((x * 13 + y * 3 + 101) & 0xFF) << 16);
}

// Kind 16 holds three channels in 24 bits, which are flipped together: 0x78463B becomes 0x87B9C4.
// Other kinds are taken as one value from 0 to 255.
uint32_t Inverted(const MemImage& img, uint32_t v)
{
    return img.kind() == 16 ? (~v & 0xFFFFFF) : (255 - v);
}

// Source and result start with equal pixels, so a pixel the run leaves alone still equals the
// source. The mask selects the whole image unless a test passes another.
struct Images {
    MemImage source, result, mask;
    Images(int kind, int w, int h) : source(kind, w, h), result(kind, w, h), mask(FullMask(w, h))
    {
        source.Fill(Pattern);
        result = source;
    }
};

}  // namespace

// ---- results and selector order -------------------------------------------------------------

TEST_F(HostTest, ModuleResultsBecomeRunResultsAndFinishFollowsOnlyAStartedRun)
{
    struct Case {
        const char* name;
        int mode;
        int16_t failSelector, failResult;
        int expected;
        std::vector<int> order;
    };
    // The order column lists selectors: 1 Parameters, 2 Prepare, 3 Start, 4 Continue, 5 Finish.
    // Mode 1 adds Parameters in front. A module answer of -128 or a positive one gives run result
    // 1, other negative ones give 2. Finish is called once Start has succeeded, so a failed
    // Continue is followed by it and a failed Start is not; its own failure does not change the
    // result. A failSelector of -1 matches no selector.
    const Case cases[] = {
        {"done", 1, -1, 0, 0, {1, 2, 3, 4, 5}},
        {"Parameters out of memory", 1, PI_SEL_PARAMETERS, -108, 2, {1}},
        {"Parameters reported by module", 1, PI_SEL_PARAMETERS, 1, 1, {1}},
        {"Prepare cancelled", 0, PI_SEL_PREPARE, -128, 1, {2}},
        {"Start cancelled", 0, PI_SEL_START, -128, 1, {2, 3}},
        {"Start reported by module", 0, PI_SEL_START, 7, 1, {2, 3}},
        {"Start failed", 0, PI_SEL_START, -1, 2, {2, 3}},
        {"Continue failed", 0, PI_SEL_CONTINUE, -108, 2, {2, 3, 4, 5}},
        {"Finish failure ignored", 0, PI_SEL_FINISH, -1, 0, {2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Images im(16, 20, 10);
        script.failSelector = c.failSelector;
        script.failResult = c.failResult;
        EXPECT_EQ(Run(im.source, im.result, &im.mask, 0, 0, c.mode), c.expected);
        TFLog log = Log();
        EXPECT_EQ(std::vector<int>(log.order, log.order + log.orderCount), c.order);
    }
}

TEST_F(HostTest, RefusedRunsGiveTheirResultCodes)
{
    const DWORD indexedOnly = PIRegistry()->Add(Record("Indexed", 0x20));
    const DWORD noEntry = PIRegistry()->Add(Record("No entry", 0x50, "NoSuchEntry"));
    const DWORD noModule = PIRegistry()->Add(Record("No module", 0x50, "TestFilter", "C:\\nowhere\\none.8bf"));
    Images rgb(16, 8, 8), grey(8, 8, 8);
    MemImage pal8(4, 8, 8), pal8Result(4, 8, 8), rgbMask(16, 8, 8);

    // Each call spoils one thing and leaves the rest valid, so its code can only come from that
    // check. Where the last argument is left out, the fixture's own test filter runs.
    EXPECT_EQ(Run(rgb.source, rgb.result, &rgb.mask, 0, 0, 0, 9999), 3) << "no such plug-in";
    EXPECT_EQ(Run(rgb.source, rgb.result, &rgb.mask, 0, 0, 0, noEntry), 3) << "entry point missing";
    EXPECT_EQ(Run(rgb.source, rgb.result, &rgb.mask, 0, 0, 0, noModule), 3) << "module missing";
    EXPECT_EQ(Run(rgb.source, rgb.result, &rgb.mask, 0, 0, 0, indexedOnly), 4) << "RGB not supported";
    EXPECT_EQ(Run(pal8, pal8Result, &rgb.mask), 4) << "indexed not supported by the test filter";
    // This record accepts the indexed image and so gets past the mode check that stopped the test
    // filter with 4. The refusal comes one stage later, as 5.
    EXPECT_EQ(Run(pal8, pal8Result, &rgb.mask, 0, 0, 0, indexedOnly), 5) << "indexed has no tile mover";
    EXPECT_EQ(Run(rgb.source, rgb.result, &rgbMask), 4) << "mask neither 1-bit nor 8-bit";
    EXPECT_EQ(Run(grey.source, grey.result, nullptr), 4) << "no mask";
    // Run hands the script to the module itself. The two calls below go straight to the host to
    // pass a null result or source, so it is done by hand.
    s_setScript(&script);
    EXPECT_EQ(PIHost()->Execute(owner, s_id, 0, 0, 0, nullptr, rgb.source.supplier(), 0, 0, rgb.mask.supplier(),
                                nullptr, nullptr, &kept),
              6);
    EXPECT_EQ(PIHost()->Execute(owner, s_id, 0, 0, 0, &rgb.result, nullptr, 0, 0, rgb.mask.supplier(), nullptr,
                                nullptr, &kept),
              6);
    EXPECT_EQ(Log().orderCount, 0) << "no refused run reached the module";
    EXPECT_TRUE(rgb.result.SamePixels(rgb.source));
    // The registry outlives the test, so the added records are taken out again.
    for (DWORD id : {indexedOnly, noEntry, noModule})
        PIRegistry()->Remove(id);
}

TEST_F(HostTest, EmptyRequestsAtStartGoStraightToFinish)
{
    Images im(8, 16, 16);
    script.emptyAtStart = 1;
    EXPECT_EQ(Run(im.source, im.result, &im.mask), 0);
    TFLog log = Log();
    // Selector 4 is absent: with no rectangle requested there is nothing to continue with, yet
    // Finish still has to follow the successful Start. No row may be written back either.
    EXPECT_EQ(std::vector<int>(log.order, log.order + log.orderCount), (std::vector<int>{2, 3, 5}));
    EXPECT_TRUE(im.result.SamePixels(im.source));
    EXPECT_TRUE(im.result.putsPerRow.empty());
}

// ---- tiles --------------------------------------------------------------------------------

TEST_F(HostTest, TilesInBandsReproduceTheImage)
{
    struct Case {
        int kind, bandRows, advance, op;
    };
    // With 45 rows, a band of 7 leaves a last one of 3 rows, 16 leaves one of 13, and 45 takes the
    // image at once. A width of 61 makes rows of 61 or 183 bytes, neither a multiple of four, so a
    // packed tile row differs in length from a DWORD-aligned image row.
    const Case cases[] = {{8, 7, 0, TF_PASS},   {16, 7, 0, TF_PASS},   {8, 0, 0, TF_INVERT}, {16, 1, 0, TF_INVERT},
                          {16, 16, 1, TF_PASS}, {8, 5, 1, TF_INVERT}, {16, 45, 0, TF_INVERT}};
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " band " + std::to_string(c.bandRows) + " advance " +
                     std::to_string(c.advance) + " op " + std::to_string(c.op));
        Images im(c.kind, 61, 45);
        im.result.Fill([](int, int) { return 0x5A5A5Au; });  // starting pixels all the same
        im.result.Fill(Pattern);
        script.bandRows = c.bandRows;
        script.useAdvanceState = c.advance;
        script.op = c.op;
        ASSERT_EQ(Run(im.source, im.result, &im.mask), 0);
        // Mismatches are counted, so a broken tile gives one failure per case and not up to 2745.
        int wrong = 0;
        for (int y = 0; y < 45; ++y)
            for (int x = 0; x < 61; ++x) {
                uint32_t want = c.op == TF_PASS ? im.source.At(x, y) : Inverted(im.source, im.source.At(x, y));
                wrong += im.result.At(x, y) != want;
            }
        EXPECT_EQ(wrong, 0);
        // One write for each row shows that bands neither overlap nor are flushed twice; the count
        // of 45 rows below shows that none was left out.
        for (auto& kv : im.result.putsPerRow)
            EXPECT_EQ(kv.second, 1) << "row " << kv.first << " written more than once";
        EXPECT_EQ(im.result.putsPerRow.size(), 45u);
        EXPECT_EQ(kept, 1);
    }
}

TEST_F(HostTest, ARepeatedOutputRectangleIsWrittenBackOnce)
{
    Images im(16, 30, 20);
    script.bandRows = 6;
    script.repeatOutput = 1;
    ASSERT_EQ(Run(im.source, im.result, &im.mask), 0);
    // Twenty rows in bands of 6 make four bands (6, 6, 6, 2), and each is requested twice, hence 8
    // calls. The host must see that the output rectangle has not changed and keep the tile, or
    // each row would be written twice.
    EXPECT_EQ(Log().calls[PI_SEL_CONTINUE], 8);
    ASSERT_EQ(im.result.putsPerRow.size(), 20u);
    for (auto& kv : im.result.putsPerRow)
        EXPECT_EQ(kv.second, 1) << "row " << kv.first;
    // Row 19 lies in the short last band, which no later request pushes out, so this also checks
    // that the final tile is written.
    EXPECT_EQ(im.result.At(3, 19), Inverted(im.source, im.source.At(3, 19)));
}

TEST_F(HostTest, OutputPlanesWriteOnlyTheirChannels)
{
    Images im(16, 12, 9);
    // A step holds the input, output and mask rectangles, the first and last input plane, the
    // first and last output plane, then the input and mask rates. Rectangles run top, left,
    // bottom, right, so this image of 12 columns and 9 rows is {0, 0, 9, 12}.
    script.stepCount = 1;
    script.op = TF_INVERT;
    // Input and output of channel 1 (green) only.
    script.steps[0] = {{0, 0, 9, 12}, {0, 0, 9, 12}, {}, 1, 1, 1, 1, 0, 0};
    ASSERT_EQ(Run(im.source, im.result, &im.mask), 0);
    // One plane of 12 columns gives 12 bytes: the tile holds only the requested channel, with no
    // gaps for the other two.
    EXPECT_EQ(Log().inRowBytes, 12);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            uint32_t s = im.source.At(x, y);
            // Only the middle byte is inverted, so 0x78463B has to become 0x78B93B. Writing whole
            // pixels back would damage the two outer channels.
            ASSERT_EQ(im.result.At(x, y), (s & 0xFF00FF) | (~s & 0xFF00)) << x << "," << y;
        }
}

TEST_F(HostTest, AReceiverWithoutRowsGetsTheModulesPixelsOverZeros)
{
    Images im(8, 10, 10);
    script.op = TF_PASS;
    script.stepCount = 1;
    // Output only: the module writes nothing, so what comes back is the tile as fetched.
    script.steps[0] = {{}, {0, 0, 10, 10}, {}, 0, 0, 0, 0, 0, 0};
    // Without row pointers the host cannot load the existing pixels into the output tile, which
    // then starts as zeros. The result was filled with the pattern before, so zeros afterwards
    // prove that the tile was written back.
    im.result.refuseRowPointers = true;
    ASSERT_EQ(Run(im.source, im.result, &im.mask), 0);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(im.result.At(4, y), 0u);
}

TEST_F(HostTest, SampledInputIsCutInSampledCoordinates)
{
    struct Case {
        int kind, w, h, rate;
        PIRect rect;
    };
    // The last requests ask for the whole image in unsampled coordinates: the host must
    // cut them to ceil(w / rate) x ceil(h / rate) and not read past any row.
    const Case cases[] = {{8, 9, 7, 2, {0, 0, 4, 5}},  {16, 9, 7, 2, {0, 0, 4, 5}}, {8, 10, 10, 3, {0, 0, 4, 4}},
                          {8, 9, 7, 2, {0, 0, 7, 9}},  {16, 13, 11, 4, {0, 0, 11, 13}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                     " rate " + std::to_string(c.rate));
        Images im(c.kind, c.w, c.h);
        GuardedRows rows(im.source);
        const int planes = c.kind == 16 ? 3 : 1;
        // The tile keeps the size that was requested, even where the image fills only part of it.
        // In the fourth case it is 9 x 7 while the sampled image is 5 x 4.
        const int tw = c.rect.right - c.rect.left, th = c.rect.bottom - c.rect.top;
        // The filler 0xEE tells bytes that were never delivered from the zeros expected outside
        // the image.
        std::vector<uint8_t> got(size_t(tw * th * planes), 0xEE);
        script.stepCount = 1;
        script.steps[0] = {c.rect, {}, {}, 0, int16_t(planes - 1), 0, 0, c.rate, 0};
        script.captureIn = got.data();
        script.captureInSize = int(got.size());
        ASSERT_EQ(RunWith(&rows, im.result, im.mask.supplier()), 0);
        // The row length follows the request and not the cut: 9 bytes in the fourth case, although
        // only 5 of them hold image data.
        EXPECT_EQ(Log().inRowBytes, tw * planes);
        // Adding rate - 1 before the division rounds up: 13 columns at rate 4 give 4, and 11 rows
        // give 3.
        const int sw = (c.w + c.rate - 1) / c.rate, sh = (c.h + c.rate - 1) / c.rate;
        for (int ty = 0; ty < th; ++ty)
            for (int tx = 0; tx < tw; ++tx) {
                uint32_t want = 0;
                if (tx < sw && ty < sh) {
                    // A sampled pixel takes the first column of its group but the last row, held
                    // inside the image. Seven rows at rate 2 are read at 1, 3, 5 and 6, the last
                    // one cut from 7.
                    int y = std::min(c.h - 1, (ty + 1) * c.rate - 1);
                    want = im.source.At(tx * c.rate, y);
                }
                const uint8_t* p = &got[size_t((ty * tw + tx) * planes)];
                // Plane 0 is the high byte of the value that At returns and plane 2 the low byte,
                // so the three tile bytes are joined in that order.
                uint32_t v = planes == 3 ? (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2] : p[0];
                ASSERT_EQ(v, want) << "tile " << tx << "," << ty;
            }
    }
}

TEST_F(HostTest, RequestsOutsideTheImageAreClipped)
{
    for (int kind : {8, 16}) {
        SCOPED_TRACE(kind);
        Images im(kind, 11, 8);
        GuardedRows rows(im.source);
        const int planes = kind == 16 ? 3 : 1;
        const PIRect out = {-3, -2, 13, 15};  // 16 rows, 17 columns
        std::vector<uint8_t> got(size_t(16 * 17 * planes), 0xEE);
        script.stepCount = 1;
        script.op = TF_INVERT;
        script.steps[0] = {out, out, {}, 0, int16_t(planes - 1), 0, int16_t(planes - 1), 0, 0};
        script.captureIn = got.data();
        script.captureInSize = int(got.size());
        ASSERT_EQ(RunWith(&rows, im.result, im.mask.supplier()), 0);
        for (int ty = 0; ty < 16; ++ty)
            for (int tx = 0; tx < 17; ++tx) {
                // Tile pixel (0, 0) stands for image pixel (-2, -3), so the 11 x 8 image fills
                // tile columns 2 to 12 and rows 3 to 10. All around it the tile has to read 0.
                const int x = tx - 2, y = ty - 3;
                const bool inside = x >= 0 && x < 11 && y >= 0 && y < 8;
                // Only the first plane is compared; for kind 16 that is bits 16 to 23 of the
                // pixel.
                ASSERT_EQ(got[size_t((ty * 17 + tx) * planes)], inside ? uint8_t(planes == 3 ? im.source.At(x, y) >> 16
                                                                                              : im.source.At(x, y))
                                                                       : 0)
                    << tx << "," << ty;
            }
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 11; ++x)
                ASSERT_EQ(im.result.At(x, y), Inverted(im.source, im.source.At(x, y)));
        // The output tile has 16 rows, but the 8 outside the image must be dropped and never reach
        // the receiver.
        EXPECT_EQ(im.result.putsPerRow.size(), 8u);
    }
}

// ---- masks and the filter rectangle -------------------------------------------------------------

TEST_F(HostTest, TheMaskLimitsTheChange)
{
    // An image 40 x 30 with a 12 x 10 mask at origin (5, 4) (rows from the bottom): the
    // mask's left half is selected.
    for (int maskKind : {8, 1}) {
        SCOPED_TRACE(maskKind);
        Images im(16, 40, 30);
        MemImage mask(maskKind, 12, 10);
        // Selects the first six columns of each row. In the 1-bit mask the leftmost pixel is the
        // highest bit, so each row starts with the byte 0xFC.
        for (int r = 0; r < 10; ++r)
            for (int x = 0; x < 6; ++x) {
                if (maskKind == 8)
                    mask.row(r)[x] = 255;
                else
                    mask.row(r)[x / 8] |= uint8_t(0x80 >> (x % 8));
            }
        GuardedRows maskRows(mask);
        script.bandRows = 3;
        script.useMask = 1;
        ASSERT_EQ(RunWith(im.source.supplier(), im.result, &maskRows, 5, 4), 0);
        EXPECT_EQ(kept, 1);
        const FilterRecord r = Seen(Log());
        // The rectangle is the box of the mask, not of its selected half: 5 to 5 + 12 = 17 across.
        // The origin counts from the bottom and the record from the top, so the bottom is 30 - 4 =
        // 26 and the top 26 - 10 = 16.
        EXPECT_EQ(r.filterRect.left, 5);
        EXPECT_EQ(r.filterRect.right, 17);
        EXPECT_EQ(r.filterRect.bottom, 26);
        EXPECT_EQ(r.filterRect.top, 16);
        int wrong = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool selected = x >= 5 && x < 11 && y >= 16 && y < 26;
                uint32_t s = im.source.At(x, y);
                wrong += im.result.At(x, y) != (selected ? Inverted(im.source, s) : s);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(HostTest, MaskTilesAreSampledAndBounded)
{
    // A 1-bit mask 13 x 9 whose pixel (x, y from its top) is set when x + y is even, read
    // at rate 2 over the whole image; and a maskRect wholly outside the mask.
    Images im(8, 20, 16);
    MemImage mask(1, 13, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
            if ((x + y) % 2 == 0)
                mask.row(8 - y)[x / 8] |= uint8_t(0x80 >> (x % 8));
    GuardedRows maskRows(mask);
    const int ox = 3, oy = 2;  // mask rows 14 - 9 = 5 .. 13 from the top
    std::vector<uint8_t> got(size_t(8 * 10), 0xEE);
    script.stepCount = 1;
    // At rate 2 the 20 x 16 image needs 10 columns and 8 rows. Only the mask is requested; input
    // and output stay empty.
    script.steps[0] = {{}, {}, {0, 0, 8, 10}, 0, 0, 0, 0, 0, 2};
    script.captureMask = got.data();
    script.captureMaskSize = int(got.size());
    ASSERT_EQ(RunWith(im.source.supplier(), im.result, &maskRows, ox, oy), 0);
    // Ten columns take ten bytes: the module gets one byte per pixel, even from a 1-bit mask.
    EXPECT_EQ(Log().maskRowBytes, 10);
    const int mTop = 16 - oy - 9;
    for (int ty = 0; ty < 8; ++ty)
        for (int tx = 0; tx < 10; ++tx) {
            const int x = tx * 2, y = (ty + 1) * 2 - 1;
            const int mx = x - ox, my = y - mTop;
            const bool in = mx >= 0 && mx < 13 && my >= 0 && my < 9 && (mx + my) % 2 == 0;
            ASSERT_EQ(got[size_t(ty * 10 + tx)], in ? 255 : 0) << tx << "," << ty;
        }

    MemImage mask8(8, 4, 4);
    memset(mask8.row(0), 255, 4);
    std::vector<uint8_t> none(6 * 6, 0xEE);
    // The 4 x 4 mask sits in the bottom left corner, on rows 12 to 15 and columns 0 to 3. The
    // request covers rows 0 to 5 and columns 10 to 15, so the whole tile must come back as 0 and
    // no filler may remain.
    script.steps[0] = {{}, {}, {0, 10, 6, 16}, 0, 0, 0, 0, 0, 0};
    script.captureMask = none.data();
    script.captureMaskSize = int(none.size());
    ASSERT_EQ(Run(im.source, im.result, &mask8, 0, 0), 0);
    EXPECT_EQ(none, std::vector<uint8_t>(36, 0));
}

TEST_F(HostTest, ATileAskedForAgainAfterAnEmptyRequestHasItsData)
{
    Images im(8, 10, 10);
    const PIRect all = {0, 0, 10, 10};
    // Step 1 drops the mask and step 2 asks for the same mask rectangle again, with input and
    // output now empty. A host that compared only with the last non-empty rectangle would take the
    // tile as still present and hand over nothing.
    script.stepCount = 3;
    script.steps[0] = {all, all, all, 0, 0, 0, 0, 0, 0};
    script.steps[1] = {all, all, {}, 0, 0, 0, 0, 0, 0};
    script.steps[2] = {{}, {}, all, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(Run(im.source, im.result, &im.mask), 0);
    TFLog log = Log();
    EXPECT_EQ(log.calls[PI_SEL_CONTINUE], 3);
    EXPECT_EQ(log.missingData, 0);
}

namespace {
std::vector<tagPIPIXELMAP> g_shown;
// A plain function cannot capture the test's variables, so the maps go into a global that the test
// clears first. The struct is copied, as the pointer need not stay valid after the call.
void Shown(const tagPIPIXELMAP* map)
{
    g_shown.push_back(*map);
}
}  // namespace

TEST_F(HostTest, DisplayRequestsReachTheCallerAsAPixelMap)
{
    Images im(16, 8, 8);
    script.display = 1;
    script.emptyAtStart = 1;
    g_shown.clear();
    display = Shown;
    ASSERT_EQ(Run(im.source, im.result, &im.mask), 0);
    TFLog log = Log();
    EXPECT_EQ(log.displayResult, 0);
    ASSERT_EQ(g_shown.size(), 1u);
    const tagPIPIXELMAP& m = g_shown[0];
    EXPECT_EQ(m.mode, 16);
    EXPECT_EQ(m.left, 2);
    EXPECT_EQ(m.top, 1);
    EXPECT_EQ(m.right, 5);
    EXPECT_EQ(m.bottom, 3);
    EXPECT_EQ(m.destRow, 7);
    EXPECT_EQ(m.destColumn, 9);
    EXPECT_EQ(m.rowBytes, 18);
    EXPECT_EQ(m.columnBytes, 3);
    EXPECT_EQ(m.planeBytes, 1);
    // The rectangle starts at row 1, column 2, so the address moves on by one row of 18 bytes and
    // two pixels of 3 bytes, 24 in all.
    EXPECT_EQ(m.baseAddr, log.displayBase + 18 + 6) << "the first pixel of the rectangle";
    EXPECT_EQ(m.platformContext, reinterpret_cast<void*>(0x1234));
    // Without a display callback the request is answered all the same.
    display = nullptr;
    ASSERT_EQ(Run(im.source, im.result, &im.mask), 0);
    EXPECT_EQ(Log().displayResult, 0);
    // Still the one entry from the first run: the second had no callback to add another.
    EXPECT_EQ(g_shown.size(), 1u);
}

TEST_F(HostTest, RecordFieldsOfARun)
{
    {
        Images im(16, 300, 200);
        script.emptyAtStart = 1;
        ASSERT_EQ(Run(im.source, im.result, &im.mask), 0);
        const FilterRecord r = Seen(Log());
        EXPECT_EQ(r.imageSize.v, 200);
        EXPECT_EQ(r.imageSize.h, 300);
        EXPECT_EQ(r.planes, 3);
        EXPECT_EQ(r.imageMode, PI_MODE_RGB);
        EXPECT_EQ(r.filterRect.top, 0);
        EXPECT_EQ(r.filterRect.left, 0);
        EXPECT_EQ(r.filterRect.bottom, 200);
        EXPECT_EQ(r.filterRect.right, 300);
        EXPECT_EQ(r.wholeSize.v, 200);
        EXPECT_EQ(r.wholeSize.h, 300);
        EXPECT_EQ(r.hostSig, 0x544F5256u);
        // The signature is stored as a number. On a little-endian machine its low byte 0x56 comes
        // first, so memory reads V, R, O, T.
        EXPECT_EQ(memcmp(&r.hostSig, "VROT", 4), 0);
        EXPECT_EQ(r.filterCase, 2);
        EXPECT_EQ(r.haveMask, 1);
        EXPECT_EQ(r.autoMask, 1);
        EXPECT_EQ(r.isFloating, 0);
        EXPECT_EQ(r.samplingSupport, 1);
        EXPECT_EQ(r.foreground.red, 255);
        EXPECT_EQ(r.background.blue, 255);
        // The colour arrays follow the plane order red, green, blue: the red foreground shows in
        // entry 0 and the blue background in entry 2.
        EXPECT_EQ(r.foreColor[0], 255);
        EXPECT_EQ(r.backColor[2], 255);
        EXPECT_EQ(r.platformData->hwnd, reinterpret_cast<intptr_t>(owner));
        EXPECT_NE(r.maxSpace, 0);
        EXPECT_EQ(im.result.setCalls, 5);
    }
    {
        Images im(8, 10, 10);
        script.emptyAtStart = 1;
        ASSERT_EQ(Run(im.source, im.result, &im.mask), 0);
        const FilterRecord r = Seen(Log());
        EXPECT_EQ(r.planes, 1);
        EXPECT_EQ(r.imageMode, PI_MODE_GREY);
        // Foreground red (255, 0, 0) becomes grey 85 held in red.
        EXPECT_EQ(r.foreground.red, 85);
        EXPECT_EQ(r.foreground.green, 0);
        EXPECT_EQ(r.foreground.blue, 0);
        EXPECT_EQ(r.foreColor[0], 85);
        EXPECT_EQ(r.foreColor[1], 0);
        // Grey is the plain average: (0 + 0 + 255) / 3 = 85 for blue, the same as for red. A
        // weighting by brightness would give the two different values.
        EXPECT_EQ(r.backColor[0], 85);
    }
    // The record lies in a zero-filled block well beyond its size, so fields of later
    // versions of the interface read 0.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(PIHost()->record());
    int nonZero = 0;
    // The record is read after both runs have ended, so the host's block has to outlive them. The
    // check starts just behind the declared struct and ends at byte 2048.
    for (size_t i = sizeof(FilterRecord); i < 2048; ++i)
        nonZero += bytes[i] != 0;
    EXPECT_EQ(nonZero, 0);
}

TEST_F(HostTest, AModuleWritingOutsideTheSelectionGetsTheWholeImage)
{
    // Declared through the case information, or by clearing autoMask in Prepare.
    tagPIPLUGINREC rec = Record("Writes outside");
    // The flag is set on a copy before it is added under its own id, so the fixture's filter keeps
    // its own case information.
    rec.caseInfo[2] = 0x00080000;
    const DWORD outside = PIRegistry()->Add(rec);
    Images im(16, 50, 60);
    MemImage mask = FullMask(8, 8);
    script.emptyAtStart = 1;
    ASSERT_EQ(Run(im.source, im.result, &mask, 10, 20, 0, outside), 0);
    EXPECT_EQ(kept, 0);
    const FilterRecord r = Seen(Log());
    // The 8 x 8 mask at (10, 20) would have given rows 32 to 40 and columns 10 to 18. The module
    // gets the full 60 rows and 50 columns, and kept is 0 because the mask no longer limits the
    // change.
    EXPECT_EQ(r.filterRect.bottom, 60);
    EXPECT_EQ(r.filterRect.right, 50);
    EXPECT_EQ(r.autoMask, 0);
    PIRegistry()->Remove(outside);

    // The second way uses the fixture's filter. The module clears the field in Prepare, so the
    // host has to look at autoMask again after that call and not rely on what it set before.
    script.clearAutoMask = 1;
    ASSERT_EQ(Run(im.source, im.result, &mask, 10, 20), 0);
    EXPECT_EQ(kept, 0);
}

// ---- kept parameters -------------------------------------------------------------------------

TEST_F(HostTest, KeptParametersSurviveOnlySuccessfulRuns)
{
    // A registration of its own starts without parameters, whatever runs other tests have made.
    const DWORD id = PIRegistry()->Add(Record("Keeper"));
    Images im(8, 8, 8);
    script.keepParameters = 1;
    script.emptyAtStart = 1;
    struct Step {
        int mode;
        int16_t failAt;
        int result;
        int counterAtStart;  // -1: no parameter handle at Start
    };
    // Each row builds on what the earlier ones left, so their order matters. The dialog run sets
    // the counter to 1, the failed run reaches 2 in its copy and loses it, and the next run sees 1
    // again. Only the later successful dialog run makes 2 last.
    const Step steps[] = {
        {0, -1, 0, -1},          // never run with a dialog: no parameters yet
        {1, -1, 0, 1},           // the dialog makes them
        {0, -1, 0, 1},           // kept
        {2, PI_SEL_START, 1, 2}, // a failed run counts on in its working copy ...
        {0, -1, 0, 1},           // ... that is not kept
        {2, -1, 0, 2},
        {0, -1, 0, 2},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        script.failSelector = s.failAt;
        // Takes effect only in the row with a failAt selector, as -1 matches none.
        script.failResult = -128;
        EXPECT_EQ(Run(im.source, im.result, &im.mask, 0, 0, s.mode, id), s.result);
        TFLog log = Log();
        EXPECT_EQ(log.calls[PI_SEL_PARAMETERS], s.mode ? 1 : 0);
        EXPECT_EQ(log.counterAtStart, s.counterAtStart);
    }
    PIRegistry()->Remove(id);
}

// ---- cancel ----------------------------------------------------------------------------------

TEST_F(HostTest, ACancelEndsTheRunAsCancelled)
{
    for (int ignore : {0, 1}) {
        SCOPED_TRACE(ignore ? "module answers 0" : "module answers -128");
        Images im(16, 20, 20);
        script.bandRows = 4;
        script.cancelAtBand = 2;
        // When the module answers 0 after the cancel, the host has to remember the cancel by
        // itself and still return 1.
        script.ignoreCancel = ignore;
        // The progress log is global, so it is emptied for each pass; otherwise the calls of the
        // first pass would be checked again.
        g_progress = ProgressLog();
        g_progress.cancelAt = 2;  // the second report, made at band 2 (band 0 opens)
        EXPECT_EQ(Run(im.source, im.result, &im.mask), 1);
        TFLog log = Log();
        EXPECT_EQ(log.aborted, 1);
        ASSERT_GE(g_progress.calls.size(), 3u);
        // A call holds its kind and two numbers: kind 0 opens the display, 1 reports and 2 closes
        // it. Twenty rows in bands of 4 make five bands, so the first report is 1 of 5. The
        // closing call must come after a cancel too.
        EXPECT_EQ(g_progress.calls.front(), (std::vector<long>{0, 0, 100}));
        EXPECT_EQ(g_progress.calls[1], (std::vector<long>{1, 1, 5}));
        EXPECT_EQ(g_progress.calls.back(), (std::vector<long>{2, 100, 100}));
        EXPECT_EQ(log.calls[PI_SEL_FINISH], 1);
    }
}

namespace {
int g_nestedResult = -1;
// Starts a second run from inside a progress report, once only, as the result is no longer -1
// afterwards. Image, result and mask are all supplied, so the refusal is not for a missing
// argument. Returning 0 lets the outer run go on.
int NestedRun(int kind, long, long)
{
    if (kind == 1 && g_nestedResult == -1) {
        MemImage src(8, 4, 4), res(8, 4, 4);
        MemImage mask = FullMask(4, 4);
        int kept = 0;
        g_nestedResult = PIHost()->Execute(GetDesktopWindow(), 1, 0, 0, 0, &res, src.supplier(), 0, 0,
                                           mask.supplier(), nullptr, nullptr, &kept);
    }
    return 0;
}
}  // namespace

TEST_F(HostTest, ARunFromInsideARunIsRefused)
{
    Images im(8, 10, 10);
    script.bandRows = 2;
    g_nestedResult = -1;
    EXPECT_EQ(Run(im.source, im.result, &im.mask, 0, 0, 0, 0, NestedRun), 0);
    EXPECT_EQ(g_nestedResult, 2);
    // The refused inner run must not disturb the outer one, which still has to invert its image to
    // the last row.
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(im.result.At(3, y), 255 - im.source.At(3, y));
}

TEST_F(HostTest, AProgressDisplayOpenedByParametersIsClosedWhenTheRunStopsThere)
{
    Images im(16, 10, 10);
    script.progressInParameters = 1;
    script.parametersResult = -108;
    EXPECT_EQ(Run(im.source, im.result, &im.mask, 0, 0, 1), 2);
    // The module opens the display and reports, then fails with -108. No Finish follows a failed
    // Parameters call, so the host itself has to make the closing call.
    EXPECT_EQ(g_progress.calls, (std::vector<std::vector<long>>{{0, 0, 100}, {1, 2, 2}, {2, 100, 100}}));
}

// ---- modules that fault -------------------------------------------------------------------------

TEST_F(HostTest, AFaultOrExceptionInTheModuleFailsTheRunAndFreesWhatItLeft)
{
    struct Case {
        const char* name;
        int16_t fault, thrown;
    };
    const Case cases[] = {{"fault in Start", PI_SEL_START, -1},
                          {"fault in Continue", PI_SEL_CONTINUE, -1},
                          {"exception in Prepare", -1, PI_SEL_PREPARE},
                          {"exception in Continue", -1, PI_SEL_CONTINUE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Images im(16, 16, 16);
        // The counts are taken just before the run and compared as differences, so handles and
        // buffers held elsewhere do not matter. With leak set the module leaves some behind, and
        // the host has to free them.
        const size_t handles = pi::LiveHandleCount(), buffers = pi::LiveBufferCount();
        script.bandRows = 4;
        script.faultSelector = c.fault;
        script.throwSelector = c.thrown;
        script.leak = 3;
        EXPECT_EQ(Run(im.source, im.result, &im.mask), 2);
        // A Continue that returns an error is still followed by Finish, but after a fault or an
        // exception the module's state cannot be relied on.
        EXPECT_EQ(Log().calls[PI_SEL_FINISH], 0) << "a faulted module is not called again";
        EXPECT_EQ(pi::LiveHandleCount(), handles);
        EXPECT_EQ(pi::LiveBufferCount(), buffers);
        // The host and the module go on working.
        script = TFScript();
        // The script is reset first, or the fault would strike again. A normal run has to succeed
        // right after the failed one.
        EXPECT_EQ(Run(im.source, im.result, &im.mask), 0);
    }
}

// ---- About ------------------------------------------------------------------------------------

TEST_F(HostTest, AboutBoxes)
{
    const DWORD other = PIRegistry()->Add(Record("Other About"));
    tagPIPLUGINREC noAboutRec = Record("No About");
    noAboutRec.aboutName[0] = 0;
    const DWORD noAbout = PIRegistry()->Add(noAboutRec);
    Images im(8, 4, 4);
    // About does not go through Run, so the script is handed to the module here.
    s_setScript(&script);
    EXPECT_EQ(PIHost()->About(nullptr, s_id), 2) << "no owner";
    EXPECT_EQ(PIHost()->About(owner, 9999), 2) << "no such plug-in";
    EXPECT_EQ(PIHost()->About(owner, noAbout), 3) << "no About entry";
    // Another plug-in than the one bound for runs: its module by a reference of its own.
    EXPECT_EQ(PIHost()->About(owner, other), 0);
    TFLog log = Log();
    EXPECT_EQ(log.aboutCalls, 1);
    EXPECT_EQ(log.aboutWindow, reinterpret_cast<intptr_t>(owner));
    // The plug-in bound for runs: its module stays loaded and usable.
    ASSERT_EQ(Run(im.source, im.result, &im.mask), 0);
    EXPECT_EQ(PIHost()->About(owner, s_id), 0);
    // The count is 1 again and not 2, because the run in between started a new log.
    EXPECT_EQ(Log().aboutCalls, 1);
    // If About had released the reference that the bound plug-in holds, the module would be gone
    // and this run would fail.
    EXPECT_EQ(Run(im.source, im.result, &im.mask), 0);
    PIRegistry()->Remove(other);
    PIRegistry()->Remove(noAbout);
}

/*
 * Maps each result pixel back to the place in the source it is taken from, in sixteenths of a
 * pixel. Build turns the drag and anchor into weights per column and row, and a pixel's shift is
 * the drag scaled by both weights. Prepare must succeed before rows are mapped; after Release the
 * rows fall back to identity. Map does for a single position what MapRow does for a row.
 */
#include "diruda_engine.h"

#include <algorithm>
#include <new>

#include "core/meshgeom.h"

namespace rubber {

using qdf::MulDiv;

bool DirudaEngine::Build(int w, int h, const DirudaParams& p)
{
    w_ = w;
    h_ = h;
    // Negated because the map runs from result to source. With w 200 and dragX 100 this is -20: at
    // full weight a pixel is fetched 20 pixels to the left, so the picture moves right.
    x0_ = -MulDiv(w, p.dragX, 1000);
    y0_ = -MulDiv(h, p.dragY, 1000);
    // The anchor one pixel inside the edges.
    const int ax = std::min(w - 1, std::max(1, int(MulDiv(w, p.anchorX, 1000))));
    const int ay = std::min(h - 1, std::max(1, int(MulDiv(h, p.anchorY, 1000))));
    // The place the anchor is dragged to: an anchor at 100 with a drag of 20 gives 120.
    const int64_t tx = int64_t(ax) - x0_, ty = int64_t(ay) - y0_;
    try {
        wx_.assign(size_t(std::max(w, 0)) + 16, 0);
        wy_.assign(size_t(std::max(h, 0)) + 16, 0);
        pullX_.assign(size_t(std::max(w, 0)) + 16, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Starts at 1, so column 0 keeps weight 0 and the left edge stays put; the top row does
    // likewise.
    for (int i = 1; i < w; ++i)
        wx_[size_t(i)] = qdf::FallOff(i, w, tx);
    for (int i = 1; i <= h; ++i)
        wy_[size_t(i)] = qdf::FallOff(i, h, ty);
    for (int i = 0; i < w; ++i)
        pullX_[size_t(i)] = MulDiv(int64_t(16) * x0_, wx_[size_t(i)], 4096);
    return true;
}

void DirudaEngine::Map(int x, int y, int32_t* sx, int32_t* sy) const
{
    if (x < 0 || y < 0 || x >= 16 * w_ || y >= 16 * h_) {
        *sx = x;
        *sy = y;
        return;
    }
    // Positions are in sixteenths, so the shift by 4 gives the pixel's table index.
    const int32_t wx = wx_[size_t(x >> 4)], wy = wy_[size_t(y >> 4)];
    *sx = x + MulDiv(pullX_[size_t(x >> 4)], wy, 4096);
    *sy = y + MulDiv(MulDiv(int64_t(16) * y0_, wy, 4096), wx, 4096);
}

bool DirudaEngine::Prepare()
{
    DirudaParams p;
    // Without a block the defaults apply: no drag, hence no shift.
    if (const int32_t* block = qdf::ParameterBlock(m_)) {
        p.dragX = block[0];
        p.dragY = block[1];
        p.anchorX = block[2];
        p.anchorY = block[3];
    }
    if (!Build(width, height, p))
        return false;
    return DisplacementEngine::Prepare();
}

void DirudaEngine::Release()
{
    FreeTables(wx_, wy_, pullX_);
    DisplacementEngine::Release();
}

void DirudaEngine::MapRow(int r, int n, int32_t* sx, int32_t* sy)
{
    if (r < 0 || r >= h_ || wx_.empty()) {
        IdentityRow(r, n, sx, sy);
        return;
    }
    const int32_t Y = r * 16, wy = wy_[size_t(r)];
    // Constant along a row, so computed once. The multiplication order matches Map, which keeps
    // the rounding of both the same.
    const int32_t pullY = MulDiv(int64_t(16) * y0_, wy, 4096);
    for (int c = 0; c < n; ++c) {
        const int32_t X = c * 16;
        if (c >= w_) {
            sx[c] = X;
            sy[c] = Y;
            continue;
        }
        sx[c] = X + MulDiv(pullX_[size_t(c)], wy, 4096);
        sy[c] = Y + MulDiv(pullY, wx_[size_t(c)], 4096);
    }
}

}  // namespace rubber

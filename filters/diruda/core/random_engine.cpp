/*
 * Shifts each pixel by a random field that the generator gen_ supplies row by row. ProcessRow and
 * ProcessPreviewRow first store the settings, then CommonStep readies the field for the row, and
 * the base class does the rest with the positions from MapRow. x_ and y_ hold the current row's
 * shifts and are dropped whenever the generator is shut or set up again.
 */
#include "random_engine.h"

namespace rubber {

RandomDeformEngine::~RandomDeformEngine()
{
    qdf::ShutupRandomGenerator(&gen_);
}

bool RandomDeformEngine::Prepare()
{
    const int32_t* block = qdf::ParameterBlock(m_);
    type_ = block ? block[2] : kRipples;
    const int n = width + 10;
    gen_.phase = 1;
    // A set block[4] fixes the seed at 1, so the field is the same on each run.
    qdf::ModuleRng().Seed(block && block[4] ? 1u : seed_);
    lastPlanes_ = lastRow_ = -1;
    x_ = y_ = nullptr;
    int ok = 0;
    switch (type_) {
    case kErosion:
        ok = qdf::InitErosion(&gen_, n, 400, size_);
        break;
    case kExcitations:
        ok = qdf::InitRandomGenerator(&gen_, n, 4 * strength_, size_, size_);
        break;
    default:
        ok = qdf::InitSmoothGenerator(&gen_, n, strength_, size_, size_);
        break;
    }
    if (!ok)
        return false;
    return DisplacementEngine::Prepare();
}

void RandomDeformEngine::Release()
{
    qdf::ShutupRandomGenerator(&gen_);
    x_ = y_ = nullptr;
    DisplacementEngine::Release();
}

bool RandomDeformEngine::CommonStep(int r)
{
    const FilterRecord& R = rec();
    if (R.outLoPlane != lastPlanes_) {
        lastPlanes_ = R.outLoPlane;
        if (lastPlanes_ >= 0) {
            // Every pass over another plane range sees the same random field.
            const int keepRow = lastRow_;
            Release();
            if (!Prepare())
                return false;
            // Prepare has set both to -1; with lastPlanes_ left so, the next row would rebuild the
            // generator again.
            lastPlanes_ = R.outLoPlane;
            lastRow_ = keepRow;
        }
    }
    // The generator advances once per row, and a repeated call for the same row reuses its shifts.
    // Only the smooth one is told the row number.
    if (r != lastRow_) {
        lastRow_ = r;
        const int n = width + 10;
        switch (type_) {
        case kErosion:
            qdf::PrepareErosion(&gen_, &x_, &y_, n);
            break;
        case kExcitations:
            qdf::PrepareRandomShifts(&gen_, &x_, &y_, n);
            break;
        default:
            qdf::PrepareSmooth(&gen_, &x_, &y_, n, r);
            break;
        }
    }
    return true;
}

bool RandomDeformEngine::ProcessRow(int r)
{
    // Must precede CommonStep, which may call Prepare, and that hands these settings to the
    // generator.
    if (const int32_t* block = qdf::ParameterBlock(m_)) {
        size_ = block[1];
        strength_ = block[0];
    }
    if (!CommonStep(r)) {
        RestoreRects();
        m_.result = PI_ERR_MEMORY;
        return false;
    }
    return DisplacementEngine::ProcessRow(r);
}

void RandomDeformEngine::ProcessPreviewRow(int r, qdf::PreviewProxy& proxy)
{
    // The preview's scale: the settings shrink with the picture.
    const FilterRecord& R = rec();
    const int fw = qdf::Width(R.filterRect) > 0 ? qdf::Width(R.filterRect) : 1;
    if (const int32_t* block = qdf::ParameterBlock(m_)) {
        // Multiplied before dividing: 50 at a tenth of the width gives 5, while 5 gives 0.
        size_ = block[1] * proxy.width / fw;
        strength_ = block[0] * proxy.width / fw;
    }
    if (!CommonStep(r))
        return;
    DisplacementEngine::ProcessPreviewRow(r, proxy);
}

void RandomDeformEngine::MapRow(int r, int n, int32_t* sx, int32_t* sy)
{
    if (!x_ || !y_) {
        IdentityRow(r, n, sx, sy);
        return;
    }
    const int32_t Y = r * 16;
    for (int c = 0; c < n; ++c) {
        const int32_t X = c * 16;
        const int32_t dx = x_[c], dy = y_[c];
        // Erosion applies the strength only here: dx = 40 at strength 50 moves 10 sixteenths.
        // Excitations got it at set-up, so its shifts are added as they are. The default scales by
        // size: dx = 4 at size 16 moves 8 sixteenths, half a pixel.
        switch (type_) {
        case kErosion:
            sx[c] = X + dx * strength_ / 200;
            sy[c] = Y + dy * strength_ / 200;
            break;
        case kExcitations:
            sx[c] = X + dx;
            sy[c] = Y + dy;
            break;
        default:
            sx[c] = X + dx * size_ / 8;
            sy[c] = Y + dy * size_ / 8;
            break;
        }
    }
}

}  // namespace rubber

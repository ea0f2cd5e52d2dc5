// The seventeen filters on the module frame: the steps of the filters with a dialog, the
// steps of those without one (the textures and local contrast), and the engine the frame
// runs, which makes the filter's engine from the parameter block.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "brush.h"
#include "module.h"

namespace zenbor {

namespace {

// The art engine behind the frame's engine interface. The filter's engine is made from the
// parameter block when the run starts (after the dialog) and afresh for every preview, each
// time from the block's values limited to their ranges.
class ArtEngine : public qdf::FilterEngine {
public:
    ArtEngine(qdf::FilterModule& m, const CatalogueEntry& e) : FilterEngine(m.state), module_(m), entry_(e) {}

    void Run() override
    {
        if (!engine_)
            engine_ = Make();
        engine_->Run();
    }

    void RunPreview(qdf::PreviewProxy& proxy) override
    {
        if (!proxy.source || proxy.width <= 0 || proxy.height <= 0)
            return;
        // The preview's result goes to a buffer of the module's own: the host's output tile
        // keeps the image as it was, so the run after the dialog does not start from it.
        const size_t rowBytes = size_t(proxy.sourceRowBytes);
        preview_.resize(rowBytes * size_t(proxy.height));
        for (int y = 0; y < proxy.height; ++y)
            memcpy(&preview_[rowBytes * size_t(y)], proxy.SourceRow(y), size_t(proxy.width) * size_t(proxy.planes));
        PreviewPixels px;
        px.source = proxy.source;
        px.sourceRowBytes = proxy.sourceRowBytes;
        px.result = preview_.data();
        px.resultRowBytes = int32_t(rowBytes);
        px.width = proxy.width;
        px.height = proxy.height;
        px.planes = proxy.planes;
        std::unique_ptr<ArtFilterEngine> e = Make();
        e->proxy = &px;
        e->RunPreview();
        proxy.result = preview_.data();
        proxy.resultRowBytes = int32_t(rowBytes);
    }

private:
    std::unique_ptr<ArtFilterEngine> Make()
    {
        int32_t p[kParamCount];
        const int32_t* block = HasDialog(entry_.filter) ? module_.Block(kBlockBytes) : nullptr;
        if (block)
            memcpy(p, block, sizeof p);
        else
            DefaultParams(entry_.filter, p);
        ClampParams(entry_.filter, p);
        EngineResources res;
        switch (entry_.filter) {
        case Filter::TextureMosaic:
        case Filter::TextureCanvas:
        case Filter::TextureOld:
        case Filter::TexturePadd:
            res.tile = TextureTileOf(entry_.variant);
            break;
        case Filter::AutoBrush:
        case Filter::OilPaint:
            if (p[4] >= kBrushFirstBitmap && BrushShape(p[4], p[2], p[1], shape_))
                res.brushShape = shape_;
            break;
        default:
            break;
        }
        return MakeEngine(entry_.filter, p, m_, ModuleRnd(), res);
    }

    qdf::FilterModule& module_;
    const CatalogueEntry& entry_;
    std::unique_ptr<ArtFilterEngine> engine_;
    uint8_t shape_[kShapeBytes] = {};
    std::vector<uint8_t> preview_;
};

// Filters with a dialog.
class DialogFilter : public qdf::FilterDef {
public:
    explicit DialogFilter(const CatalogueEntry& e) : e_(e) {}
    int32_t BlockSize() const override { return kBlockBytes; }
    int ShowFlagIndex() const override { return kShowFlag; }

    // The first entry point answers About with the module's About box.
    void About(qdf::FilterModule&, const PIAboutRecord* about) override
    {
        if (e_.filter == Filter::Mosaic3D)
            qdf::ShowAboutBox(about && about->platformData ? reinterpret_cast<HWND>(about->platformData->hwnd) : nullptr);
    }
    bool AboutKeepsResult() const override { return e_.filter == Filter::Mosaic3D; }

    // A new block gets the filter's own defaults (the shared values would give 3D Mosaic a
    // tile height of 0); a block that is there only gets the show-dialog flag.
    void Parameters(qdf::FilterModule& m) override
    {
        int32_t* block = m.Block(kBlockBytes);
        if (!block) {
            block = m.NewBlock(kBlockBytes);
            if (!block)
                return;
            Module().traits().sharedDefaults(block);
            DefaultParams(e_.filter, block);
        }
        block[kShowFlag] = 1;
        m.state.result = 0;
    }

    void Clamp(int32_t* block) const override { ClampParams(e_.filter, block); }

    std::unique_ptr<qdf::FilterEngine> CreateEngine(qdf::FilterModule& m, int32_t*) override
    {
        return std::make_unique<ArtEngine>(m, e_);
    }

    // At most 180 by 180 pixels in the middle of the filter rectangle.
    PIRect PreviewRequest(qdf::FilterModule& m, const int32_t*) const override
    {
        const PIRect& f = m.record()->filterRect;
        const int w = std::min(180, qdf::Width(f)), h = std::min(180, qdf::Height(f));
        const int left = f.left + (qdf::Width(f) - w) / 2, top = f.top + (qdf::Height(f) - h) / 2;
        return qdf::MakeRect(top, left, top + h, left + w);
    }

    INT_PTR RunDialog(qdf::FilterModule& m, qdf::PreviewProxy& proxy, qdf::FilterEngine& engine) override
    {
        return RunFilterDialog(e_, m, proxy, engine, m.Block(kBlockBytes));
    }

private:
    const CatalogueEntry& e_;
};

// Filters without a dialog never touch the parameter block: Start asks for the first row
// and Continue runs the engine over the filter rectangle.
class PlainFilter : public qdf::FilterDef {
public:
    explicit PlainFilter(const CatalogueEntry& e) : e_(e) {}
    int32_t BlockSize() const override { return kBlockBytes; }
    int ShowFlagIndex() const override { return kShowFlag; }

    void Parameters(qdf::FilterModule& m) override { m.state.result = 0; }

    void Prepare(qdf::FilterModule& m) override
    {
        m.PrepareHost();
        m.state.result = 0;
    }

    void Start(qdf::FilterModule& m) override
    {
        FilterRecord& r = *m.record();
        m.proxy.reset();
        m.engine = CreateEngine(m, nullptr);
        r.inRect = r.outRect = qdf::MakeRect(r.filterRect.top, r.filterRect.left, r.filterRect.top + 1, r.filterRect.right);
        r.inLoPlane = r.outLoPlane = 0;
        r.inHiPlane = r.outHiPlane = int16_t(r.planes - 1);
        m.state.result = 0;
    }

    void Continue(qdf::FilterModule& m) override
    {
        if (!m.engine) {
            FilterRecord& r = *m.record();
            r.inRect = r.outRect = r.maskRect = PIRect{};
            return;
        }
        m.RunEngine();
    }

    std::unique_ptr<qdf::FilterEngine> CreateEngine(qdf::FilterModule& m, int32_t*) override
    {
        return std::make_unique<ArtEngine>(m, e_);
    }
    PIRect PreviewRequest(qdf::FilterModule&, const int32_t*) const override { return PIRect{}; }
    INT_PTR RunDialog(qdf::FilterModule&, qdf::PreviewProxy&, qdf::FilterEngine&) override { return IDCANCEL; }

private:
    const CatalogueEntry& e_;
};

}  // namespace

qdf::FilterDef& FilterOf(Filter f)
{
    // One definition per catalogue row, made on first use.
    static std::unique_ptr<qdf::FilterDef> defs[kFilterCount];
    const CatalogueEntry& e = EntryOf(f);
    const size_t i = size_t(&e - Catalogue());
    if (!defs[i]) {
        if (HasDialog(f))
            defs[i] = std::make_unique<DialogFilter>(e);
        else
            defs[i] = std::make_unique<PlainFilter>(e);
    }
    return *defs[i];
}

}  // namespace zenbor

// Diruda (ENTRYPOINT1): the user presses on the preview and drags; the mesh drawn over the
// preview bends while the mouse moves, and the release sets the drag and anchor (per mille
// of the preview) that the run applies to the image.
#include "core/diruda_engine.h"
#include "diruda_ids.h"
#include "frame/meshdraw.h"
#include "rubber_dialog.h"
#include "win/gdi.h"

namespace rubber {

namespace {

// Six 32-bit integers: drag x and y, anchor x and y, scratch, show flag.
constexpr int32_t kBlockBytes = 24;

// No drag, anchor in the middle. The show flag in block[5] is left alone, so callers can reset at
// any time without losing it.
void ResetBlock(int32_t* block)
{
    block[0] = block[1] = 0;
    block[2] = block[3] = 500;
    block[4] = 0;
}

class DirudaDialog;

// The preview with the mesh over it.
class MeshEditor : public qdf::PreviewArea {
public:
    MeshEditor(qdf::FilterModule& m, qdf::PreviewProxy* proxy, DirudaDialog& dialog, int32_t* block)
        : PreviewArea(m, proxy), dialog_(dialog), block_(block)
    {
    }
    // Changes only the stored drag; the caller has to repaint.
    void ClearDrag() { drag_ = CPoint(0, 0); }

protected:
    void PaintContent(HDC dc) override
    {
        // The mesh goes on top of the picture. During a drag it is painted in the dragging style,
        // so that the erasing draw in OnMouseMove meets the same lines.
        PreviewArea::PaintContent(dc);
        DrawCurrent(dc, dragging_);
    }
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    bool StrictlyInside(CPoint p) const
    {
        RECT rc;
        ::GetClientRect(m_hWnd, &rc);
        // Leaves out the outermost pixel on each side: a client width of 420 accepts x from 1 to
        // 418.
        return p.x > rc.left && p.x < rc.right - 1 && p.y > rc.top && p.y < rc.bottom - 1;
    }
    void DrawCurrent(HDC dc, bool draggingStyle)
    {
        RECT rc;
        ::GetClientRect(m_hWnd, &rc);
        qdf::MeshPoint mesh[qdf::kMeshLines * qdf::kMeshLines];
        qdf::ComputeMesh(rc.left, rc.top, rc.right - 1, rc.bottom - 1, anchor_.x, anchor_.y, drag_.x, drag_.y, mesh);
        qdf::DrawMesh(dc, mesh, draggingStyle, qdf::kStripes);
    }
    // A drag limited on one axis: anchor a, extent m.
    static int Limit(int d, int a, int m)
    {
        // The drag may not exceed the anchor's distance to one edge nor half its distance to the
        // other. With m = 400 and a = 100 the result lies between -50 and 100; an anchor on the
        // edge allows no drag at all.
        if (d > 0)
            return std::min(d, std::min(a, (m - a) / 2));
        if (d < 0)
            return std::max(d, std::max(a - m, -(a / 2)));
        return 0;
    }

    DirudaDialog& dialog_;
    int32_t* block_;
    bool dragging_ = false;
    CPoint anchor_{0, 0}, drag_{0, 0};
    int extentX_ = 0, extentY_ = 0;
};

BEGIN_MESSAGE_MAP(MeshEditor, qdf::PreviewArea)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

class DirudaDialog : public RubberDialog {
public:
    DirudaDialog(qdf::FilterModule& m, qdf::PreviewProxy* proxy, qdf::FilterEngine* engine, int32_t* block)
        : RubberDialog(IDD_DIRUDA, m, proxy, engine, 6), block_(block)
    {
    }

    BOOL OnInitDialog() override
    {
        // Cleared before the base class sets up the dialog, so that anything reading the block
        // during set-up finds no drag.
        ResetBlock(block_);
        RubberDialog::OnInitDialog();
        // The preview starts unfiltered.
        if (proxy_)
            proxy_->CopySourceToResult();
        return TRUE;
    }
    // Called by the editor once the block holds the finished drag.
    void Released() { UpdatePreviewOrRepaint(); }

protected:
    qdf::PreviewArea* MakePreviewArea() override
    {
        // The base class gets the editor; the plain pointer kept here is for OnReset, and this
        // class does not delete it.
        editor_ = new MeshEditor(module_, proxy_, *this, block_);
        return editor_;
    }
    void OnReset()
    {
        // Both copies of the drag have to go: the editor's pixels, which draw the mesh, and the
        // block's per mille values, which the engine reads.
        if (editor_)
            editor_->ClearDrag();
        ResetBlock(block_);
        UpdatePreviewOrRepaint();
    }
    void UpdatePreviewOrRepaint()
    {
        // The filter is run again only while its result is on show; otherwise a repaint is enough.
        if (showResult() == 1)
            UpdatePreview();
        else
            RepaintPreview();
    }
    DECLARE_MESSAGE_MAP()

private:
    int32_t* block_;
    MeshEditor* editor_ = nullptr;
};

BEGIN_MESSAGE_MAP(DirudaDialog, RubberDialog)
    ON_BN_CLICKED(IDC_RESET, OnReset)
END_MESSAGE_MAP()

void MeshEditor::OnLButtonDown(UINT, CPoint point)
{
    if (!dragging_ && StrictlyInside(point)) {
        // Set before the redraw below, so that the fresh mesh is already painted in the dragging
        // style.
        dragging_ = true;
        ::SetCapture(m_hWnd);
        anchor_ = point;
        drag_ = CPoint(0, 0);
        RECT rc;
        ::GetClientRect(m_hWnd, &rc);
        // Extents are the last pixel index, one less than the client size, as ComputeMesh gets
        // them.
        extentX_ = rc.right - 1;
        extentY_ = rc.bottom - 1;
        // A new press discards the previous drag. The redraw is immediate because the first mouse
        // move erases by drawing over what is on screen.
        ResetBlock(block_);
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    Default();
}

void MeshEditor::OnMouseMove(UINT, CPoint point)
{
    // Positions on or beyond the border are ignored, so the mesh keeps the last drag from inside.
    if (dragging_ && StrictlyInside(point)) {
        win::WindowDC dc(m_hWnd);
        DrawCurrent(dc, true);  // erases the mesh drawn last
        // The anchor and drag may change only after the erasing draw, which needs the old values
        // to hit the old lines.
        anchor_.x = std::min(std::max(int(anchor_.x), 0), extentX_);
        anchor_.y = std::min(std::max(int(anchor_.y), 0), extentY_);
        drag_.x = Limit(point.x - anchor_.x, anchor_.x, extentX_);
        drag_.y = Limit(point.y - anchor_.y, anchor_.y, extentY_);
        DrawCurrent(dc, true);
    }
    Default();
}

void MeshEditor::OnLButtonUp(UINT, CPoint)
{
    // The release position itself is not used: the drag from the last accepted move counts, and a
    // click without movement stores a zero drag.
    if (dragging_) {
        dragging_ = false;
        ::ReleaseCapture();
        const int W = extentX_ + 1, H = extentY_ + 1;
        // Pixels become per mille of the full client size, so the run can scale them to any image.
        // A drag of 42 in a width of 420 gives 100; fractions are cut toward zero.
        block_[0] = drag_.x * 1000 / W;
        block_[1] = drag_.y * 1000 / H;
        block_[2] = anchor_.x * 1000 / W;
        block_[3] = anchor_.y * 1000 / H;
        block_[4] = 0;
        // The block has to be complete before this call, since it may recompute the preview from
        // it.
        dialog_.Released();
        if (dialog_.showResult() == 0)
            ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    Default();
}

class Diruda : public qdf::FilterDef {
public:
    int32_t BlockSize() const override { return kBlockBytes; }
    int ShowFlagIndex() const override { return 5; }
    int ScratchIndex() const override { return 4; }
    void About(qdf::FilterModule&, const PIAboutRecord* about) override
    {
        qdf::ShowAboutBox(about && about->platformData ? reinterpret_cast<HWND>(about->platformData->hwnd) : nullptr);
    }
    // Every Parameters call starts from no distortion.
    void Parameters(qdf::FilterModule& m) override
    {
        int32_t* block = m.Block(kBlockBytes);
        if (!block && !(block = m.NewBlock(kBlockBytes)))
            return;
        // Raises the flag that ShowFlagIndex points to; ResetBlock does not touch it.
        block[5] = 1;
        ResetBlock(block);
        m.state.result = 0;
    }
    void Prepare(qdf::FilterModule& m) override
    {
        // The base class goes first, because the builder set below must have the last word.
        FilterDef::Prepare(m);
        // The preview comes row by row in every host.
        m.state.builder = qdf::Builder::RowByRow;
    }
    void Clamp(int32_t* block) const override
    {
        // The drag may span the full size either way, while the anchor stays within the picture.
        block[0] = Clamped(block[0], -1000, 1000);
        block[1] = Clamped(block[1], -1000, 1000);
        block[2] = Clamped(block[2], 0, 1000);
        block[3] = Clamped(block[3], 0, 1000);
    }
    std::unique_ptr<qdf::FilterEngine> CreateEngine(qdf::FilterModule& m, int32_t*) override
    {
        return std::make_unique<DirudaEngine>(m.state);
    }
    PIRect PreviewRequest(qdf::FilterModule&, const int32_t*) const override { return SquarePreview(420); }
    INT_PTR RunDialog(qdf::FilterModule& m, qdf::PreviewProxy& proxy, qdf::FilterEngine& engine) override
    {
        return RunBlockDialog<DirudaDialog>(m, *this, m, &proxy, &engine);
    }
};

}  // namespace

qdf::FilterDef& DirudaFilter()
{
    static Diruda filter;
    return filter;
}

}  // namespace rubber

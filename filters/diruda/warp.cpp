// Warp (ENTRYPOINT2): the grid size from two sliders (1 to 15 each way), control points
// dragged on the preview, the bent grid drawn over it.
#include "core/warp_engine.h"
#include "diruda_ids.h"
#include "frame/meshdraw.h"
#include "rubber_dialog.h"
#include "win/gdi.h"

namespace rubber {

namespace {

constexpr int32_t kBlockBytes = kWarpBlockInts * 4;
// The block begins with 256 offset pairs, integers 0 to 511; the scratch value, the show-dialog
// flag and the two grid counts follow them.
constexpr int kScratch = 512, kFlag = 513, kNumX = 514, kNumY = 515;
constexpr int kPoints = 256;

// The grid size the dialog works on and the run uses.
WarpGridSize g_size;

// GridEditor keeps a reference to the dialog, and the dialog creates the editor. The mouse
// handlers that call the dialog are therefore defined after both classes.
class WarpDialog;

// The preview area on which control points are dragged. It keeps its own offsets in preview pixels
// for drawing and hit testing; the block gets them in thousandths of the preview's size when the
// button is let go.
class GridEditor : public qdf::PreviewArea {
public:
    GridEditor(qdf::FilterModule& m, qdf::PreviewProxy* proxy, WarpDialog& dialog, int32_t* block)
        : PreviewArea(m, proxy), dialog_(dialog), block_(block)
    {
    }
    void ClearOffsets()
    {
        for (int32_t& v : offsets_)
            v = 0;
    }

protected:
    void PaintContent(HDC dc) override
    {
        // The base paints the picture first, so that the grid lies on top of it.
        PreviewArea::PaintContent(dc);
        RECT rc;
        ::GetClientRect(m_hWnd, &rc);
        qdf::DrawGrid(dc, Layout(), dragging_, false, &rc);
    }
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    qdf::GridLayout Layout() const
    {
        // Built anew for each use, because both the client area and g_size can change between
        // calls.
        qdf::GridLayout g{};
        ::GetClientRect(m_hWnd, &g.area);
        g.columns = g_size.columns;
        g.rows = g_size.rows;
        g.offsets = offsets_;
        return g;
    }

    WarpDialog& dialog_;
    int32_t* block_;
    // Pairs of x and y: point i has its x at 2 * i and its y at 2 * i + 1, with points numbered
    // row by row.
    int32_t offsets_[2 * kPoints] = {};
    bool dragging_ = false;
    int picked_ = -1;
    // The point's offset and the mouse position at the press. Moves are measured from these, so a
    // refused move leaves no error behind in later ones.
    CPoint pickedOffset_, press_;
};

BEGIN_MESSAGE_MAP(GridEditor, qdf::PreviewArea)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

class WarpDialog : public RubberDialog {
public:
    WarpDialog(qdf::FilterModule& m, qdf::PreviewProxy* proxy, qdf::FilterEngine* engine, int32_t* block)
        : RubberDialog(IDD_WARP, m, proxy, engine, 4), block_(block)
    {
    }

    BOOL OnInitDialog() override
    {
        RubberDialog::OnInitDialog();
        g_size.columns = Clamped(module_.ProfileInt("WARP", "NUMX", 5), 1, kWarpMaxLines);
        g_size.rows = Clamped(module_.ProfileInt("WARP", "NUMY", 5), 1, kWarpMaxLines);
        // The ranges are set before the edits, since the edits' change handling positions the
        // sliders and a position is held to the range in force.
        for (int id : {IDC_WARP_HSLIDER, IDC_WARP_VSLIDER})
            SendDlgItemMessage(id, TBM_SETRANGE, FALSE, MAKELPARAM(1, kWarpMaxLines));
        // The edits set the sliders and clear the offsets through their change handling.
        SetDlgItemInt(IDC_WARP_HEDIT, UINT(g_size.columns), FALSE);
        SetDlgItemInt(IDC_WARP_VEDIT, UINT(g_size.rows), FALSE);
        // The offsets have just been cleared, so the picture starts out undistorted.
        if (proxy_)
            proxy_->CopySourceToResult();
        RepaintPreview();
        return TRUE;
    }

    void OnOK() override
    {
        // No check of the edits is needed: g_size changes only for valid numbers, so bad text
        // leaves the last good size. The offsets are in the block already, written when a point
        // was dropped.
        block_[kNumX] = g_size.columns;
        block_[kNumY] = g_size.rows;
        module_.WriteProfileInt("WARP", "NUMX", g_size.columns);
        module_.WriteProfileInt("WARP", "NUMY", g_size.rows);
        RubberDialog::OnOK();
    }

    void Released() { UpdatePreviewOrRepaint(); }
    int32_t* block() const { return block_; }

protected:
    qdf::PreviewArea* MakePreviewArea() override
    {
        // editor_ is null until this runs, which is why ClearOffsets tests it.
        editor_ = new GridEditor(module_, proxy_, *this, block_);
        return editor_;
    }
    void UpdatePreviewOrRepaint()
    {
        if (showResult() == 1)
            UpdatePreview();
        else
            RepaintPreview();
    }
    void ClearOffsets()
    {
        // Both copies are cleared together; otherwise the drawn grid and the deformation would no
        // longer match.
        if (editor_)
            editor_->ClearOffsets();
        for (int i = 0; i < 2 * kPoints; ++i)
            block_[i] = 0;
    }
    // A number of 1 to 15 in an edit becomes the grid size; the offsets start over.
    void GridEdit(int edit, int slider, int* value)
    {
        // While the thumb moves, the edit only shows the number; taking it would throw away the
        // user's offsets at each step.
        if (tracking_)
            return;
        int n = 0;
        // An empty or out-of-range edit changes nothing, so the offsets survive until a usable
        // number is there.
        if (!ItemNumber(m_hWnd, edit, &n) || n < 1 || n > kWarpMaxLines)
            return;
        *value = n;
        SendDlgItemMessage(slider, TBM_SETPOS, TRUE, n);
        // A point's index depends on the number of columns: index 7 is row 1, column 2 with 5
        // columns but row 1, column 1 with 6. Old offsets would land on other points.
        ClearOffsets();
        UpdatePreview();
        if (showResult() != 1)
            RepaintPreview();
    }
    void OnColumnsEdit() { GridEdit(IDC_WARP_HEDIT, IDC_WARP_HSLIDER, &g_size.columns); }
    void OnRowsEdit() { GridEdit(IDC_WARP_VEDIT, IDC_WARP_VSLIDER, &g_size.rows); }
    // Takes the place of RubberDialog's handler, as Warp's sliders have no links; for the same
    // reason it ends in CDialog's handler. Scrolls go to the edit, whose change message then calls
    // GridEdit.
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar)
    {
        const int id = bar ? ::GetDlgCtrlID(bar->m_hWnd) : 0;
        if (id == IDC_WARP_HSLIDER || id == IDC_WARP_VSLIDER) {
            const int edit = id == IDC_WARP_HSLIDER ? IDC_WARP_HEDIT : IDC_WARP_VEDIT;
            const int v = int(SendDlgItemMessage(id, TBM_GETPOS));
            if (code == TB_THUMBTRACK) {
                tracking_ = true;
                SetDlgItemInt(edit, UINT(v), FALSE);
                tracking_ = false;
            } else if (code <= TB_BOTTOM) {
                // Leaves out TB_ENDTRACK, which lies above TB_BOTTOM and follows an action already
                // handled; passing it on would clear the offsets once more.
                SetDlgItemInt(edit, UINT(v), FALSE);
            }
        }
        CDialog::OnHScroll(code, pos, bar);
    }
    void OnReset()
    {
        ClearOffsets();
        UpdatePreview();
        RepaintPreview();
    }
    DECLARE_MESSAGE_MAP()

private:
    int32_t* block_;
    GridEditor* editor_ = nullptr;
    bool tracking_ = false;
};

BEGIN_MESSAGE_MAP(WarpDialog, RubberDialog)
    ON_WM_HSCROLL()
    ON_EN_CHANGE(IDC_WARP_HEDIT, OnColumnsEdit)
    ON_EN_CHANGE(IDC_WARP_VEDIT, OnRowsEdit)
    ON_BN_CLICKED(IDC_RESET, OnReset)
END_MESSAGE_MAP()

void GridEditor::OnLButtonDown(UINT, CPoint point)
{
    const qdf::GridLayout g = Layout();
    // A press during a drag counts as a miss, so the picked point stays the same.
    const int32_t hit = dragging_ ? -1
                                  : qdf::FindGridPoint(g.area.left, g.area.top, g.area.right - g.area.left,
                                                       g.area.bottom - g.area.top, g.columns, g.rows, offsets_,
                                                       point.x, point.y);
    if (hit >= 0) {
        dragging_ = true;
        // The hit has the column in its low word and the row in its high word: column 3 of row 2
        // in a grid of 5 columns is point 13.
        picked_ = LOWORD(hit) + HIWORD(hit) * g.columns;
        pickedOffset_ = CPoint(offsets_[2 * picked_], offsets_[2 * picked_ + 1]);
        press_ = point;
        ::SetCapture(m_hWnd);
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    Default();
}

void GridEditor::OnMouseMove(UINT, CPoint point)
{
    if (dragging_ && proxy_) {
        // A point that had offset 4 when pressed at x 100 has offset 14 when the mouse is at 110.
        const int dx = pickedOffset_.x + point.x - press_.x, dy = pickedOffset_.y + point.y - press_.y;
        RECT rc;
        ::GetClientRect(m_hWnd, &rc);
        // At most three quarters of a cell from the regular place.
        const bool withinReach = std::abs(dx) < proxy_->width * 3 / g_size.columns / 4 &&
                          std::abs(dy) < proxy_->height * 3 / g_size.rows / 4;
        // For a preview 420 wide and 5 columns the bound is 420 * 3 / 5 / 4 = 63 pixels. A move
        // beyond it, or outside the window, leaves the point at its last accepted place.
        if (withinReach && ::PtInRect(&rc, point)) {
            win::WindowDC dc(m_hWnd);
            // The offsets change between the two draws: the first uses the old grid, the second
            // the new one.
            qdf::DrawGrid(dc, Layout(), true, false, &rc);
            offsets_[2 * picked_] = dx;
            offsets_[2 * picked_ + 1] = dy;
            qdf::DrawGrid(dc, Layout(), true, false, &rc);
        }
    }
    Default();
}

void GridEditor::OnLButtonUp(UINT, CPoint)
{
    if (dragging_) {
        dragging_ = false;
        ::ReleaseCapture();
        // A missing or empty preview counts as size 1, which keeps the divisions below from
        // dividing by zero.
        const int w = proxy_ && proxy_->width > 0 ? proxy_->width : 1, h = proxy_ && proxy_->height > 0 ? proxy_->height : 1;
        for (int i = 0; i < kPoints; ++i) {
            // Thousandths of the preview's size do not depend on its pixels: 42 pixels of 420
            // become 100.
            block_[2 * i] = offsets_[2 * i] * 1000 / w;
            block_[2 * i + 1] = offsets_[2 * i + 1] * 1000 / h;
        }
        // Called after the block is filled, since it may run the preview from it.
        dialog_.Released();
        if (dialog_.showResult() == 0)
            ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    Default();
}

// Has its own block layout in place of the shared seven integers, and so names its block size,
// flag and scratch positions itself.
class Warp : public qdf::FilterDef {
public:
    int32_t BlockSize() const override { return kBlockBytes; }
    int ShowFlagIndex() const override { return kFlag; }
    int ScratchIndex() const override { return kScratch; }
    void Parameters(qdf::FilterModule& m) override
    {
        int32_t* block = m.Block(kBlockBytes);
        // A block kept from an earlier run is used as it is; only a new one gets the 10 by 10
        // grid. Without memory the method leaves before touching the flag or the result.
        if (!block) {
            if (!(block = m.NewBlock(kBlockBytes)))
                return;
            block[kNumX] = block[kNumY] = 10;
        }
        block[kFlag] = 1;
        m.state.result = 0;
    }
    void Prepare(qdf::FilterModule& m) override
    {
        FilterDef::Prepare(m);
        // The space is asked for only when the base's preparation has reported no error.
        if (m.state.result == 0)
            m.record()->bufferSpace = kBlockBytes;
    }
    // The grid size of a kept block or a settings file is held to 1..15: the offsets are
    // 256 pairs.
    void Clamp(int32_t* block) const override
    {
        block[kNumX] = Clamped(block[kNumX], 1, kWarpMaxLines);
        block[kNumY] = Clamped(block[kNumY], 1, kWarpMaxLines);
        // An offset of 1000 is the full width or height, so a point can be moved by one picture
        // size at most.
        for (int i = 0; i < 2 * kPoints; ++i)
            block[i] = Clamped(block[i], -1000, 1000);
    }
    std::unique_ptr<qdf::FilterEngine> CreateEngine(qdf::FilterModule& m, int32_t* block) override
    {
        // With the flag clear no dialog sets g_size, so the size comes from the block; with it
        // set, OnInitDialog fills g_size from the profile.
        if (!block[kFlag]) {
            g_size.columns = block[kNumX];
            g_size.rows = block[kNumY];
        }
        return std::make_unique<WarpEngine>(m.state, g_size);
    }
    PIRect PreviewRequest(qdf::FilterModule&, const int32_t*) const override { return SquarePreview(420); }
    INT_PTR RunDialog(qdf::FilterModule& m, qdf::PreviewProxy& proxy, qdf::FilterEngine& engine) override
    {
        return RunBlockDialog<WarpDialog>(m, *this, m, &proxy, &engine);
    }
};

}  // namespace

qdf::FilterDef& WarpFilter()
{
    static Warp filter;
    return filter;
}

}  // namespace rubber

// The magic wand tool, its pane and the similar-colour mask.
#include "magic_wand.h"

#include <commctrl.h>

#include <string>

#include "image_helpers.h"
#include "qdwa.h"
#include "tool_services.h"
#include "win/image_ref.h"

namespace {

// Selects the pixels similar to a clicked one. The button press opens a selection change; the
// release turns the pane's mode and tolerance into match parameters, builds a mask from the
// clicked image point and commits it as the selection shape. The pane writes its edits straight
// into the tool, which loads both settings from the profile when created and stores them when
// destroyed.
const char kSection[] = "MAGICWAND";

}  // namespace

LPFRG BuildSimilarColorMask(const WA* image, int, const SimilarColorParams* params, int x, int y)
{
    if (!image || !params || image->m_nWidth <= 0 || image->m_nHeight <= 0)
        return nullptr;
    ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    const QNRect rect = {0, 0, image->m_nWidth, image->m_nHeight};
    LPFRG mask = CreateEmptyMask(&rect);
    if (!mask)
        return nullptr;
    WA* coverage = GetMaskWA(mask);
    // Both pixel accesses stay open while SimilarRegion works on the views, and are freed before
    // the coverage image is released.
    WAPIX* read = NewPixelAccess(const_cast<WA*>(image), 0);
    WAPIX* write = coverage ? NewPixelAccess(coverage, 1) : nullptr;
    // The region is written at the image's own coordinates, so the mask must be grey and at least
    // as large as the image.
    bool ok = read && write && coverage->m_nKind == WA_KIND_GRAY && coverage->m_nWidth >= image->m_nWidth &&
              coverage->m_nHeight >= image->m_nHeight;
    if (ok) {
        const pixel::ImageView source = win::ViewOf(image);
        const pixel::ImageView target = win::ViewOf(coverage);
        ok = selrows::SimilarRegion(source, *params, x, y, target);
    }
    FreePixelAccess(read);
    FreePixelAccess(write);
    if (coverage)
        coverage->Release();
    // A failed search discards the half-made mask, so callers get either a complete mask or null.
    if (!ok) {
        DeleteFragment(mask);
        return nullptr;
    }
    return mask;
}

// ---- the tool ------------------------------------------------------------------------------

CMagicWandTool::CMagicWandTool()
{
    CToolServices* s = ToolServices();
    // Profile values may hold anything, so they are clamped to the ranges the pane can show.
    m_nTolerance = selrows::ClampInt(s->GetProfileInt(kSection, "TOLERANCE", 10), 1, 100);
    m_nMode = selrows::ClampInt(s->GetProfileInt(kSection, "MODE", 0), 0, 4);
    m_hCursor = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDC_CURSOR_WAND));
    s->CheckSelectorBarButton(ID_SELECT_WAND, TRUE);
    auto* pane = new CMagicWandPane();
    // The pane's OnInitDialog reads m_pTool, so it is set before the pane is handed over.
    pane->m_pTool = this;
    m_pPane = pane;
    s->SetAttribPane(pane, IDD_MAGIC_WAND);
}

CMagicWandTool::~CMagicWandTool()
{
    CToolServices* s = ToolServices();
    s->CheckSelectorBarButton(ID_SELECT_WAND, FALSE);
    s->SetAttribPane(nullptr, 0);
    s->WriteProfileInt(kSection, "TOLERANCE", m_nTolerance);
    s->WriteProfileInt(kSection, "MODE", m_nMode);
    delete m_pPane;
    m_pPane = nullptr;
}

void CMagicWandTool::OnLButtonDown(UINT flags, int, int, CZenborView* view)
{
    m_bSelecting = 1;
    BeginSelectionChange(this, flags, view);
}

void CMagicWandTool::OnLButtonUp(UINT, int x, int y, int*, CZenborView* view)
{
    // A release without a press seen by this tool must not select; the earlier selection is put
    // back.
    if (!m_bSelecting) {
        RestorePreviousSelection(this, view);
        return;
    }
    m_bSelecting = 0;
    // Parameters are taken at release, so the pane's latest settings count.
    m_params = selrows::MatchParams(m_nMode, selrows::WandToleranceUsed(m_nTolerance));
    CToolServices* s = ToolServices();
    // The mouse position is in view coordinates, while the mask search needs image coordinates.
    POINT p = {x, y};
    if (const QDXFORM* xf = s->ViewTransform(view))
        xf->XForm(&p, QDXF_POINT);
    LPFRG mask = BuildSimilarColorMask(s->Image(view), 0, &m_params, p.x, p.y);
    if (!mask)
        return;
    CommitSelectionShape(this, mask, view);
}

// ---- the pane ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMagicWandPane, CFragmentLogicPane)
    ON_CBN_SELCHANGE(IDC_WAND_MATCH, OnMatchChange)
    ON_EN_CHANGE(IDC_WAND_TOLERANCE, OnToleranceChange)
END_MESSAGE_MAP()

BOOL CMagicWandPane::OnInitDialog()
{
    CFragmentLogicPane::OnInitDialog();
    auto* wand = static_cast<CMagicWandTool*>(m_pTool);
    if (!wand)
        return TRUE;
    SendDlgItemMessage(IDC_WAND_TOLERANCE_SPIN, UDM_SETRANGE32, 1, 100);
    SendDlgItemMessage(IDC_WAND_TOLERANCE_SPIN, UDM_SETPOS32, 0, LPARAM(wand->m_nTolerance));
    SetDlgItemInt(IDC_WAND_TOLERANCE, UINT(wand->m_nTolerance), FALSE);
    // The item index is used directly as m_nMode, so these strings must stay in mode order, 0 to
    // 4.
    for (UINT id : {IDS_FILL_MATCH_RGB, IDS_FILL_MATCH_COLOR, IDS_FILL_MATCH_HUE, IDS_FILL_MATCH_VALUE,
                    IDS_FILL_MATCH_SATURATION})
        SendDlgItemMessage(IDC_WAND_MATCH, CB_ADDSTRING, 0, LPARAM(ToolText(id).c_str()));
    SendDlgItemMessage(IDC_WAND_MATCH, CB_SETCURSEL, WPARAM(wand->m_nMode));
    // Set last: filling the tolerance field raises EN_CHANGE, and OnToleranceChange ignores it
    // while m_pWand is null, so setup cannot alter the tool's value.
    m_pWand = wand;
    return TRUE;
}

void CMagicWandPane::OnMatchChange()
{
    const int sel = int(SendDlgItemMessage(IDC_WAND_MATCH, CB_GETCURSEL));
    // CB_GETCURSEL gives -1 when nothing is selected; the old mode then stays.
    if (m_pWand && sel >= 0)
        m_pWand->m_nMode = sel;
}

void CMagicWandPane::OnToleranceChange()
{
    if (!m_pWand)
        return;
    BOOL ok = FALSE;
    // Read as signed, so "-5" arrives as -5; an empty field sets ok to FALSE and counts as 1.
    const int read = int(GetDlgItemInt(IDC_WAND_TOLERANCE, &ok, TRUE));
    m_pWand->m_nTolerance = selrows::WandToleranceEdit(ok ? read : 1);
}

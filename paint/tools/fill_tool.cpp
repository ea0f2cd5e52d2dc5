// The fill tool and its two option panes.
#include "fill_tool.h"

#include <commctrl.h>

#include <string>

#include "dravel_res.h"
#include "image_helpers.h"
#include "pane_lists.h"
#include "qdwa.h"
#include "tool_services.h"
#include "win/image_ref.h"

namespace {

const char kSection[] = "FILL";

// Adds the strings in the given order, which the callers rely on because the list index is the
// setting's value. The temporary text lives until SendDlgItemMessage returns, by which time the
// combo box has copied it.
void AddItems(CWnd* pane, int id, std::initializer_list<UINT> strings)
{
    for (UINT s : strings)
        pane->SendDlgItemMessage(id, CB_ADDSTRING, 0, LPARAM(ToolText(s).c_str()));
}

pixel::Rgb RgbOf(COLORREF c) { return pixel::Rgb{GetRValue(c), GetGValue(c), GetBValue(c)}; }

// Separates the two ways of filling: these kinds go to the outside tools, while other images have
// palette indices written by FillIndexed.
bool TrueOrGrey(int kind) { return kind == WA_KIND_TRUE || kind == WA_KIND_GRAY; }

}  // namespace

CFillTool::CFillTool()
{
    CToolServices* s = ToolServices();
    m_hCursor = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDC_CURSOR_FILL));
    s->CheckBrushBarButton(ID_TOOL_FILL, TRUE);
    // Values from the settings file are brought into the ranges the panes give.
    m_nWhat = selrows::ClampInt(s->GetProfileInt(kSection, "WHAT", 0), 0, 5);
    m_nType = selrows::ClampInt(s->GetProfileInt(kSection, "TYPE", 0), 0, 9);
    m_nSize = selrows::ClampInt(s->GetProfileInt(kSection, "SIZE", 16), 1, 16);
    m_nDepth = selrows::ClampInt(s->GetProfileInt(kSection, "DEPTH", 100), 1, 100);
    m_nTolerance = selrows::ClampInt(s->GetProfileInt(kSection, "TOLERANCE", 10), 1, 99);
    switch (s->InterfaceLevel()) {
    case 0:
        // The connected area of exactly the clicked colour, with the paint colour.
        m_nWhat = 1, m_nType = 0, m_nTolerance = 1;
        break;
    case 1:
        m_pPane = new CFillPane(this);
        s->SetAttribPane(m_pPane, IDD_FILL);
        break;
    default:
        m_pPane = new CFillProPane(this);
        s->SetAttribPane(m_pPane, IDD_FILL_PRO);
        break;
    }
}

CFillTool::~CFillTool()
{
    CToolServices* s = ToolServices();
    s->CheckBrushBarButton(ID_TOOL_FILL, FALSE);
    s->WriteProfileInt(kSection, "WHAT", m_nWhat);
    s->WriteProfileInt(kSection, "TYPE", m_nType);
    s->WriteProfileInt(kSection, "SIZE", m_nSize);
    s->WriteProfileInt(kSection, "DEPTH", m_nDepth);
    s->WriteProfileInt(kSection, "TOLERANCE", m_nTolerance);
    // The services let go of the pane before it is deleted below.
    s->SetAttribPane(nullptr, 0);
    delete m_pPane;
    m_pPane = nullptr;
}

void CFillTool::OnLButtonDown(UINT flags, int x, int y, CZenborView* view)
{
    // Every click takes its own undo snapshot.
    m_bReuseUndo = 0;
    // The base press decides m_bTracking, which the test below needs, so it has to run first.
    CToolMy::OnLButtonDown(flags, x, y, view);
    // Truecolor and grey images are filled by the outside tools: no accessors.
    if (m_bTracking && TrueOrGrey(m_nKind))
        FreeAccessors();
}

// The fill happens on release. It works out a fragment to fill, passes it to an outside tool or to
// FillIndexed, then puts back the view's selection and frees what it created.
void CFillTool::OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view)
{
    CToolServices* s = ToolServices();
    WA* image = s->Image(view);
    if (m_bTracking && image) {
        LPFRG selection = s->Selection(view);
        COLORREF paint = 0, paper = 0xFFFFFF;
        s->GetColors(&paint, &paper);
        POINT seed;
        // The seed is the point of release, not of the press, so dragging before letting go
        // changes where the fill starts.
        ViewPointToImage(POINT{x, y}, &seed, view);
        LPFRG fill = nullptr;
        // Needed beside the pointer, because a null fill is valid and means the whole image. False
        // means that the wanted area could not be built and nothing may be filled.
        bool filled = true;
        if (m_nWhat != 0) {
            // Shifted by one because 0 is taken by the selection choice: m_nWhat 1 becomes match
            // mode 0, and 5 becomes 4.
            m_params = selrows::MatchParams(m_nWhat - 1, m_nTolerance);
            LPFRG region = BuildSimilarColorMask(image, 0, &m_params, seed.x, seed.y);
            if (!region) {
                filled = false;
            } else if (selection) {
                // The region is wrapped in a complex fragment so that the selection can be
                // intersected with it. The view's own selection is not altered, and the region is
                // deleted whether or not the wrapping succeeded.
                FRGITEM item = {FRGOP_ADD, region};
                fill = CreateComplexFrg(1, &item);
                DeleteFragment(region);
                if (fill)
                    AddToComplexFrg(fill, selection, FRGOP_INTERSECT);
                else
                    filled = false;
            } else {
                fill = region;
            }
        } else {
            // Borrowed from the view, not copied, which is why the clean-up below compares the two
            // pointers. It may be null.
            fill = selection;
        }
        if (filled && TrueOrGrey(image->m_nKind)) {
            // -1 marks the degree as untouched, so it is put back only if it was changed here.
            int savedDegree = -1;
            if (fill) {
                // With no selection of the user's own, the edge hiding degree is set to 0 while
                // the temporary fragment stands in as the selection. With one, the user's setting
                // stays in force.
                if (!selection) {
                    savedDegree = s->EdgeHidingDegree();
                    s->SetEdgeHidingDegree(0);
                }
                // The outside tool works on the view's selection, so the fill area is installed
                // there for the length of the call.
                s->SetSelection(view, fill);
            }
            selrows::FillRequest request;
            // If no request can be made for this type, the tool is not run, but the restoring
            // steps below still are.
            if (selrows::MakeFillRequest(m_nType, RgbOf(paint), RgbOf(paper), m_nDepth, m_nSize, &request))
                s->RunToolRequest(view, request.name, request.params, request.format);
            if (savedDegree >= 0)
                s->SetEdgeHidingDegree(savedDegree);
            // Must come before the fragment is deleted, or the view could be left with a dead
            // selection. A null selection restores the state of nothing being selected.
            if (fill)
                s->SetSelection(view, selection);
        } else if (filled) {
            FillIndexed(fill, view);
        }
        // A fragment made here is deleted here; the user's selection belongs to the view and must
        // survive.
        if (fill && fill != selection)
            DeleteFragment(fill);
    }
    // Runs last and on every path. FillIndexed needs the image and the write accessor of the
    // press, so the base release must not end the gesture earlier.
    CToolMy::OnLButtonUp(flags, x, y, scratch, view);
}

void CFillTool::FillIndexed(LPFRG fragment, CZenborView* view)
{
    // Indexed images take a solid fill only. For another type the user is asked first, and a yes
    // goes on with the paint index while m_nType stays unchanged.
    if (m_nType != 0 && AfxMessageBox(IDS_FILL_PALETTED_ONLY_SOLID, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!m_pWrite || !m_pImage)
        return;
    const pixel::ImageView image = win::ViewOf(m_pImage);
    const int index = m_nPaintIndex;
    if (!fragment) {
        // No fragment means no limits, so the whole image gets the index without a mask being
        // built.
        selrows::FillIndexWhere(image, selrows::Box{0, 0, image.width, image.height}, nullptr, false, index);
    } else {
        // An inverted fragment selects beyond its shape: the whole image is scanned.
        const bool inverted = IsFrgInverted(fragment) != FALSE;
        QNRect rect = {0, 0, image.width, image.height};
        if (!inverted) {
            QNRect bound;
            if (!GetFragmentBoundRect(fragment, &bound))
                return;
            // A selection may reach past the image. A bound with x -5 and width 20 is cut to x 0
            // and width 15, so the loop stays inside the rows.
            const selrows::Box b =
                selrows::ClipToImage(selrows::Box{bound.x, bound.y, bound.width, bound.height}, image.width, image.height);
            rect = QNRect{b.x, b.y, b.width, b.height};
        }
        // A selection lying wholly outside leaves an empty box, for which no mask is requested.
        if (rect.width > 0 && rect.height > 0) {
            // The mask covers just this rectangle, so its first pixel corresponds to rect.x,
            // rect.y and not to the image's corner.
            LPFRG mask = CreateMaskIndirect(fragment, &rect);
            WA* coverage = mask ? GetMaskWA(mask) : nullptr;
            if (!coverage) {
                // The mask can exist without giving an image, and then still has to be deleted
                // before leaving.
                if (mask)
                    DeleteFragment(mask);
                CMsgBox(IDS_NO_MEMORY, 2);
                return;
            }
            const pixel::ImageView cover = win::ViewOf(coverage);
            selrows::FillIndexWhere(image, selrows::Box{rect.x, rect.y, rect.width, rect.height}, &cover, inverted,
                                    index);
            // The coverage image and the mask are given back separately, after the fill has
            // finished reading them.
            coverage->Release();
            DeleteFragment(mask);
        }
    }
    ToolServices()->RedrawWholeImage(view);
}

void CFillTool::OnColorChanged()
{
    // The level test protects the cast: at level 1 m_pPane points to a CFillPane, which has no
    // thumbnail.
    if (ToolServices()->InterfaceLevel() == 2 && m_pPane)
        static_cast<CFillProPane*>(m_pPane)->UpdateThumbnail();
}

// ---- level 1 ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFillPane, CHelpDialog)
    ON_CBN_SELCHANGE(IDC_FILL_MATCH, OnListChange)
    ON_CBN_SELCHANGE(IDC_FILL_TOLERANCE, OnListChange)
END_MESSAGE_MAP()

BOOL CFillPane::OnInitDialog()
{
    CHelpDialog::OnInitDialog();
    m_nHelpContext = 16;
    m_bInitialised = 1;
    if (!m_pTool)
        return TRUE;
    m_pTool->m_nType = 0;
    // The list offers six tolerances, so the tool's value is first moved to one of them. Only then
    // does it have a position, and what is shown agrees with what is used.
    m_pTool->m_nTolerance = selrows::SnapFillTolerance(m_pTool->m_nTolerance);
    m_nTolerancePos = selrows::FillTolerancePosition(m_pTool->m_nTolerance);
    // This pane knows only the first two choices. A finer match saved at level 2, for example 3
    // for hue, becomes 1 here.
    if (m_pTool->m_nWhat > 1)
        m_pTool->m_nWhat = 1;
    m_nMatchPos = m_pTool->m_nWhat;
    m_match.AttachTo(this, IDC_FILL_MATCH);
    m_tolerance.AttachTo(this, IDC_FILL_TOLERANCE);
    m_match.AddString("Selection");
    m_match.AddString("Colors");
    // The order must agree with FillToleranceOfPosition, which turns the position back into a
    // percentage.
    for (const char* t : {"1%", "10%", "30%", "50%", "70%", "90%"})
        m_tolerance.AddString(t);
    FitListDropWidth(this, IDC_FILL_MATCH);
    FitListDropWidth(this, IDC_FILL_TOLERANCE);
    m_match.SetCurSel(m_nMatchPos);
    m_tolerance.SetCurSel(m_nTolerancePos);
    ShowTolerance();
    return TRUE;
}

void CFillPane::ShowTolerance()
{
    // A tolerance has no meaning when the selection alone decides the area, so its label and list
    // are hidden.
    const int show = m_nMatchPos != 0 ? SW_SHOW : SW_HIDE;
    for (int id : {IDC_FILL_TOLERANCE_LABEL, IDC_FILL_TOLERANCE})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(show);
}

// Serves both lists, so it reads both again whichever one changed.
void CFillPane::OnListChange()
{
    if (!m_bInitialised || !m_pTool)
        return;
    // GetCurSel gives -1 when nothing is selected, which the clamp turns into the first entry.
    m_nMatchPos = selrows::ClampInt(m_match.GetCurSel(), 0, 1);
    m_nTolerancePos = selrows::ClampInt(m_tolerance.GetCurSel(), 0, 5);
    m_pTool->m_nWhat = m_nMatchPos;
    m_pTool->m_nTolerance = selrows::FillToleranceOfPosition(m_nTolerancePos);
    ShowTolerance();
}

// ---- level 2 ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFillProPane, CHelpDialog)
    ON_CBN_SELCHANGE(IDC_FILL_MATCH, OnMatchChange)
    ON_CBN_SELCHANGE(IDC_FILL_TYPE, OnTypeChange)
    ON_EN_CHANGE(IDC_FILL_TOLERANCE, OnToleranceEdit)
    ON_EN_CHANGE(IDC_FILL_DEPTH, OnDepthEdit)
    ON_EN_CHANGE(IDC_FILL_SIZE, OnSizeEdit)
END_MESSAGE_MAP()

BOOL CFillProPane::OnInitDialog()
{
    CHelpDialog::OnInitDialog();
    m_nHelpContext = 15;
    if (!m_pTool)
        return TRUE;
    // The six entries stand in the order of m_nWhat, 0 to 5, and the ten types below in the order
    // of m_nType, 0 to 9. The index is used as the value in both directions.
    AddItems(this, IDC_FILL_MATCH,
             {IDS_FILL_MATCH_NONE, IDS_FILL_MATCH_RGB, IDS_FILL_MATCH_COLOR, IDS_FILL_MATCH_HUE, IDS_FILL_MATCH_VALUE,
              IDS_FILL_MATCH_SATURATION});
    SendDlgItemMessage(IDC_FILL_MATCH, CB_SETCURSEL, WPARAM(m_pTool->m_nWhat));
    AddItems(this, IDC_FILL_TYPE,
             {IDS_FILL_SOLID, IDS_FILL_FLUCTUATED, IDS_FILL_ERODED, IDS_FILL_FRACTAL, IDS_FILL_RAINBOW_V,
              IDS_FILL_RAINBOW_H, IDS_FILL_RAINBOW_R, IDS_FILL_GRADIENT_V, IDS_FILL_GRADIENT_H, IDS_FILL_GRADIENT_R});
    SendDlgItemMessage(IDC_FILL_TYPE, CB_SETCURSEL, WPARAM(m_pTool->m_nType));
    SendDlgItemMessage(IDC_FILL_TOLERANCE_SPIN, UDM_SETRANGE32, 1, 99);
    SendDlgItemMessage(IDC_FILL_DEPTH_SPIN, UDM_SETRANGE32, 1, 99);
    SendDlgItemMessage(IDC_FILL_SIZE_SPIN, UDM_SETRANGE32, 1, 16);
    SetDlgItemInt(IDC_FILL_TOLERANCE, UINT(m_pTool->m_nTolerance), FALSE);
    SetDlgItemInt(IDC_FILL_DEPTH, UINT(m_pTool->m_nDepth), FALSE);
    SetDlgItemInt(IDC_FILL_SIZE, UINT(m_pTool->m_nSize), FALSE);
    // Set after the edits have been filled, so the change messages raised by SetDlgItemInt return
    // at once. They neither write to the tool nor draw the thumbnail before the pane is complete.
    m_bInitialised = 1;
    ShowTypeControls();
    if (CWnd* w = GetDlgItem(IDC_FILL_TOLERANCE))
        w->EnableWindow(m_pTool->m_nWhat != 0);
    UpdateThumbnail();
    return TRUE;
}

// Does not test m_pTool itself; its callers have done so before calling.
void CFillProPane::ShowTypeControls()
{
    const int type = m_pTool->m_nType;
    // Types 1 to 3 use both size and depth, types 4 to 6 depth alone. Type 2 therefore shows
    // everything, type 5 hides the size, and the solid fill and the gradients (0 and 7 to 9) hide
    // both along with the thumbnail.
    const bool pattern = type >= 1 && type <= 3, rainbow = type >= 4 && type <= 6;
    for (int id : {IDC_FILL_SIZE, IDC_FILL_SIZE_LABEL, IDC_FILL_SIZE_SPIN})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(pattern ? SW_SHOW : SW_HIDE);
    for (int id : {IDC_FILL_DEPTH, IDC_FILL_DEPTH_LABEL, IDC_FILL_DEPTH_SPIN, IDC_FILL_THUMB})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(pattern || rainbow ? SW_SHOW : SW_HIDE);
}

void CFillProPane::OnMatchChange()
{
    if (!m_bInitialised || !m_pTool)
        return;
    m_pTool->m_nWhat = selrows::ClampInt(int(SendDlgItemMessage(IDC_FILL_MATCH, CB_GETCURSEL)), 0, 5);
    if (CWnd* w = GetDlgItem(IDC_FILL_TOLERANCE))
        w->EnableWindow(m_pTool->m_nWhat != 0);
}

void CFillProPane::OnTypeChange()
{
    if (!m_bInitialised || !m_pTool)
        return;
    // A list without a selection answers -1, which is stored as 0, the solid fill.
    m_pTool->m_nType = selrows::ClampInt(int(SendDlgItemMessage(IDC_FILL_TYPE, CB_GETCURSEL)), 0, 9);
    ShowTypeControls();
    UpdateThumbnail();
}

void CFillProPane::OnToleranceEdit()
{
    // The thumbnail is not redrawn, because the tolerance is no part of the request it is made
    // from. Unreadable text reaches FillEditValue as 0.
    if (m_bInitialised && m_pTool)
        m_pTool->m_nTolerance = selrows::FillEditValue(int(GetDlgItemInt(IDC_FILL_TOLERANCE, nullptr, TRUE)), 99);
}

void CFillProPane::OnDepthEdit()
{
    if (!m_bInitialised || !m_pTool)
        return;
    m_pTool->m_nDepth = selrows::FillEditValue(int(GetDlgItemInt(IDC_FILL_DEPTH, nullptr, TRUE)), 99);
    UpdateThumbnail();
}

void CFillProPane::OnSizeEdit()
{
    if (!m_bInitialised || !m_pTool)
        return;
    m_pTool->m_nSize = selrows::FillEditValue(int(GetDlgItemInt(IDC_FILL_SIZE, nullptr, TRUE)), 16);
    UpdateThumbnail();
}

// Runs the chosen fill on a small image of the control's size and hands it over for display. It
// uses the same MakeFillRequest as the real fill, so colours, depth and size act alike in both.
void CFillProPane::UpdateThumbnail()
{
    // The types accepted are those for which ShowTypeControls shows the thumbnail. The window test
    // matters because OnColorChanged can call this while the dialog does not exist.
    if (!m_pTool || m_pTool->m_nType < 1 || m_pTool->m_nType > 6 || !m_hWnd)
        return;
    CWnd* thumb = GetDlgItem(IDC_FILL_THUMB);
    if (!thumb || !thumb->m_hWnd)
        return;
    CToolServices* s = ToolServices();
    COLORREF paint = 0, paper = 0xFFFFFF;
    s->GetColors(&paint, &paper);
    selrows::FillRequest request;
    if (!selrows::MakeFillRequest(m_pTool->m_nType, RgbOf(paint), RgbOf(paper), m_pTool->m_nDepth, m_pTool->m_nSize,
                                  &request))
        return;
    RECT client;
    ::GetClientRect(thumb->m_hWnd, &client);
    // With no width or height there is nothing to draw and no image to create.
    if (client.right <= 0 || client.bottom <= 0)
        return;
    LPFRG whole = CreateEmptyFrg(1);
    WA* picture = NewImageWithPalette(WA_KIND_TRUE, client.right, client.bottom, nullptr);
    // Both objects are needed. If one could not be created, the preview is skipped and the other
    // is still released below.
    if (whole && picture) {
        s->RunToolOnImage(request.name, picture, request.params, request.format, whole);
        // SendMessage returns after the control has handled the picture, so releasing it below
        // cannot come too early for that handling. To draw from it later, the control must hold
        // its own reference or copy.
        thumb->SendMessage(WM_USER + 101, WPARAM(picture));
    }
    if (picture)
        picture->Release();
    if (whole)
        DeleteFragment(whole);
}

// The HTML Map dialog.
#include "html_map_dlg.h"

#include "dravel_res.h"
#include "web_save_box.h"
#include "image_helpers.h"
#include "win/fragment.h"
#include "win/image_ref.h"

namespace {
// Builds the text of an HTML image map from an image size and a selection, lets the user edit two
// names in it, and copies or saves the result. SetSelection has to run before the dialog opens: it
// reduces the selection to a rectangle plus, for other shapes, a byte mask. BuildMapText turns
// both into text at the start and again whenever a name is edited. The names are kept in the
// profile between uses.
const char kSection[] = "HTML_MAP";

bool IsOneRectangle(LPFRG f)
{
    int type = GetFragmentType(f);
    if (type == FRG_RECT)
        return true;
    // A complex fragment holding a single rectangle counts too, since its bounding rectangle
    // already describes it in full.
    if (type != FRG_COMPLEX || GetComplexFrgItemNum(f) != 1)
        return false;
    int op = 0;
    return GetFragmentType(GetComplexFrgItem(f, 0, &op)) == FRG_RECT;
}
}  // namespace

bool SelectionMaskOver(LPFRG fragment, const QNRect& rect, bool invert, std::vector<uint8_t>& out)
{
    // Emptied first, so that a failure leaves no old rows behind; BuildMapText reads an empty mask
    // as a plain rectangle.
    out.clear();
    win::Fragment mask(CreateEmptyMask(&rect));
    if (!mask || !PutFragmentToMask(mask.get(), fragment, FRGMASK_SHAPE))
        return false;
    win::ImageRef image(GetMaskWA(mask.get()));
    pixel::ImageView v = win::ViewOf(image.get());
    if (v.empty() || v.kind != pixel::kGrey || v.width != rect.width || v.height != rect.height)
        return false;
    out.resize(size_t(v.width) * size_t(v.height));
    for (int y = 0; y < v.height; ++y) {
        const uint8_t* row = v.Row(y);
        uint8_t* dst = &out[size_t(y) * size_t(v.width)];
        // Inverting is all or nothing: coverage 0 becomes 255, while a partly covered edge pixel,
        // say 40, becomes 0 just as 255 does.
        for (int x = 0; x < v.width; ++x)
            dst[x] = invert ? uint8_t(row[x] ? 0 : 255) : row[x];
    }
    return true;
}

BEGIN_MESSAGE_MAP(CHtmlMapDlg, CHelpDialog)
    ON_EN_CHANGE(IDC_MAP_NAME, OnFieldChange)
    ON_EN_CHANGE(IDC_MAP_REF, OnFieldChange)
    ON_BN_CLICKED(IDC_MAP_COPY, OnCopy)
    ON_BN_CLICKED(IDC_MAP_SAVE_AS, OnSaveAs)
END_MESSAGE_MAP()

CHtmlMapDlg::CHtmlMapDlg(CWnd* parent) : CHelpDialog(IDD_HTML_MAP, parent) { m_nHelpContext = 57; }

CHtmlMapDlg::~CHtmlMapDlg()
{
    // Stored however the dialog was closed, Cancel included.
    if (CWinApp* app = AfxGetApp()) {
        app->WriteProfileString(kSection, "MapName", m_strMapName);
        app->WriteProfileString(kSection, "RefName", m_strRefName);
    }
}

void CHtmlMapDlg::SetSelection(int width, int height, LPFRG fragment)
{
    // Starts from the whole image with no mask, the state the early returns below rely on.
    m_rcMap = web::Rect{0, 0, width, height};
    m_mask.clear();
    m_nMaskWidth = m_nMaskHeight = 0;
    if (!fragment)
        return;
    QNRect bounds{};
    const bool inverted = IsFrgInverted(fragment) != FALSE;
    if (!inverted) {
        if (!GetFragmentBoundRect(fragment, &bounds))
            return;
        m_rcMap = web::MapRectForBounds(width, height, bounds.x, bounds.y, bounds.width, bounds.height);
        if (IsOneRectangle(fragment))
            return;
    } else {
        // The outside of the shape: a mask over the whole image, laid out from its left
        // edge and bottom row.
        bounds = QNRect{0, 0, width, height};
    }
    if (!SelectionMaskOver(fragment, bounds, inverted, m_mask))
        return;  // the map stays the bounding rectangle
    m_nMaskWidth = bounds.width;
    m_nMaskHeight = bounds.height;
}

BOOL CHtmlMapDlg::OnInitDialog()
{
    if (CWinApp* app = AfxGetApp()) {
        m_strMapName = app->GetProfileString(kSection, "MapName", "MAP1");
        m_strRefName = app->GetProfileString(kSection, "RefName", "ref.htm");
    }
    // Has to come before the base call, which fills the controls from the members.
    BuildMapText();
    CHelpDialog::OnInitDialog();
    m_nHelpContext = 57;
    // Until here, filling the edits raises change notices. Acting on the first would read the
    // still empty reference field and wipe m_strRefName before it was shown.
    m_bInitialising = FALSE;
    return TRUE;
}

void CHtmlMapDlg::DoDataExchange(CDataExchange* dx)
{
    CHelpDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_MAP_TEXT, m_edText);
    DDX_Text(dx, IDC_MAP_TEXT, m_strMapText);
    DDX_Text(dx, IDC_MAP_NAME, m_strMapName);
    DDX_Text(dx, IDC_MAP_REF, m_strRefName);
}

void CHtmlMapDlg::BuildMapText()
{
    pixel::ImageView mask;
    // The view only points into m_mask, so it must not outlive this call.
    if (!m_mask.empty())
        mask = pixel::ImageView{m_mask.data(), ptrdiff_t(m_nMaskWidth), m_nMaskWidth, m_nMaskHeight, pixel::kGrey};
    std::string text = web::BuildMapText(m_strMapName.GetString(), m_strRefName.GetString(), m_rcMap,
                                         m_mask.empty() ? nullptr : &mask);
    m_strMapText = text.c_str();
}

void CHtmlMapDlg::OnFieldChange()
{
    if (m_bInitialising)
        return;
    GetDlgItemText(IDC_MAP_NAME, m_strMapName);
    GetDlgItemText(IDC_MAP_REF, m_strRefName);
    BuildMapText();
    SetDlgItemText(IDC_MAP_TEXT, m_strMapText);
}

void CHtmlMapDlg::OnCopy()
{
    HWND edit = ::GetDlgItem(m_hWnd, IDC_MAP_TEXT);
    DWORD start = 0, end = 0;
    ::SendMessageA(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    // WM_COPY takes just the selected characters, so with none selected the whole text is selected
    // first.
    if (start == end)
        ::SendMessageA(edit, EM_SETSEL, 0, ::GetWindowTextLengthA(edit));
    ::SendMessageA(edit, WM_COPY, 0, 0);
}

void CHtmlMapDlg::OnSaveAs()
{
    CString filter;
    filter.LoadString(IDS_HTML_FILTER);
    CWebSaveBox dlg(m_strPicturePath, nullptr, filter, this);
    if (dlg.DoModal() != IDOK)
        return;
    try {
        CFile file(dlg.GetPathName(), CFile::modeCreate | CFile::modeWrite);
        file.Write(m_strMapText.GetString(), UINT(m_strMapText.GetLength()));
        file.Close();
    } catch (CFileException* e) {
        e->ReportError();
        // MFC throws this as a heap object, which the handler has to delete.
        e->Delete();
    }
}

// The common file and colour dialogs.
#include "framework.h"

#include <cstring>

// Wraps the system's file, colour, print and page setup dialogs. The constructors fill the
// parameter structure of the Windows call, DoModal sets the owner and runs the dialog, and the
// getters read the results from that same structure. Cancelling and failing both come back as
// IDCANCEL. The file dialog's structure points into the object's own strings and buffer, so these
// must stay unchanged while it is in use. Page painting returns through a static hook, which finds
// its object in a file-wide pointer that is set only while DoModal runs.
IMPLEMENT_DYNAMIC(CFileDialog, CDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                         CWnd* parent)
    : m_bOpenFileDialog(openFileDialog), file_(65536, '\0')
{
    m_pParentWnd = parent;
    if (filter) {
        // "A|*.a|B|*.b||" -> "A\0*.a\0B\0*.b\0\0"
        filter_ = filter;
        for (char& c : filter_)
            if (c == '|')
                c = '\0';
        // The list must end in two NULs. This one and the string's own terminator provide them
        // even when the filter lacks its closing bars: "A|*.a" becomes "A\0*.a\0\0".
        filter_.push_back('\0');
    }
    if (defExt)
        defExt_ = defExt;
    // lstrcpynA cuts a longer name to 65535 characters and a NUL. The same buffer later receives
    // the selection, hence its size.
    if (fileName)
        lstrcpynA(file_.data(), fileName, int(file_.size()));
    m_ofn.lStructSize = sizeof m_ofn;
    // The pointers are taken only now that filter_ and defExt_ are final; changing either string
    // afterwards could leave the structure pointing at freed memory.
    m_ofn.lpstrFilter = filter ? filter_.c_str() : nullptr;
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = file_.data();
    m_ofn.nMaxFile = DWORD(file_.size());
    m_ofn.lpstrDefExt = defExt ? defExt_.c_str() : nullptr;
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
}

INT_PTR CFileDialog::DoModal()
{
    m_ofn.hwndOwner = ParentForModal();
    m_ofn.hInstance = AfxGetResourceHandle();
    BOOL ok = m_bOpenFileDialog ? GetOpenFileNameA(&m_ofn) : GetSaveFileNameA(&m_ofn);
    return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const
{
    // With multiple selection the buffer may start with a bare folder, so the first full path is
    // built by the iterator. An empty buffer gives an empty string.
    if (m_ofn.Flags & OFN_ALLOWMULTISELECT) {
        POSITION pos = GetStartPosition();
        return pos ? GetNextPathName(pos) : CString();
    }
    return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const
{
    CString path = GetPathName();
    // Without a backslash ReverseFind gives -1 and Mid(0) keeps everything. For "C:\a\b.txt" it
    // gives 4, and Mid(5) is "b.txt".
    int slash = path.ReverseFind('\\');
    return path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    // Only the last dot counts: "a.tar.gz" has the extension "gz", and GetFileTitle gives "a.tar".
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

POSITION CFileDialog::GetStartPosition() const
{
    // A position is simply an address inside the result buffer, so it is valid only until the next
    // DoModal rewrites that buffer.
    return m_ofn.lpstrFile[0] ? reinterpret_cast<POSITION>(m_ofn.lpstrFile) : nullptr;
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    // One path, or (multiple selection) the folder, a NUL, then NUL-separated names.
    const char* p = reinterpret_cast<const char*>(pos);
    const char* buf = m_ofn.lpstrFile;
    const char* firstEnd = buf + strlen(buf);
    // A single choice is stored as one full path even when several are allowed; text after the
    // first NUL marks a list. "C:\d\0a.txt\0b.txt\0\0" yields C:\d\a.txt, then C:\d\b.txt, after
    // which the empty name sets pos to null.
    bool multi = (m_ofn.Flags & OFN_ALLOWMULTISELECT) && firstEnd[1] != '\0';
    if (!multi) {
        pos = nullptr;
        return CString(buf);
    }
    if (p == buf)
        p = firstEnd + 1;   // skip the folder
    CString path(buf);
    // A root folder such as "C:\" already ends in a backslash and must not get a second one.
    if (path.GetLength() && path[path.GetLength() - 1] != '\\')
        path += '\\';
    path += p;
    const char* next = p + strlen(p) + 1;
    pos = *next ? reinterpret_cast<POSITION>(const_cast<char*>(next)) : nullptr;
    return path;
}

COLORREF* CColorDialog::GetSavedCustomColors()
{
    // One array serves all colour dialogs, so custom colours mixed in one appear in the next until
    // the program ends.
    static COLORREF custom[16] = {
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
    return custom;
}

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent)
{
    m_pParentWnd = parent;
    m_cc.lStructSize = sizeof m_cc;
    m_cc.lpCustColors = GetSavedCustomColors();
    // CC_RGBINIT makes the dialog start from rgbResult, the field that also receives the chosen
    // colour.
    m_cc.Flags = flags | CC_RGBINIT;
    m_cc.rgbResult = initial;
}

INT_PTR CColorDialog::DoModal()
{
    m_cc.hwndOwner = ParentForModal();
    return ChooseColorA(&m_cc) ? IDOK : IDCANCEL;
}

// ---- printing dialogs ----

IMPLEMENT_DYNAMIC(CPrintDialog, CDialog)
IMPLEMENT_DYNAMIC(CPageSetupDialog, CDialog)

namespace {
CString DeviceNameOf(HGLOBAL names)
{
    CString out;
    if (!names)
        return out;
    if (auto* dn = static_cast<const DEVNAMES*>(::GlobalLock(names))) {
        // wDeviceOffset counts characters from the start of the block. The name is copied into the
        // string before the block is unlocked.
        out = reinterpret_cast<const char*>(dn) + dn->wDeviceOffset;
        ::GlobalUnlock(names);
    }
    return out;
}

// The page setup dialog being shown (its hook has no other way back to the object).
CPageSetupDialog* g_pageSetupShown = nullptr;
}  // namespace

CPrintDialog::CPrintDialog(BOOL printSetupOnly, DWORD flags, CWnd* parent)
{
    m_pParentWnd = parent;
    m_pd.lStructSize = sizeof m_pd;
    // The dialog either shows only the printer setup or returns a device context for the chosen
    // printer.
    m_pd.Flags = flags | (printSetupOnly ? PD_PRINTSETUP : PD_RETURNDC);
    m_pd.nCopies = 1;
    m_pd.nFromPage = m_pd.nToPage = 1;
    m_pd.nMinPage = 1;
    m_pd.nMaxPage = 0xFFFF;
}

INT_PTR CPrintDialog::DoModal()
{
    m_pd.hwndOwner = ParentForModal();
    return ::PrintDlgA(&m_pd) ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults()
{
    // PD_RETURNDEFAULT fills in the default printer without showing a dialog, and requires
    // hDevMode and hDevNames to be null beforehand. The caller's flags are put back so that a
    // later DoModal does show the dialog.
    const DWORD flags = m_pd.Flags;
    m_pd.Flags |= PD_RETURNDEFAULT;
    m_pd.Flags &= ~DWORD(PD_PRINTSETUP);
    const BOOL ok = ::PrintDlgA(&m_pd);
    m_pd.Flags = flags;
    return ok;
}

// Needs hDevNames from an earlier DoModal or GetDefaults and returns null without it. A missing
// hDevMode passes null, which selects the driver's default settings. The returned handle is the
// one kept in m_pd.hDC, so it must be deleted only once.
HDC CPrintDialog::CreatePrinterDC()
{
    if (!m_pd.hDevNames)
        return nullptr;
    auto* dn = static_cast<const DEVNAMES*>(::GlobalLock(m_pd.hDevNames));
    if (!dn)
        return nullptr;
    const char* base = reinterpret_cast<const char*>(dn);
    const DEVMODEA* mode = m_pd.hDevMode ? static_cast<const DEVMODEA*>(::GlobalLock(m_pd.hDevMode)) : nullptr;
    HDC dc = ::CreateDCA(base + dn->wDriverOffset, base + dn->wDeviceOffset, base + dn->wOutputOffset, mode);
    if (mode)
        ::GlobalUnlock(m_pd.hDevMode);
    ::GlobalUnlock(m_pd.hDevNames);
    m_pd.hDC = dc;
    return dc;
}

CString CPrintDialog::GetDeviceName() const { return DeviceNameOf(m_pd.hDevNames); }

int CPrintDialog::GetCopies() const { return m_pd.nCopies ? m_pd.nCopies : 1; }

CPageSetupDialog::CPageSetupDialog(DWORD flags, CWnd* parent)
{
    m_pParentWnd = parent;
    m_psd.lStructSize = sizeof m_psd;
    m_psd.Flags = flags | PSD_ENABLEPAGEPAINTHOOK;
    m_psd.lpfnPagePaintHook = PaintHook;
}

CPageSetupDialog::~CPageSetupDialog()
{
    if (g_pageSetupShown == this)
        g_pageSetupShown = nullptr;
}

INT_PTR CPageSetupDialog::DoModal()
{
    // An owner set by the caller is kept; otherwise the one found here stays for later runs too.
    if (!m_psd.hwndOwner)
        m_psd.hwndOwner = ParentForModal();
    // The previous pointer is saved and restored, so a page setup dialog opened while another is
    // showing gives the hook back to the outer one.
    CPageSetupDialog* outer = g_pageSetupShown;
    g_pageSetupShown = this;
    const BOOL ok = ::PageSetupDlgA(&m_psd);
    g_pageSetupShown = outer;
    return ok ? IDOK : IDCANCEL;
}

void CPageSetupDialog::GetMargins(LPRECT margins, LPRECT minMargins) const
{
    if (margins)
        *margins = m_psd.rtMargin;
    if (minMargins)
        *minMargins = m_psd.rtMinMargin;
}

CString CPageSetupDialog::GetDeviceName() const { return DeviceNameOf(m_psd.hDevNames); }

// Returning 0 lets the dialog draw this part of the sample page itself.
UINT CPageSetupDialog::OnDrawPage(CDC*, UINT, LPRECT) { return 0; }

UINT_PTR CALLBACK CPageSetupDialog::PaintHook(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message < WM_PSD_PAGESETUPDLG || message > WM_PSD_YAFULLPAGERECT || !g_pageSetupShown)
        return 0;
    // This first message carries paper data instead of a device context in wParam, so it must not
    // reach the drawing code below.
    if (message == WM_PSD_PAGESETUPDLG)
        return 0;
    UINT_PTR result = 0;
    // An exception must not travel through the system code that calls the hook. It ends here, and
    // the 0 result leaves the drawing to the dialog.
    try {
        CDC dc;
        dc.Attach(HDC(wParam));
        result = g_pageSetupShown->OnDrawPage(&dc, message, reinterpret_cast<LPRECT>(lParam));
        dc.Detach();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return result;
}

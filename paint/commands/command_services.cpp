// The commands' services in effect.
#include "command_services.h"

#include "services_slot.h"
#include "win/global_block.h"

// Gives the default clipboard services: the numbers of two registered formats, one fragment kept
// in memory, and a marker on the clipboard that stands for it. The fragment itself stays out of
// the clipboard. ClipboardFragmentIsOurs therefore checks marker, owner and kept pointer together.
UINT CCommandServices::FragmentFormat()
{
    static const UINT format = RegisterClipboardFormatA("QN_LPFRG");
    return format;
}

UINT CCommandServices::MaskFormat()
{
    static const UINT format = RegisterClipboardFormatA("QN_MASK8G");
    return format;
}

void CCommandServices::KeepClipboardFragment(LPFRG fragment)
{
    // Keeping the same pointer again must not delete it, as it stays in use.
    if (m_pKept && m_pKept != fragment)
        DeleteFragment(m_pKept);
    m_pKept = fragment;
}

void CCommandServices::PutFragmentMarker()
{
    win::GlobalBlock block(GMEM_MOVEABLE | GMEM_DDESHARE, 4);
    // OpenClipboard is tested last, so an early return leaves no open clipboard behind.
    if (!block || !FragmentFormat() || !OpenClipboard(MainWindow()))
        return;
    // The clipboard owns the block once it holds it.
    if (SetClipboardData(FragmentFormat(), block.get()))
        block.release();
    CloseClipboard();
}

BOOL ClipboardFragmentIsOurs()
{
    CCommandServices* services = CommandServices();
    const UINT format = services->FragmentFormat();
    HWND main = services->MainWindow();
    return format && main && services->ClipboardFragment() && IsClipboardFormatAvailable(format) &&
           GetClipboardOwner() == main;
}

CCommandServices* CommandServices() { return ServicesSlot<CCommandServices>::Get(); }
void SetCommandServices(CCommandServices* services) { ServicesSlot<CCommandServices>::Set(services); }

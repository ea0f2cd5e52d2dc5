// Default answers of the tools' services.
#include "tool_services.h"

#include "framework.h"
#include "qdwa.h"
#include "services_slot.h"

// These defaults keep the tools working when no program stands behind them. Settings go through
// the MFC application object; without one, reads give the caller's default and writes are dropped.
// Methods that are handed ownership of an image, fragment or memory block release it at once, so a
// caller gives up its reference in the same way whichever implementation is installed.
int CToolServices::GetProfileInt(const char* section, const char* key, int defaultValue)
{
    CWinApp* app = AfxGetApp();
    return app ? int(app->GetProfileInt(section, key, defaultValue)) : defaultValue;
}

void CToolServices::WriteProfileInt(const char* section, const char* key, int value)
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(section, key, value);
}

void CToolServices::GetProfileString(const char* section, const char* key, const char* defaultValue, char* out,
                                     int size)
{
    if (!out || size <= 0)
        return;
    CWinApp* app = AfxGetApp();
    const CString value = app ? app->GetProfileString(section, key, defaultValue) : CString(defaultValue);
    // lstrcpynA counts the terminator in the size: with size 4, "Arial" arrives as "Ari".
    lstrcpynA(out, value.GetString(), size);
}

void CToolServices::WriteProfileString(const char* section, const char* key, const char* value)
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileString(section, key, value);
}

int CToolServices::PushUndo(CZenborView*, WA* image)
{
    // No document to take it.
    if (image)
        image->Release();
    return 0;
}

void CToolServices::InstallImage(CZenborView*, WA* image)
{
    if (image)
        image->Release();
}

void CToolServices::SetPendingPaste(CZenborView*, HGLOBAL picture, HGLOBAL mask, BITMAPINFOHEADER* preview, POINT,
                                    RECT)
{
    // No view to take them.
    if (picture)
        ::GlobalFree(picture);
    if (mask)
        ::GlobalFree(mask);
    if (preview) {
        // The preview comes as a locked pointer, so its handle is looked up first, then unlocked
        // and freed.
        HGLOBAL block = ::GlobalHandle(preview);
        ::GlobalUnlock(block);
        ::GlobalFree(block);
    }
}

void CToolServices::ReplaceSelection(CZenborView*, LPFRG fragment)
{
    if (fragment)
        DeleteFragment(fragment);
}

BOOL CToolServices::OpenImageWithSelection(WA*, LPFRG selection)
{
    if (selection)
        DeleteFragment(selection);
    // The image is left alone, unlike the selection, because its reference stays with the caller.
    return FALSE;
}

void CToolServices::SetPreviousSelection(CZenborView*, LPFRG fragment)
{
    if (fragment)
        DeleteFragment(fragment);
}

void CToolServices::SetSelection(CZenborView*, LPFRG fragment)
{
    if (fragment)
        DeleteFragment(fragment);
}

CToolServices* ToolServices() { return ServicesSlot<CToolServices>::Get(); }
void SetToolServices(CToolServices* services) { ServicesSlot<CToolServices>::Set(services); }

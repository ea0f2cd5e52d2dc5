// lumbro's one TWAIN connection: the module-wide state shared by the exports (session.cpp)
// and the transfers (transfer.cpp), and the calls both make.
#pragma once

#include <windows.h>

#include "twainproto.h"
#include "win/module.h"

namespace lumbro {

struct Session {
    TW_IDENTITY app{};
    TW_IDENTITY source{};
    HWND parent = nullptr;
    win::Module managerModule;
    DSMENTRYPROC entry = nullptr;
    bool managerOpen = false;
    bool sourceOpen = false;
    bool sourceEnabled = false;
    bool busy = false;
    bool modalUi = false;
    bool nativeTransfer = false;
    bool forceTruecolor = false;
    bool transferring = false;     // inside the transfers of one ready signal
    bool closeRequested = false;   // the source asked to close during the transfers
    // At process end the loader unloads the manager itself: freeing it from inside this
    // library's own detach is not safe, so a manager still loaded then is let go.
    ~Session() { managerModule.release(); }
};

Session& State();
HINSTANCE Instance();

// A call to the source in use.
TW_UINT16 CallSource(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data);

// Error boxes, caption "TWAIN Error", owned by `owner`: a text from the string table, or
// the text chosen from the source manager's condition code (DAT_STATUS with no
// destination), whichever triplet failed.
void ShowText(HWND owner, UINT stringId);
void ShowStatus(HWND owner);

// Tears the connection down: disable, close the source, close the manager (each when open).
void Teardown(HWND owner);

// Runs the transfers of one ready signal, delivering each image to `receiver`.
void RunTransfers(HWND receiver);

}  // namespace lumbro

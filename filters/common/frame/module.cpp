/*
 * Takes a host's selector calls through Entry and Dispatch to the steps of one filter and turns
 * every outcome into a result code. Prepare settles the host and its routines; Start creates the
 * engine and then either runs it or begins fetching the preview. Continue finishes the fetch,
 * shows the dialog and runs the engine. Between calls the steps share `state`, `engine` and
 * `proxy`, while the block's show flag decides between dialog and direct run. Any non-zero result
 * drops engine and proxy.
 */
#include "frame/module.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "frame/frame_ids.h"
#include "win/guard.h"

namespace qdf {

namespace {

void WaitCursor(bool on)
{
    // DoWaitCursor keeps a count, so each call with true needs a matching call with false.
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(on ? 1 : -1);
}

// A host may hand over a filter rectangle that reaches past the image (a selection's
// bounds as they are): the filters work on its part on the image, which may be empty.
// The engines' row loops count on rows and columns that the image has.
void KeepFilterRectOnImage(FilterRecord& r)
{
    const int w = std::max<int>(r.imageSize.h, 0), h = std::max<int>(r.imageSize.v, 0);
    PIRect& f = r.filterRect;
    f.left = int16_t(std::clamp<int>(f.left, 0, w));
    // Clamped after `left`, because the new `left` is the lower limit. With width 100, -5 to 120
    // becomes 0 to 100, while 130 to 150 becomes 100 to 100, which is empty; a reversed pair also
    // ends up empty.
    f.right = int16_t(std::clamp<int>(f.right, f.left, w));
    f.top = int16_t(std::clamp<int>(f.top, 0, h));
    f.bottom = int16_t(std::clamp<int>(f.bottom, f.top, h));
}

}  // namespace

// ---- the parameter handle ---------------------------------------------------------------

PIHandle AllocParamHandle(int32_t size)
{
    if (size <= 0)
        return nullptr;
    // GPTR memory is fixed and zeroed, so the returned value is itself the pointer and needs no
    // lock.
    void* data = GlobalAlloc(GPTR, SIZE_T(size));
    if (!data)
        return nullptr;
    PIHandle h = static_cast<PIHandle>(GlobalAlloc(GPTR, sizeof(PIHandleBlock)));
    if (!h) {
        GlobalFree(data);
        return nullptr;
    }
    h->data = data;
    h->tag = PI_HANDLE_TAG;
    return h;
}

// ---- the module --------------------------------------------------------------------------

FilterModule::FilterModule(const ModuleTraits& traits) : traits_(traits)
{
    state.waitCursor = WaitCursor;
    state.builder = traits.kind == ModuleKind::Art ? Builder::Crop : Builder::RowByRow;
    // Holds until ChooseRoutines gets a valid row; with no host chosen, the engine does not rely
    // on the host's own advance routine.
    state.advance = Advance::Pending;
}

HWND FilterModule::HostWindow() const
{
    const FilterRecord* r = state.record;
    if (r && r->platformData)
        return reinterpret_cast<HWND>(r->platformData->hwnd);
    return nullptr;
}

int32_t* FilterModule::Block(int32_t bytes) const
{
    const FilterRecord* r = state.record;
    if (!r || !r->parameters)
        return nullptr;
    void* data = nullptr;
    // The host's lock procedure comes first; reading the handle's data pointer directly is the
    // fallback when there is no procedure or it gives null.
    if (r->handleProcs && r->handleProcs->lockProc)
        data = r->handleProcs->lockProc(r->parameters, 0);
    if (!data)
        data = r->parameters->data;
    if (!data)
        return nullptr;
    // The suite's host sizes its own handles and the module's alike: a block too small for
    // the filter's layout is no block. Other hosts' handles are taken as they come.
    if (r->hostSig == PI_HOST_SIG && r->handleProcs && r->handleProcs->getSizeProc) {
        const int32_t size = r->handleProcs->getSizeProc(r->parameters);
        // A reported size of 0 or less is not taken as proof of a short block. With `bytes` 40, a
        // size of 24 gives null, and SharedParameters then makes a new block.
        if (size > 0 && size < bytes)
            return nullptr;
    }
    return static_cast<int32_t*>(data);
}

int32_t* FilterModule::NewBlock(int32_t bytes)
{
    PIHandle h = AllocParamHandle(bytes);
    if (!h) {
        state.result = PI_ERR_MEMORY;
        return nullptr;
    }
    // Needs a current record. The new handle replaces the one in the record, so later calls of
    // Block find it.
    state.record->parameters = h;
    return static_cast<int32_t*>(h->data);
}

void FilterModule::SharedParameters(const FilterDef& filter)
{
    int32_t* block = Block(filter.BlockSize());
    if (!block) {
        block = NewBlock(filter.BlockSize());
        if (!block)
            return;
        if (traits_.sharedDefaults)
            traits_.sharedDefaults(block);
    }
    // Set for an old block as well as a new one: its other values are kept, but the dialog will be
    // shown again.
    block[filter.ShowFlagIndex()] = 1;
    state.result = 0;
}

int FilterModule::ProfileInt(const char* section, const char* key, int def) const
{
    CWinApp* app = AfxGetApp();
    // GetProfileInt returns an unsigned value; the cast brings a default of -1 back as -1.
    return app ? int(app->GetProfileInt(section, key, def)) : def;
}

void FilterModule::WriteProfileInt(const char* section, const char* key, int value) const
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(section, key, value);
}

int FilterModule::HostRowOf(uint32_t sig) const
{
    // Stops before the last row, which has no signature to read: with 8 rows, only signatures 0 to
    // 6 are compared and 7 is the answer when none matches.
    for (int i = 0; i + 1 < traits_.hosts.rows; ++i)
        if (traits_.hosts.sigs[i] == sig)
            return i;
    return traits_.hosts.rows - 1;
}

void FilterModule::ChooseRoutines(int index)
{
    // Also covers -1, the index while no host is chosen, so the current routines stay in force.
    if (index < 0 || index >= traits_.hosts.rows)
        return;
    const int unknown = traits_.hosts.rows - 1;
    if (traits_.kind == ModuleKind::Distortion) {
        // Row 2 gets the whole rectangle at once; rows 6 and 7 never call the host.
        state.builder = index == 2 ? Builder::WholeRect : Builder::RowByRow;
        state.advance = index >= 6 || index == unknown ? Advance::Pending : Advance::Host;
    } else {
        state.builder = Builder::Crop;
        state.advance = index >= 4 || index == unknown ? Advance::Pending : Advance::Host;
        state.previewReplacement = index == 0 || index == 2 || index == 3;
    }
}

void FilterModule::PrepareHost()
{
    FilterRecord& r = *state.record;
    const int stored = ProfileInt("Host", "Hostsign", -1);
    const int running = int(int32_t(r.hostSig));
    // Asks when no row was ever chosen or when the saved signature differs from the running
    // host's. The message comes only in the second case with an earlier choice, as there is
    // otherwise nothing that changed.
    if (state.hostIndex == -1 || stored != running) {
        HWND owner = HostWindow();
        if (stored != running && state.hostIndex != -1) {
            CString text, caption;
            text.LoadString(IDS_HOST_CHANGED);
            caption.LoadString(IDS_MODULE_CAPTION);
            ::MessageBoxA(owner, text, caption, MB_OK | MB_ICONEXCLAMATION);
        }
        CHostSelectDlg dlg(*this, CWnd::FromHandle(owner));
        // The dialog's OnOK has already put the row into `state.hostIndex`. After a cancel nothing
        // is saved, so the same mismatch brings the question back at the next Prepare.
        if (dlg.DoModal() == IDOK) {
            WriteProfileInt("Host", "Hostnum", state.hostIndex);
            WriteProfileInt("Host", "Hostsign", running);
        }
    }
    ChooseRoutines(state.hostIndex);
}

void FilterModule::BuildProxy(const PIRect& requested)
{
    if (!proxy)
        return;
    // Success clears the result; otherwise the result already in `state` stands.
    if (BuildPreview(state, *proxy, requested) == 0)
        state.result = 0;
}

void FilterModule::RunEngine()
{
    if (!engine)
        return;
    // Must be set before Run, and only for this kind of module.
    if (traits_.kind == ModuleKind::Distortion)
        engine->runFlag = 1;
    engine->Run();
}

void FilterModule::Entry(FilterDef& filter, int16_t selector, void* record, int16_t* result) noexcept
{
    bool writeResult = true;
    // An exception must not cross into the host, so it becomes a result code here, with memory
    // failures told apart from the rest.
    const win::Failure failure = win::Catch([&] { Dispatch(filter, selector, record, &writeResult); });
    if (failure != win::Failure::None)
        state.result = failure == win::Failure::Memory ? PI_ERR_MEMORY : kInternalError;
    if (state.result != 0) {
        // Destroying the objects is guarded as well, because Entry is noexcept and an escaping
        // exception would end the process. With the engine gone, a further Continue asks for
        // nothing.
        win::Catch([&] {
            proxy.reset();
            engine.reset();
        });
    }
    // The flag is false only for an About step that leaves the host's result value untouched.
    if (writeResult && result)
        *result = int16_t(state.result);
}

void FilterModule::Dispatch(FilterDef& filter, int16_t selector, void* record, bool* writeResult)
{
    // Handled before the record is stored: About passes a record of another type, which must not
    // be kept as the current FilterRecord.
    if (selector == PI_SEL_ABOUT) {
        if (filter.AboutKeepsResult())
            *writeResult = false;
        state.result = 0;
        filter.About(*this, static_cast<const PIAboutRecord*>(record));
        return;
    }
    state.record = static_cast<FilterRecord*>(record);
    state.result = 0;
    if (!state.record) {
        state.result = PI_ERR_PARAM;
        return;
    }
    switch (selector) {
    case PI_SEL_PARAMETERS:
        filter.Parameters(*this);
        break;
    case PI_SEL_PREPARE:
        filter.Prepare(*this);
        break;
    case PI_SEL_START:
        KeepFilterRectOnImage(*state.record);
        filter.Start(*this);
        break;
    case PI_SEL_CONTINUE:
        KeepFilterRectOnImage(*state.record);
        filter.Continue(*this);
        break;
    case PI_SEL_FINISH:
        // Finish releases what Start and Continue left for each other, and always reports success.
        proxy.reset();
        engine.reset();
        state.result = 0;
        break;
    default:
        state.result = PI_ERR_SELECTOR;
        break;
    }
}

// ---- the shared steps: a filter overrides those it takes differently ---------------------

void FilterDef::About(FilterModule&, const PIAboutRecord*) {}

void FilterDef::Parameters(FilterModule& m)
{
    m.SharedParameters(*this);
}

void FilterDef::Prepare(FilterModule& m)
{
    // A host that never called Parameters (and keeps no block) runs the filter as a first
    // run: defaults, and the dialog.
    if (!m.Block(BlockSize())) {
        // Calls the virtual step, so a filter's own defaults apply where it overrides Parameters.
        Parameters(m);
        if (m.state.result)
            return;
    }
    m.PrepareHost();
    if (m.traits().kind == ModuleKind::Distortion)
        m.record()->bufferSpace = 0;
    m.state.result = 0;
}

void FilterDef::Start(FilterModule& m)
{
    int32_t* block = m.Block(BlockSize());
    if (!block) {
        Parameters(m);
        if (m.state.result)
            return;
        // Fetched again, since Parameters returns no pointer and may have put a new handle into
        // the record.
        block = m.Block(BlockSize());
        if (!block) {
            m.state.result = PI_ERR_MEMORY;
            return;
        }
    }
    // Comes before CreateEngine so that the engine is made from values within their limits.
    Clamp(block);
    m.proxy.reset();
    m.engine = CreateEngine(m, block);
    if (!m.engine) {
        m.state.result = PI_ERR_MEMORY;
        return;
    }
    if (block[ShowFlagIndex()]) {
        m.proxy = std::make_unique<PreviewProxy>();
        // The fetch may need more host calls; Continue carries it on while `dataPending` is set,
        // so no dialog is opened here.
        m.BuildProxy(PreviewRequest(m, block));
        return;
    }
    m.RunEngine();
}

void FilterDef::Continue(FilterModule& m)
{
    FilterRecord& r = *m.record();
    int32_t* block = m.Block(BlockSize());
    if (!m.engine || !block) {
        // Nothing was started: nothing more to ask for.
        r.inRect = r.outRect = r.maskRect = PIRect{};
        return;
    }
    // Reached on each Continue after a confirmed dialog or a start without one, so an engine that
    // works in steps gets its next turn here.
    if (!block[ShowFlagIndex()]) {
        m.RunEngine();
        return;
    }
    if (!m.proxy)
        m.proxy = std::make_unique<PreviewProxy>();
    // The dialog waits until the preview has all its data.
    if (m.state.dataPending) {
        m.BuildProxy(PreviewRequest(m, block));
        return;
    }
    // A negative index means the filter has no such integer in its block.
    if (ScratchIndex() >= 0)
        block[ScratchIndex()] = 0;
    if (RunDialog(m, *m.proxy, *m.engine) == IDOK) {
        // The dialog may have moved the block (a host that resizes handles): look again.
        block = m.Block(BlockSize());
        // Without this the next Continue would open the dialog again instead of going on with the
        // engine.
        if (block)
            block[ShowFlagIndex()] = 0;
        m.RunEngine();
    } else {
        m.state.result = m.traits().cancelResult;
    }
}

// ---- the application object --------------------------------------------------------------

BOOL CFilterModuleApp::InitInstance()
{
    char path[MAX_PATH] = {};
    // The instance handle gives the module's own path, not that of the host program.
    GetModuleFileNameA(m_hInstance, path, MAX_PATH);
    std::string ini = path;
    const size_t dot = ini.rfind('.');
    const size_t slash = ini.find_last_of("\\/");
    // A dot in a folder name is no extension: "C:\a.b\mod" keeps its full length, while
    // "C:\a\mod.dll" is cut to "C:\a\mod".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        ini.resize(dot);
    ini += ".INI";
    // CWinApp frees this string with free, so the replacement has to come from _strdup. It must be
    // in place before the next read, which uses the file it names.
    free(const_cast<char*>(m_pszProfileName));
    m_pszProfileName = _strdup(ini.c_str());
    // The default of -1 stands for no choice yet and makes PrepareHost ask.
    module_.state.hostIndex = int(GetProfileInt("Host", "Hostnum", -1));
    // The dialogs use the common controls (sliders); not every host has them registered.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    return CWinApp::InitInstance();
}

// ---- the host selection dialog -----------------------------------------------------------

CHostSelectDlg::CHostSelectDlg(FilterModule& module, CWnd* parent) : CDialog(IDD_HOST_SELECT, parent), module_(module)
{
}

BOOL CHostSelectDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    HWND combo = ::GetDlgItem(m_hWnd, IDC_HOST_COMBO);
    const HostTable& hosts = module_.traits().hosts;
    // Names are added in table order and OnOK takes the list position as the row, so the combo box
    // must not sort them.
    for (int i = 0; i < hosts.rows; ++i)
        ::SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(hosts.names[i]));
    // Without a record the signature is 0, which selects the last row unless the table lists 0.
    const uint32_t sig = module_.record() ? module_.record()->hostSig : 0;
    ::SendMessageA(combo, CB_SETCURSEL, WPARAM(module_.HostRowOf(sig)), 0);
    return TRUE;
}

void CHostSelectDlg::OnOK()
{
    const int sel = int(::SendDlgItemMessageA(m_hWnd, IDC_HOST_COMBO, CB_GETCURSEL, 0, 0));
    // CB_GETCURSEL gives -1 when nothing is selected; the earlier index is then kept.
    if (sel >= 0)
        module_.state.hostIndex = sel;
    CDialog::OnOK();
}

void ShowModuleHelp(HWND wnd, int topic)
{
    CWinApp* app = AfxGetApp();
    // HELP_CONTEXT makes `topic` a context number, which the help file has to map to a page.
    AfxWinHelp(wnd, app ? app->m_pszHelpFilePath : nullptr, HELP_CONTEXT, ULONG_PTR(topic));
}

}  // namespace qdf

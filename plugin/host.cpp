// The filter engine: one run of a plug-in from loading its module to the last tile.
#include "host.h"

#include <commdlg.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "globals.h"
#include "guard.h"
#include "hosthandle.h"
#include "moduleref.h"
#include "suites.h"
#include "waitcursor.h"

namespace {

// Big enough that a module built against a later version of the interface, reading
// fields past the ones this host fills, finds zeros ("not offered") there.
constexpr int64_t kRecordBytes = 4096;

// Shows the system colour dialog with start preselected. On cancel it returns false and leaves
// *chosen as it was, so the caller must give it a usable value first, as ColorServices does.
bool ChooseWithDialog(HWND owner, COLORREF start, COLORREF* chosen)
{
    // The dialog needs an array of 16 colours that outlives the call's setup. Being static, it is
    // shared by every call, and g_colorDialogOpen keeps two requests from using it at once.
    static COLORREF custom[16];
    CHOOSECOLORA cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = owner;
    cc.rgbResult = start;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT;
    bool ok = ChooseColorA(&cc) != FALSE;
    if (ok)
        *chosen = cc.rgbResult;
    // Custom colours are not kept from one request to the next.
    memset(custom, 0, sizeof custom);
    return ok;
}

CPIHost::ColorChooser g_chooser = ChooseWithDialog;
// Set while the chooser runs. The dialog pumps messages, so another colour request can arrive
// before it closes; ColorServices then returns without opening a second one.
bool g_colorDialogOpen = false;

pi::TileRect ToTile(const PIRect& r)
{
    pi::TileRect t;
    t.top = r.top;
    t.left = r.left;
    t.bottom = r.bottom;
    t.right = r.right;
    return t;
}

// Whole part of a 16.16 fixed-point rate, never below 1. 0x00028000 (2.5) gives 2; 0x00008000
// (0.5), zero and negative rates all give 1, so a module that leaves the rate at the zero set by
// PrepareRecord gets full resolution.
int RateOf(PIFixed rate)
{
    int s = rate >> 16;
    return s >= 1 ? s : 1;
}

// Turns a module's result word into a run result.
int RunResultOf(int16_t moduleResult)
{
    if (moduleResult == 0)
        return PI_RUN_DONE;
    // A positive result means the module has already told the user about the problem, so it ends
    // the run like a cancel. Only the remaining negative codes count as a failure.
    if (moduleResult == PI_ERR_USERCANCEL || moduleResult > 0)
        return PI_RUN_CANCELLED;
    return PI_RUN_FAILED;
}

}  // namespace

CPIHost::CPIHost()
{
    if (!m_recordBlock.Reset(kRecordBytes))
        throw std::bad_alloc();
    // m_record is a view into m_recordBlock, which owns the memory. It must not be freed
    // separately, and the block must not be reset while the host lives.
    m_record = reinterpret_cast<FilterRecord*>(m_recordBlock.data());
    pi::FillSuites(m_bufferProcs, m_handleProcs, m_imageProcs, m_propertyProcs);
    m_about.platformData = &m_platform;
}

CPIHost::~CPIHost()
{
    FreeTiles();
    pi::DisposeIfValid(m_parameters);
    // m_data is whatever integer the module stored there and need not be a handle, so it goes
    // through the validity check before anything is freed.
    pi::DisposeIfValid(reinterpret_cast<PIHandle>(m_data));
    ReleaseModule();
}

void CPIHost::SetColorChooser(ColorChooser chooser)
{
    g_chooser = chooser ? chooser : ChooseWithDialog;
}

// Most of these pointers lead to members of this object, so the record is usable only as long as
// the host exists and stays in place. Null procedures and zero flags tell a module that the
// feature is not offered. PrepareRecord fills the fields that change from run to run.
void CPIHost::FillFixedFields()
{
    const pi::HostProcs& p = pi::Procs();
    FilterRecord& r = *m_record;
    r.abortProc = p.abort;
    r.progressProc = p.progress;
    r.hostSig = PI_HOST_SIG;
    r.hostProc = p.host;
    r.platformData = &m_platform;
    r.bufferProcs = &m_bufferProcs;
    r.resourceProcs = nullptr;
    r.processEvent = nullptr;
    r.displayPixels = p.displayPixels;
    r.handleProcs = &m_handleProcs;
    r.supportsDummyChannels = 0;
    r.supportsAlternateLayouts = 0;
    r.advanceState = p.advanceState;
    r.supportsAbsolute = 0;
    r.getPropertyObsolete = p.getProperty;
    r.supportsPadding = 0;
    r.samplingSupport = 1;
    r.colorServices = p.colorServices;
    r.imageServicesProcs = &m_imageProcs;
    r.propertyProcs = &m_propertyProcs;
}

// ---- module binding -----------------------------------------------------------------------

void CPIHost::ReleaseModule()
{
    // Both entry points are addresses inside the module, so they are cleared together with it and
    // cannot be called after it has gone.
    m_module.reset();
    m_entry = m_aboutEntry = nullptr;
}

bool CPIHost::BindModule(const tagPIPLUGINREC& rec)
{
    // GetModuleHandleA finds a module that is already loaded without taking a reference. If it is
    // the one held, it stays bound and only the entry points are looked up again, as for two
    // plug-ins in one module file. Any other answer, null included, releases the old module before
    // the new one is opened.
    HMODULE loaded = GetModuleHandleA(rec.modulePath);
    if (!m_module || loaded != m_module.get()) {
        ReleaseModule();
        m_module = pi::OpenModule(rec.modulePath, pi::ModuleUse::Run);
        if (!m_module)
            return false;
    }
    m_entry = reinterpret_cast<PIEntryProc>(m_module.Proc(rec.entryName));
    // A missing About entry is no reason to refuse a run: it leaves m_aboutEntry null, and About
    // reports it. Only the main entry point decides the return value.
    m_aboutEntry = rec.aboutName[0] ? reinterpret_cast<PIEntryProc>(m_module.Proc(rec.aboutName)) : nullptr;
    return m_entry != nullptr;
}

// ---- a run ----------------------------------------------------------------------------

int CPIHost::Execute(HWND owner, DWORD pluginId, int parameterMode, COLORREF background, COLORREF foreground,
                     CAbstractReadWA_Ex* result, CAbstractWriteWA_Ex* source, int originX, int originY,
                     CAbstractWriteWA_Ex* mask, PIPROGRESSPROC progress, PIDISPLAYPROC display,
                     int* keptToSelection)
{
    // A run started from inside a run (from one of its callbacks) would pull the engine's
    // state from under the first one.
    if (!m_runIdle)
        return PI_RUN_FAILED;
    // Sets the idle flag again on every way out of Execute, early returns and exceptions included.
    // Without it one failed run would block all later ones.
    struct IdleAgain {
        int& flag;
        ~IdleAgain() { flag = 1; }
    } idle{m_runIdle};
    m_runIdle = 0;
    // A cancelled or failed run leaves its handles in these members, where About can still pass
    // them on. They are disposed of here, before the new run's values overwrite them.
    pi::DisposeIfValid(m_parameters);
    pi::DisposeIfValid(reinterpret_cast<PIHandle>(m_data));
    m_parameters = nullptr;
    m_data = 0;

    CPIRegistry* registry = PIRegistry();
    if (!registry || !registry->Lookup(pluginId, &m_plugin))
        return PI_RUN_NOPLUGIN;
    try {
        m_parameters = registry->KeptParameters(pluginId);
        m_data = reinterpret_cast<intptr_t>(registry->KeptData(pluginId));
    } catch (const std::bad_alloc&) {
        return PI_RUN_NOMEMORY;
    }
    if (!BindModule(m_plugin))
        return PI_RUN_NOPLUGIN;
    if (!TakeArguments(owner, background, foreground, result, source, originX, originY, mask, progress, display,
                       keptToSelection))
        return PI_RUN_NOIMAGE;

    // The run works on a member copy because RunSelectors changes the mode through the pointer in
    // InstanceRun; the caller's argument is not affected.
    m_parameterMode = parameterMode;
    InstanceRun run;
    run.entry = m_entry;
    run.supportedModes = m_plugin.supportedModes;
    run.caseInfo = m_plugin.caseInfo;
    run.parameterMode = &m_parameterMode;
    run.parameters = &m_parameters;
    run.data = &m_data;
    int rc = RunSelectors(run);
    // Parameters are stored only after a completed run, so a cancelled or failed one leaves the
    // registry's values as they were. If storing runs out of memory, the run reports that even
    // though the result image has already been written.
    if (rc == PI_RUN_DONE) {
        try {
            registry->SetKeptParameters(pluginId, m_parameters);
            registry->SetKeptData(pluginId, reinterpret_cast<PIHandle>(m_data));
        } catch (const std::bad_alloc&) {
            rc = PI_RUN_NOMEMORY;
        }
        pi::DisposeIfValid(m_parameters);
        pi::DisposeIfValid(reinterpret_cast<PIHandle>(m_data));
        m_parameters = nullptr;
        m_data = 0;
    }
    return rc;
}

bool CPIHost::TakeArguments(HWND owner, COLORREF background, COLORREF foreground, CAbstractReadWA_Ex* result,
                            CAbstractWriteWA_Ex* source, int originX, int originY, CAbstractWriteWA_Ex* mask,
                            PIPROGRESSPROC progress, PIDISPLAYPROC display, int* keptToSelection)
{
    if (!result || !source)
        return false;
    // The answer is preset to 1, then settled by RunSelectors from the case information, and may
    // still be lowered to 0 by Filter when the module clears autoMask.
    m_kept = keptToSelection;
    if (m_kept)
        *m_kept = 1;
    m_platform.hwnd = reinterpret_cast<intptr_t>(owner);
    m_background = background;
    m_foreground = foreground;
    m_result = result;
    m_source = source;
    m_mask = mask;
    m_originX = originX;
    m_originY = originY;
    m_progress = progress;
    m_display = display;
    m_cancelled = 0;
    // The remembered requests must not survive from the last run: an equal request would be taken
    // as already served, and the module would get no data for the new image.
    m_lastIn = m_lastOut = m_lastMask = Request();
    m_outPending = false;
    return true;
}

int CPIHost::RunSelectors(const InstanceRun& run)
{
    m_progressOpened = false;
    m_faulted = false;
    m_changed = run.changedArea;
    // Emptied before the first possible return, so a run that fails early reports no changed area.
    // WriteBack then grows it tile by tile.
    if (m_changed)
        SetRectEmpty(m_changed);
    if (!run.entry)
        return PI_RUN_NOENTRY;
    // Remembers how far the allocation serial has come, so that after a fault everything handed
    // out during this run can be told from older blocks.
    const pi::AllocMark mark = pi::MarkAllocations();

    int kept = 1;
    // A single entry with bit 19 set is enough: 0x00080000 shifted right by 16 gives 0x08, and
    // kept becomes 0. Without case information it stays 1. PrepareRecord uses the answer to choose
    // between the mask's area and the whole image.
    for (int i = 0; i < 7 && run.caseInfo; ++i)
        if ((run.caseInfo[i] >> 16) & 0x08)
            kept = 0;
    if (m_kept)
        *m_kept = kept;

    int rc = PrepareRecord(run);
    if (rc == PI_RUN_DONE) {
        rc = Filter(run);
        // Mode 1 holds for one run only. It drops to 0 once Filter has been called, whatever the
        // outcome, but stays 1 when preparation or the parameter call ended the run.
        if (*run.parameterMode == 1)
            *run.parameterMode = 0;
    }
    // A cancel ends the run as cancelled whatever the module answers: otherwise the caller
    // would take a half-filtered image.
    if (m_cancelled)
        rc = PI_RUN_CANCELLED;
    // This has to follow the test of m_cancelled, because CloseProgress overwrites that flag with
    // the answer to its closing call. A cancel given only at that point no longer changes rc.
    CloseProgress();
    FreeTiles();
    // A faulted module cannot free its own blocks, so those made since the mark are released here.
    // The current parameters and data handles are spared, since whoever supplied the run still
    // refers to them. A fault also takes precedence over a cancel.
    if (m_faulted) {
        pi::FreeSince(mark, *run.parameters, reinterpret_cast<PIHandle>(*run.data));
        rc = PI_RUN_FAILED;
    }
    // The caller's interfaces are not used beyond the run.
    m_result = nullptr;
    m_source = m_mask = nullptr;
    m_progress = nullptr;
    m_display = nullptr;
    m_changed = nullptr;
    m_kept = nullptr;
    return rc;
}

void CPIHost::CloseProgress()
{
    // Nothing is closed unless ReportProgress opened it, so a module that never reports progress
    // causes no progress calls at all.
    if (!m_progressOpened)
        return;
    m_progressOpened = false;
    m_cancelled = CallProgress(2, 100, 100) ? 1 : 0;
}

// The kinds used are 0 to open, 1 for a step and 2 to close. A nonzero answer asks for a cancel,
// and an exception from the callback counts as one, so it cannot travel through the module's
// frames. Without a callback the answer is 0.
int CPIHost::CallProgress(int kind, long a, long b)
{
    try {
        return m_progress ? m_progress(kind, a, b) : 0;
    } catch (...) {
        return 1;
    }
}

void CPIHost::FreeTiles()
{
    m_inTile.Free();
    m_outTile.Free();
    m_maskTile.Free();
    m_work.Free();
}

int CPIHost::PrepareRecord(const InstanceRun& run)
{
    int count = 0, parts = 0, kind = 0, width = 0, height = 0, dpiX = 0, dpiY = 0;
    // The counts serve as image and part number in the calls that follow, so the run works on the
    // last part of the last image. The same numbers address the result's rows later.
    m_source->GetImageCount(&count);
    m_source->GetPartCount(count, &parts);
    m_source->GetKind(count, parts, &kind);
    m_source->GetSize(count, parts, &width, &height);
    m_source->GetResolution(count, parts, &dpiX, &dpiY);
    m_image = count;
    m_part = parts;
    m_kind = kind;
    if (kind != 1 && kind != 2 && kind != 4 && kind != 8 && kind != 16)
        return PI_RUN_UNSUPPORTED;
    // The record holds sizes and rectangles as 16-bit values.
    if (width <= 0 || height <= 0 || width > SHRT_MAX || height > SHRT_MAX)
        return PI_RUN_UNSUPPORTED;
    MEMORYSTATUSEX ms{};
    ms.dwLength = sizeof ms;
    GlobalMemoryStatusEx(&ms);
    // maxSpace is a signed 32-bit field, so larger amounts are capped: 1 GB free is passed on as
    // it is, 6 GB becomes 0x7FFFFFFF instead of wrapping round.
    const int32_t maxSpace = ms.ullAvailVirtual > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(ms.ullAvailVirtual);

    const WORD modes = run.supportedModes & 0xFF;
    const bool supported = kind == 8    ? (modes & PI_MODEFLAG_GREY) != 0
                           : kind == 16 ? (modes & PI_MODEFLAG_RGB) != 0
                                        : (modes & (PI_MODEFLAG_INDEXED | PI_MODEFLAG_BITMAP)) != 0;
    if (!supported)
        return PI_RUN_UNSUPPORTED;

    // The result takes the source's form before the module is first called, so it is already
    // resized when the mask is refused or the user cancels the parameter dialog.
    m_result->SetImageCount(count);
    m_result->SetPartCount(count, parts);
    m_result->SetKind(count, parts, kind);
    m_result->SetSize(count, parts, width, height);
    m_result->SetResolution(count, parts, dpiX, dpiY);

    m_shape.width = width;
    m_shape.height = height;
    m_shape.bytesPerPixel = kind == 16 ? 3 : kind == 8 ? 1 : 0;
    COLORREF fg = m_foreground, bg = m_background;
    if (kind == 8) {
        // For grey images the plain average goes into the red component, the only one
        // ColorServices reads for a grey result: (30, 60, 90) becomes (60, 0, 0). The members are
        // updated too, because ColorServices reads them rather than these locals.
        fg = RGB((GetRValue(fg) + GetGValue(fg) + GetBValue(fg)) / 3, 0, 0);
        bg = RGB((GetRValue(bg) + GetGValue(bg) + GetBValue(bg)) / 3, 0, 0);
        m_foreground = fg;
        m_background = bg;
    }

    {
        pi::WaitCursor wait;
        // Kinds 1, 2 and 4 have no tile mover: their work buffer cannot be had.
        if (m_shape.bytesPerPixel == 0 || !m_work.Reset(int64_t(width) * m_shape.bytesPerPixel))
            return PI_RUN_NOMEMORY;
        int maskCount = 0, maskParts = 0, maskKind = 0, maskW = 0, maskH = 0;
        if (m_mask) {
            m_mask->GetImageCount(&maskCount);
            m_mask->GetPartCount(maskCount, &maskParts);
            m_mask->GetKind(maskCount, maskParts, &maskKind);
            m_mask->GetSize(maskCount, maskParts, &maskW, &maskH);
        }
        // Without a mask interface maskKind is still 0, so the run ends here. The later steps can
        // therefore use m_mask without testing it.
        if (maskKind != 1 && maskKind != 8)
            return PI_RUN_UNSUPPORTED;
        if (maskW < 0 || maskH < 0)
            return PI_RUN_UNSUPPORTED;
        m_maskImage = maskCount;
        m_maskPart = maskParts;
        m_maskPlace.imageHeight = height;
        m_maskPlace.width = maskW;
        m_maskPlace.height = maskH;
        m_maskPlace.originX = m_originX;
        m_maskPlace.originY = m_originY;
        m_maskPlace.oneBit = maskKind == 1;
        m_haveMaskMover = true;

        FilterRecord& r = *m_record;
        const bool kept = !m_kept || *m_kept;
        r.imageSize.v = int16_t(height);
        r.imageSize.h = int16_t(width);
        r.planes = kind == 16 ? 3 : 1;
        if (kept) {
            // The mask's part on the image (the origin counts rows from the bottom): a
            // module is never given rows or columns the image does not have, and a mask
            // with nothing on the image runs nothing.
            const int64_t bottom = int64_t(height) - m_originY;
            // With height 100, m_originY 20 and maskH 30, bottom is 80 and top 50, so rows 50 to
            // 79 are filtered. With m_originX -5 and maskW 20 the columns are 0 to 14. The sums
            // are 64-bit so that a large origin cannot overflow before clipping.
            const int64_t top = std::max<int64_t>(bottom - maskH, 0), left = std::max<int64_t>(m_originX, 0);
            const int64_t clippedBottom = std::min<int64_t>(bottom, height);
            const int64_t right = std::min<int64_t>(int64_t(m_originX) + maskW, width);
            if (top >= clippedBottom || left >= right)
                return PI_RUN_UNSUPPORTED;
            r.filterRect = PIRect{int16_t(top), int16_t(left), int16_t(clippedBottom), int16_t(right)};
        } else {
            r.filterRect = PIRect{0, 0, int16_t(height), int16_t(width)};
        }
        r.background = PIRGBColor{GetRValue(bg), GetGValue(bg), GetBValue(bg)};
        r.foreground = PIRGBColor{GetRValue(fg), GetGValue(fg), GetBValue(fg)};
        r.maxSpace = maxSpace;
        r.bufferSpace = 0;
        // The requests are the module's to make in this run; none is left from the last.
        r.inRect = r.outRect = r.maskRect = PIRect{};
        r.inLoPlane = r.inHiPlane = r.outLoPlane = r.outHiPlane = 0;
        r.inputRate = r.maskRate = 0;
        r.inData = r.outData = r.maskData = nullptr;
        r.inRowBytes = r.outRowBytes = r.maskRowBytes = 0;
        r.isFloating = 0;
        r.haveMask = 1;
        // The module may clear this while it prepares; Filter looks at it again after that call.
        r.autoMask = kept ? 1 : 0;
        r.backColor[0] = GetRValue(bg);
        r.backColor[1] = GetGValue(bg);
        r.backColor[2] = GetBValue(bg);
        r.foreColor[0] = GetRValue(fg);
        r.foreColor[1] = GetGValue(fg);
        r.foreColor[2] = GetBValue(fg);
        r.imageMode = kind == 16 ? PI_MODE_RGB : kind == 8 ? PI_MODE_GREY : PI_MODE_INDEXED;
        r.floatCoord = PIPoint{0, 0};
        r.wholeSize.v = int16_t(height);
        r.wholeSize.h = int16_t(width);
        r.filterCase = 2;
    }
    // Mode 0 goes straight to filtering with the parameters the run came with. Any other mode
    // first calls the parameters selector, and a nonzero result from it keeps RunSelectors from
    // calling Filter.
    if (*run.parameterMode == 0)
        return PI_RUN_DONE;
    return CallSelector(PI_SEL_PARAMETERS, run);
}

int CPIHost::CallSelector(int16_t selector, const InstanceRun& run)
{
    // The module may allocate or replace the parameter handle during any call, so it is put into
    // the record before and taken back after. It is taken back even after a fault, because
    // RunSelectors needs the current handle to spare it from FreeSince. The data word needs no
    // copying: the module writes it through the pointer.
    m_record->parameters = *run.parameters;
    int16_t result = 0;
    pi::CallOutcome how = pi::CallModuleGuarded(run.entry, selector, m_record, run.data, &result);
    *run.parameters = m_record->parameters;
    if (how != pi::CallOutcome::Returned) {
        m_faulted = true;
        return PI_RUN_FAILED;
    }
    return RunResultOf(result);
}

int CPIHost::Filter(const InstanceRun& run)
{
    // If prepare or start does not return 0, the run ends without a finish call. Once start has
    // succeeded, finish follows even after an error or a cancel, unless the module faulted.
    int rc = CallSelector(PI_SEL_PREPARE, run);
    if (rc)
        return rc;
    if (!m_record->autoMask && m_kept)
        *m_kept = 0;
    rc = CallSelector(PI_SEL_START, run);
    if (rc)
        return rc;
    const FilterRecord& r = *m_record;
    // Reads the record anew each time, since the module changes the rectangles from call to call.
    // It ends the loop by leaving all three empty; one that is not empty is enough for another
    // round.
    auto busy = [&r] {
        return !ToTile(r.inRect).empty() || !ToTile(r.outRect).empty() || !ToTile(r.maskRect).empty();
    };
    while (busy() && !m_cancelled) {
        if ((rc = ExchangeInput()) || (rc = ExchangeOutput()) || (rc = ExchangeMask()))
            break;
        if ((rc = CallSelector(PI_SEL_CONTINUE, run)))
            break;
        // The module has just named its next output area. The finished tile must be stored now,
        // because ExchangeOutput reuses the same buffer in the next round.
        if ((rc = WriteBackIfMoved()))
            break;
    }
    // Stores a tile that is still pending when the loop ends, such as one worked on through
    // AdvanceState during start. After an error or a cancel it is dropped.
    if (!rc && !m_cancelled)
        rc = WriteBack();
    // A module that faulted is in no state to be called again.
    if (!m_faulted)
        CallSelector(PI_SEL_FINISH, run);
    // The result of finish is not used, but a fault in it sets m_faulted, and RunSelectors then
    // reports failure whatever rc says here.
    return rc;
}

// ---- exchange steps -------------------------------------------------------------------------

int CPIHost::FetchInto(const Request& want, pi::WorkBlock& tile, void** data, int32_t* rowBytesField,
                       const pi::RowSource& rows)
{
    *data = nullptr;
    *rowBytesField = 0;
    if (want.rect.empty())
        return PI_RUN_DONE;
    const int64_t rowBytes = pi::TileRowBytes(m_shape, want.rect, want.lo, want.hi);
    if (rowBytes <= 0)
        return PI_RUN_FAILED;
    if (!tile.Reset(rowBytes * (want.rect.bottom - want.rect.top)))
        return PI_RUN_NOMEMORY;
    *data = tile.data();
    *rowBytesField = int32_t(rowBytes);
    // The module only borrows this buffer. The pointer in the record holds until the same tile is
    // fetched for a different request or the run ends in FreeTiles.
    pi::FetchTile(m_shape, want.rect, want.lo, want.hi, want.rate, tile.data(), rowBytes, rows);
    return PI_RUN_DONE;
}

int CPIHost::ExchangeInput()
{
    FilterRecord& r = *m_record;
    const Request want{ToTile(r.inRect), r.inLoPlane, r.inHiPlane, RateOf(r.inputRate)};
    // An unchanged request keeps the buffer and the pointer the module already has. Rectangle,
    // planes and rate must all match, so asking for another plane of the same area fetches again.
    if (want == m_lastIn)
        return PI_RUN_DONE;
    m_lastIn = want;
    return FetchInto(want, m_inTile, &r.inData, &r.inRowBytes, [this](int row) {
        BYTE* p = nullptr;
        return m_source->GetRowPointer(m_image, m_part, row, &p) == 0 ? static_cast<const uint8_t*>(p) : nullptr;
    });
}

int CPIHost::ExchangeOutput()
{
    FilterRecord& r = *m_record;
    const Request want{ToTile(r.outRect), r.outLoPlane, r.outHiPlane, 1};
    if (want == m_lastOut)
        return PI_RUN_DONE;
    m_lastOut = want;
    // The tile starts with the result's present pixels, not with the source's. Whatever the module
    // leaves untouched is thus stored back unchanged, and overlapping tiles see what earlier ones
    // wrote.
    int rc = FetchInto(want, m_outTile, &r.outData, &r.outRowBytes, [this](int row) {
        BYTE* p = nullptr;
        return m_result->GetRowPointer(m_image, m_part, row, &p) == 0 ? static_cast<const uint8_t*>(p) : nullptr;
    });
    // Only a tile that was really fetched may be written back; after a failure or an empty request
    // the buffer holds nothing for the image.
    m_outPending = rc == PI_RUN_DONE && !want.rect.empty();
    return rc;
}

int CPIHost::ExchangeMask()
{
    FilterRecord& r = *m_record;
    const Request want{ToTile(r.maskRect), 0, 0, RateOf(r.maskRate)};
    if (want == m_lastMask)
        return PI_RUN_DONE;
    // An empty request is remembered too: a later request for the last tile again must
    // get its data back, not the null just handed out.
    m_lastMask = want;
    if (want.rect.empty()) {
        r.maskData = nullptr;
        r.maskRowBytes = 0;
        return PI_RUN_DONE;
    }
    if (!m_haveMaskMover)
        return PI_RUN_FAILED;
    // Mask tiles have one byte per pixel even when the mask itself has one bit: columns 10 to 74
    // make rows of 64 bytes.
    const int64_t rowBytes = int64_t(want.rect.right) - want.rect.left;
    if (!m_maskTile.Reset(rowBytes * (want.rect.bottom - want.rect.top))) {
        r.maskData = nullptr;
        r.maskRowBytes = 0;
        return PI_RUN_NOMEMORY;
    }
    r.maskData = m_maskTile.data();
    r.maskRowBytes = int32_t(rowBytes);
    bool ok = pi::FetchMaskTile(m_maskPlace, want.rect, want.rate, m_maskTile.data(), [this](int row) {
        BYTE* p = nullptr;
        return m_mask->GetRowPointer(m_maskImage, m_maskPart, row, &p) == 0 ? static_cast<const uint8_t*>(p)
                                                                            : nullptr;
    });
    return ok ? PI_RUN_DONE : PI_RUN_NOMEMORY;
}

int CPIHost::WriteBackIfMoved()
{
    const FilterRecord& r = *m_record;
    // As long as the request is the same, the module may still be drawing into the tile, so it is
    // not stored yet.
    if (Request{ToTile(r.outRect), r.outLoPlane, r.outHiPlane, 1} == m_lastOut)
        return PI_RUN_DONE;
    return WriteBack();
}

int CPIHost::WriteBack()
{
    if (!m_outPending || m_lastOut.rect.empty())
        return PI_RUN_DONE;
    // Cleared before storing, so the final WriteBack in Filter does not store the same tile again.
    m_outPending = false;
    const Request& out = m_lastOut;
    const int64_t rowBytes = pi::TileRowBytes(m_shape, out.rect, out.lo, out.hi);
    pi::StoreTile(m_shape, out.rect, out.lo, out.hi, m_outTile.data(), rowBytes, m_work.data(),
                  [this](int row, int first, int count, const uint8_t* bytes, int lo, int hi) {
                      m_result->PutRowPart(m_image, m_part, first, row, bytes, count, short(lo), short(hi));
                  });
    if (m_changed) {
        // Modules may ask for areas beyond the edges, but only pixels on the image count as
        // changed: columns -8 to 56 on an image 40 wide give 0 to 40.
        RECT done = {std::max(out.rect.left, 0), std::max(out.rect.top, 0), std::min(out.rect.right, m_shape.width),
                     std::min(out.rect.bottom, m_shape.height)};
        if (done.left < done.right && done.top < done.bottom)
            UnionRect(m_changed, m_changed, &done);
    }
    return PI_RUN_DONE;
}

// Lets the module move to its next tiles from inside a selector call. Storing comes first, because
// ExchangeOutput refills the output buffer. The requests served here are remembered, so Filter's
// own exchange steps do not fetch them again. Every failure reaches the module as PI_ERR_MEMORY.
PIErr CPIHost::AdvanceState()
{
    if (!m_result || !m_source)
        return PI_ERR_MEMORY;
    int rc = WriteBackIfMoved();
    if (!rc)
        rc = ExchangeInput();
    if (!rc)
        rc = ExchangeMask();
    if (!rc)
        rc = ExchangeOutput();
    return rc ? PI_ERR_MEMORY : PI_NOERR;
}

// ---- callbacks of the record ----------------------------------------------------------

void CPIHost::ReportProgress(int32_t done, int32_t total)
{
    if (!m_progress)
        return;
    // The first report only opens the progress display; its figures are not passed on. A cancel is
    // only ever set here, so a later answer of 0 does not take it back.
    if (!m_progressOpened) {
        m_progressOpened = true;
        if (CallProgress(0, 0, 100))
            m_cancelled = 1;
        return;
    }
    if (CallProgress(1, done, total))
        m_cancelled = 1;
}

PIErr CPIHost::DisplayPixels(const PIModulePixelMap* source, const PIRect32* srcRect, int32_t dstRow,
                             int32_t dstCol, void* platformContext)
{
    if (!source || !srcRect)
        return PI_ERR_PARAM;
    if (!m_display)
        return PI_NOERR;
    tagPIPIXELMAP map{};
    map.mode = source->imageMode == PI_MODE_GREY ? 8 : source->imageMode == PI_MODE_RGB ? 16 : 0;
    map.left = srcRect->left;
    map.top = srcRect->top;
    map.right = srcRect->right;
    map.bottom = srcRect->bottom;
    map.destRow = dstRow;
    map.destColumn = dstCol;
    map.rowBytes = source->rowBytes;
    map.columnBytes = source->colBytes;
    map.planeBytes = source->planeBytes;
    // baseAddr belongs to the top left corner of bounds, so the address is moved to that of
    // srcRect. With srcRect 4 rows and 3 columns further in, rowBytes 300 and colBytes 3, it moves
    // by 1200 + 9 bytes.
    map.baseAddr = static_cast<uint8_t*>(source->baseAddr) +
                   intptr_t(srcRect->top - source->bounds.top) * source->rowBytes +
                   intptr_t(srcRect->left - source->bounds.left) * source->colBytes;
    map.platformContext = platformContext;
    try {
        m_display(&map);
    } catch (...) {
    }
    return PI_NOERR;
}

PIErr CPIHost::ColorServices(PIColorServicesInfo* info)
{
    switch (info->selector) {
    case PI_COLOR_CHOOSE: {
        if (g_colorDialogOpen)
            return PI_NOERR;
        g_colorDialogOpen = true;
        // The background colour is both the starting colour and the answer if the dialog is
        // cancelled or the chooser throws.
        COLORREF colour = m_background;
        COLORREF chosen = colour;
        try {
            if (g_chooser(reinterpret_cast<HWND>(m_platform.hwnd), colour, &chosen))
                colour = chosen;
        } catch (...) {
        }
        g_colorDialogOpen = false;
        if (info->resultSpace == PI_SPACE_GREY) {
            info->colorComponents[0] = GetRValue(colour);
        } else {
            info->colorComponents[0] = GetRValue(colour);
            info->colorComponents[1] = GetGValue(colour);
            info->colorComponents[2] = GetBValue(colour);
        }
        return PI_NOERR;
    }
    case PI_COLOR_CONVERT:
    case PI_COLOR_SAMPLEPOINT:
        return PI_NOERR;
    case PI_COLOR_GETSPECIAL: {
        COLORREF c = info->selectorParameter.specialColorID == 0 ? m_foreground : m_background;
        if (info->resultSpace == PI_SPACE_RGB) {
            info->colorComponents[0] = GetRValue(c);
            info->colorComponents[1] = GetGValue(c);
            info->colorComponents[2] = GetBValue(c);
        } else if (info->resultSpace == PI_SPACE_GREY) {
            info->colorComponents[0] = GetRValue(c);
        }
        return PI_NOERR;
    }
    default:
        return PI_ERR_PARAM;
    }
}

// ---- About ------------------------------------------------------------------------------

int CPIHost::About(HWND owner, DWORD pluginId)
{
    if (!owner)
        return 2;
    // If the plug-in's module is still bound from a run, it is used with the engine's current
    // parameters and data. Otherwise the module is loaded for this call alone, with a record and
    // data word of its own.
    if (m_module && pluginId == m_plugin.id) {
        if (!m_aboutEntry)
            return 3;
        m_platform.hwnd = reinterpret_cast<intptr_t>(owner);
        m_about.platformData = &m_platform;
        int16_t result = 0;
        PIHandle params = m_parameters;
        m_record->parameters = params;
        if (pi::CallModuleGuarded(m_aboutEntry, PI_SEL_ABOUT, &m_about, &m_data, &result) !=
            pi::CallOutcome::Returned)
            return 2;
        return RunResultOf(result);
    }
    tagPIPLUGINREC rec;
    PIEntryProc about = nullptr;
    CPIRegistry* registry = PIRegistry();
    // Declared outside the inner block so that the module stays loaded until the About call has
    // returned, while the wait cursor goes away before the box appears.
    win::Module module;
    {
        pi::WaitCursor wait;
        if (!registry || !registry->Lookup(pluginId, &rec))
            return 2;
        module = pi::OpenModule(rec.modulePath, pi::ModuleUse::Run);
        if (!module.get())
            return 3;
        if (rec.aboutName[0])
            about = reinterpret_cast<PIEntryProc>(GetProcAddress(module.get(), rec.aboutName));
    }
    if (!about)
        return 3;
    PIPlatformData platform{reinterpret_cast<intptr_t>(owner)};
    pi::WorkBlock block;
    if (!block.Reset(sizeof(PIAboutRecord)))
        return 3;
    PIAboutRecord* record = reinterpret_cast<PIAboutRecord*>(block.data());
    record->platformData = &platform;
    intptr_t data = 0;
    int16_t result = 0;
    if (pi::CallModuleGuarded(about, PI_SEL_ABOUT, record, &data, &result) != pi::CallOutcome::Returned)
        return 3;
    // Here a positive result counts as shown, whereas the bound module's result goes through
    // RunResultOf and gives 1.
    return result < 0 ? 3 : 0;
}

// CPIHost: the filter engine. Loads a plug-in's module, fills the filter record, calls the
// module's selectors in order and moves tiles between the caller's image interfaces and
// the module's buffers; keeps each plug-in's parameters in the registry between runs.
#pragma once

#include <windows.h>

#include "workblock.h"
#include "plugin.h"
#include "registry.h"
#include "tiles.h"
#include "win/module.h"

class CPIHost {
public:
    CPIHost();
    ~CPIHost();
    CPIHost(const CPIHost&) = delete;
    CPIHost& operator=(const CPIHost&) = delete;

    // Fills the fixed fields and the suites of the record (plug-in support started).
    void FillFixedFields();

    // The run behind PIExecutePlugin: 0 done, 1 cancelled or reported by the module,
    // 2 module failed, 3 no plug-in/module/entry point, 4 kind or mode not supported,
    // 5 no memory, 6 result or source missing.
    int Execute(HWND owner, DWORD pluginId, int parameterMode, COLORREF background, COLORREF foreground,
                CAbstractReadWA_Ex* result, CAbstractWriteWA_Ex* source, int originX, int originY,
                CAbstractWriteWA_Ex* mask, PIPROGRESSPROC progress, PIDISPLAYPROC display, int* keptToSelection);
    // A plug-in's About box: 0 shown, 1 cancelled, 2 no owner/plug-in or module failure,
    // 3 module or About entry missing or a negative result.
    int About(HWND owner, DWORD pluginId);

    // What a run of CPIInstance hands over: the arguments of the run and its own entry
    // point, parameter mode and handles.
    struct InstanceRun {
        PIEntryProc entry = nullptr;
        WORD supportedModes = 0;
        const DWORD* caseInfo = nullptr;
        int* parameterMode = nullptr;
        PIHandle* parameters = nullptr;
        intptr_t* data = nullptr;
        RECT* changedArea = nullptr;
    };
    // False when result or source is missing.
    bool TakeArguments(HWND owner, COLORREF background, COLORREF foreground, CAbstractReadWA_Ex* result,
                       CAbstractWriteWA_Ex* source, int originX, int originY, CAbstractWriteWA_Ex* mask,
                       PIPROGRESSPROC progress, PIDISPLAYPROC display, int* keptToSelection);
    int RunSelectors(const InstanceRun& run);

    // Services the record's procedures call back into.
    FilterRecord* record() { return m_record; }
    int cancelled() const { return m_cancelled; }
    int sourceKind() const { return m_kind; }
    void ReportProgress(int32_t done, int32_t total);
    PIErr AdvanceState();
    PIErr DisplayPixels(const PIModulePixelMap* source, const PIRect32* srcRect, int32_t dstRow, int32_t dstCol,
                        void* platformContext);
    PIErr ColorServices(PIColorServicesInfo* info);

    // The colour picker behind colour services selector 0: (owner, starting colour,
    // chosen colour out) -> true when a colour was chosen. Tests put their own in.
    using ColorChooser = bool (*)(HWND owner, COLORREF start, COLORREF* chosen);
    static void SetColorChooser(ColorChooser chooser);

private:
    struct Request {
        pi::TileRect rect;
        int lo = 0, hi = 0;
        int rate = 1;
        bool operator==(const Request& o) const { return rect == o.rect && lo == o.lo && hi == o.hi && rate == o.rate; }
    };

    int PrepareRecord(const InstanceRun& run);
    int Filter(const InstanceRun& run);
    int CallSelector(int16_t selector, const InstanceRun& run);
    // Fetches the tile of `want` (rate 1 unless asked) and points the record's data and
    // row bytes at it; both null and 0 for an empty request.
    int FetchInto(const Request& want, pi::WorkBlock& tile, void** data, int32_t* rowBytesField,
                  const pi::RowSource& rows);
    int ExchangeInput();
    int ExchangeOutput();
    int ExchangeMask();
    int WriteBackIfMoved();
    int WriteBack();
    bool BindModule(const tagPIPLUGINREC& rec);
    void ReleaseModule();
    void FreeTiles();
    void CloseProgress();
    int CallProgress(int kind, long a, long b);

    win::Module m_module;
    tagPIPLUGINREC m_plugin{};
    bool m_haveModule = false;
    PIHandle m_parameters = nullptr;
    intptr_t m_data = 0;
    int m_runIdle = 1;
    CAbstractReadWA_Ex* m_result = nullptr;
    CAbstractWriteWA_Ex* m_source = nullptr;
    CAbstractWriteWA_Ex* m_mask = nullptr;
    int m_originX = 0, m_originY = 0;
    RECT* m_changed = nullptr;
    int* m_kept = nullptr;
    int m_cancelled = 0;
    COLORREF m_foreground = 0, m_background = 0;
    int m_parameterMode = 0;
    PIAboutRecord m_about{};
    FilterRecord* m_record = nullptr;
    pi::WorkBlock m_recordBlock;
    PIPlatformData m_platform{};
    PIEntryProc m_entry = nullptr;
    PIEntryProc m_aboutEntry = nullptr;
    PIPROGRESSPROC m_progress = nullptr;
    PIDISPLAYPROC m_display = nullptr;
    bool m_progressOpened = false;
    bool m_faulted = false;

    // The image of the run.
    int m_image = 1, m_part = 1, m_kind = 0;
    pi::ImageShape m_shape;
    int m_maskImage = 1, m_maskPart = 1;
    pi::MaskPlace m_maskPlace;
    bool m_haveMaskMover = false;

    Request m_lastIn, m_lastOut, m_lastMask;
    bool m_outPending = false;  // the output tile holds pixels not yet written back
    pi::WorkBlock m_inTile, m_outTile, m_maskTile, m_work;

    PIBufferProcs m_bufferProcs{};
    PIHandleProcs m_handleProcs{};
    PIImageServicesProcs m_imageProcs{};
    PIPropertyProcs m_propertyProcs{};
};

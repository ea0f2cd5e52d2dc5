// A run of a tool: QNToolExecute drives ProcessBegin, PreprocessRow per output row and
// ProcessEnd with progress through the site; the row hand-back writes the processed rows
// into the output image (for a tool that returns a new image, one made here from -17 and
// -18); the output image, fragment and rectangle of a run.
#include "fragments.h"
#include "rowinsert.h"
#include "state.h"

#include "qdlang.h"

#include <algorithm>
#include <new>

namespace qdapi {

// Carries one run of a tool and the writing of its rows. The state shared between the entry points
// is the instance's Rows record: QNInitInsertProcessedRow makes it and fixes the image and
// rectangle, QNToolExecute takes from it which rows to ask the tool for, and QNInsertProcessedRow
// writes each row through it. It must therefore exist once ProcessBegin has returned, or no row is
// requested. The record owns its references to the image and the mask, and FreeRows gives them
// back when the run ends, fails to begin or is replaced by a new hand-back.
struct Rows {
    Instance* inst;
    WA* image;                 // the output, one reference
    WA* mask = nullptr;        // coverage of the kept -15 mask, one reference
    QNRect maskRect{};
    QNRect rect;               // rows rect.y .. rect.y + height - 1, columns from rect.x
    PaletteColour palette[256];
    NearestIndex nearest;
    Rows(Instance* i, WA* w, const QNRect& r) : inst(i), image(w), rect(r), palette(), nearest(palette, 0) {}
};

// Can be called at any time, also twice: the pointer is cleared after the delete, and a missing
// mask is accepted because ReleaseImage ignores null.
void FreeRows(Instance* inst)
{
    if (!inst->rows)
        return;
    ReleaseImage(inst->rows->image);
    ReleaseImage(inst->rows->mask);
    delete inst->rows;
    inst->rows = nullptr;
}

namespace {

// The class of the tool for the input image's format.
int ToolClassFor(Instance* inst, const WA* input)
{
    const DWORD* caps = inst->tool->descriptor->formats3;
    // Without an input the true-colour entry of the table decides; a tool without a table counts
    // as working in place.
    int format = FormatOfKind(input ? input->m_nKind : WA_KIND_TRUE);
    return caps ? int(caps[format] & QN_CAPS_CLASS_MASK) : QN_CLASS_INPLACE;
}

// A borrowed pointer: whoever keeps it beyond the call must add a reference. The source image
// serves when no input image is set.
WA* InputImage(Instance* inst)
{
    WA* in = PeekImage(inst, QN_PARAM_INIMAGE);
    return in ? in : PeekImage(inst, QN_PARAM_SRCIMAGE);
}

// The output image (-1 when set, else the input), no reference taken.
WA* OutputImage(Instance* inst)
{
    WA* out = PeekImage(inst, QN_PARAM_OUTIMAGE);
    return out ? out : PeekImage(inst, QN_PARAM_INIMAGE);
}

// The flag's lowest bit clips to the image. Example for a 100 by 80 image and bounds x -10, y 70,
// width 50, height 20: left 0, right 40, bottom 70, top 80, so the result is {0, 70, 40, 10}.
// Bounds wholly outside give a zero width or height, not a negative one.
int RectOf(QNFRG fragment, const WA* image, QNRect* out, int flag)
{
    QNRect whole{0, 0, image->m_nWidth, image->m_nHeight};
    QNRect r = whole;
    // Set back to the whole image on false, so nothing a failed query may have written into r
    // survives.
    if (!FrgBounds(fragment, &r))
        r = whole;
    if (flag & 1) {
        int left = std::max(r.x, 0), bottom = std::max(r.y, 0);
        int right = std::min(r.x + r.width, whole.width), top = std::min(r.y + r.height, whole.height);
        r = QNRect{left, bottom, std::max(right - left, 0), std::max(top - bottom, 0)};
    }
    *out = r;
    return QN_OK;
}

// Tries three sources in order: the tool's own output fragment, a copy of the selection, then the
// whole-image fragment. The caller gets a fragment to delete; on failure *out is null unless the
// tool's getter wrote to it.
int OutFragment(Instance* inst, QNFRG* out)
{
    QNINST tool = reinterpret_cast<QNINST>(inst);
    *out = nullptr;
    if (inst->tool->Find(QN_PARAM_OUTFRAGMENT)) {
        QNFRG f = nullptr;
        // Asked through QNGetParameter and not read from the block, so a tool that computes this
        // parameter in its own getter is served too.
        int r = QNGetParameter(inst->host(), tool, QN_PARAM_OUTFRAGMENT, 0, &f);
        if (r)
            return r;
        if (f) {
            *out = f;
            return QN_OK;
        }
    }
    // PeekFragment only lends the selection, and the caller will delete what it gets, so a copy is
    // handed out.
    if (QNFRG selection = PeekFragment(inst, QN_PARAM_FRAGMENT)) {
        *out = CopyFrg(selection);
        return *out ? int(QN_OK) : Fail(QN_ERR_MEMORY, "no memory for the output fragment");
    }
    if (!OutputImage(inst))
        return Fail(QN_ERR_NOIMAGE, "QNGetOutFrg (" + inst->tool->name + "): no image");
    *out = WholeImageFrg();
    return QN_OK;
}

// The mask's part of one written row: mask row i is image row maskRect.y + i.
void MarkMask(Rows* rows, int row, const uint32_t* px)
{
    // Only columns in both the output and the mask are marked. With output columns 10 to 59 and
    // mask columns 20 to 39, left is 20 and right 40: marking starts at mask column 0 and at px +
    // 10, for 20 pixels.
    const QNRect& m = rows->maskRect;
    int y = row - m.y;
    int left = std::max(rows->rect.x, m.x), right = std::min(rows->rect.x + rows->rect.width, m.x + m.width);
    if (y < 0 || y >= rows->mask->GetH() || left >= right)
        return;
    MarkWritten(rows->mask->RowBits(y) + (left - m.x), right - left, px + (left - rows->rect.x));
}

// Progress of a run through the site's progress suite.
class RunProgress {
public:
    // When progress is not wanted, the site has no start procedure or start returns 0, open_ stays
    // false, and Step and the destructor then do nothing.
    RunProgress(Instance* inst, bool show)
    {
        auto start = SiteProc<QNHostProgressStartProc>(9, 1);
        if (!show || !start)
            return;
        char text[128];
        int n = LoadLangString(inst->tool->library->module.get(), inst->tool->descriptor->textBase + 4, text, sizeof text);
        // A text that cannot be loaded becomes an empty string, so start does not get an
        // uninitialised buffer.
        text[n > 0 ? n : 0] = 0;
        open_ = start(Global().site, text) != 0;
    }
    // Tied to the scope in QNToolExecute, so the display is closed on its early returns as well.
    ~RunProgress()
    {
        if (auto end = open_ ? SiteProc<QNHostProgressEndProc>(9, 3) : nullptr)
            end(Global().site, 0);
    }
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;
    // True when the user cancelled.
    bool Step(int done, int total)
    {
        // A site without a step procedure cannot cancel; the run simply goes on.
        auto step = open_ ? SiteProc<QNHostProgressStepProc>(9, 2) : nullptr;
        return step && step(Global().site, 0, done, total) != 0;
    }
private:
    bool open_ = false;
};

}  // namespace

}  // namespace qdapi

using namespace qdapi;

extern "C" {

// Runs on the calling thread from checks to clean-up. Failures before ProcessBegin leave the
// tool's entries uncalled; after a successful begin, ProcessEnd is called whatever the rows
// returned.
int WINAPI QNToolExecute(SitePrivateData* site, QNINST tool, int, int flags)
{
    return QdapiGuard([&] {
        Instance* inst = FindInstance(tool);
        if (!site || site != Global().site || !inst)
            return Fail(QN_ERR_NOTREGISTERED, "QNToolExecute: unknown handle");
        ToolClass* t = inst->tool;
        QNHOST host = inst->host();
        WA* input = PeekImage(inst, QN_PARAM_INIMAGE);
        // Both are bit masks: the image has one kind, and t->kinds holds those the tool accepts.
        if (input && !(input->m_nKind & t->kinds))
            return Fail(QN_ERR_NOIMAGE, t->name + " does not process images of kind " + std::to_string(input->m_nKind));
        // The size, flip and clip tools read their rows from the source image.
        if (input && t->Find(QN_PARAM_SRCIMAGE)) {
            // Set through the public entry, so a tool with its own SetParameter sees the change
            // and the default handler takes its reference.
            if (int r = QNSetParameter(host, tool, QN_PARAM_SRCIMAGE, 0, &input))
                return r;
        }
        int quiet = 0;
        if (const ToolParamDescriptor* q = t->Find(QN_PARAM_QUIET))
            if (q->type < QN_PT_POINT &&
                !(q->flags & QN_ACCESS_TOOLGET))
                quiet = *static_cast<int*>(Place(inst, q));
        // Made before ProcessBegin, so it spans the begin, the rows and the end. Bit 2 of the
        // flags asks for it and the tool's quiet parameter overrules it.
        RunProgress progress(inst, (flags & 2) && !quiet);

        if (t->entries.begin) {
            int r = CallEntry(inst, [&] { return t->entries.begin(host, tool); });
            if (r) {
                // A begin may fail after it has already made the hand-back, so the rows are freed
                // here; ProcessEnd is not called in this case.
                FreeRows(inst);
                return Fail(r, "ProcessBegin of " + t->name + " failed (" + std::to_string(r) + ")");
            }
        }
        int result = QN_OK;
        if (t->entries.row && inst->rows) {
            // A copy, so the loop bounds stay fixed even if a row entry starts a new hand-back.
            // With y 10 and height 3 the tool is asked for rows 10, 11 and 12, and progress runs
            // 1, 2, 3 of 3.
            QNRect rect = inst->rows->rect;
            for (int i = 0; i < rect.height && result == QN_OK; ++i) {
                result = CallEntry(inst, [&] { return t->entries.row(host, tool, rect.y + i); });
                if (result == QN_OK && progress.Step(i + 1, rect.height))
                    result = QN_CANCELLED;
            }
        }
        if (t->entries.end) {
            int r = CallEntry(inst, [&] { return t->entries.end(host, tool); });
            // The first error wins: a result from ProcessEnd counts only when the rows went
            // through, so a cancel or row failure is not hidden.
            if (result == QN_OK)
                result = r;
        }
        // Must follow ProcessEnd, which may still pass the rows handle to QNInsertProcessedRow or
        // QNEndInsertProcessedRow; both compare it with inst->rows.
        FreeRows(inst);
        if (result == QN_CANCELLED)
            return Fail(result, t->name + ": cancelled");
        return result ? Fail(result, "the run of " + t->name + " failed (" + std::to_string(result) + ")") : result;
    });
}

// Picks the image and the rectangle for the rows and returns the record as an opaque handle. The
// instance keeps ownership, so the caller must not free it. Null means failure.
QNROWS WINAPI QNInitInsertProcessedRow(QNHOST host, QNINST instance, int* width)
{
    return QdapiGuard(QNROWS(nullptr), [&]() -> QNROWS {
        Instance* inst = FindInstance(instance);
        if (!inst || !KnownHandle(host)) {
            Fail(QN_ERR_NOTREGISTERED, "QNInitInsertProcessedRow: unknown handle");
            return nullptr;
        }
        // A second call in one run replaces the first, whose image references are given back here.
        FreeRows(inst);
        WA* input = InputImage(inst);
        WA* out = nullptr;
        QNRect rect{};
        if (ToolClassFor(inst, input) == QN_CLASS_NEWIMAGE) {
            // The result of a tool that returns a new image: size -17, resolution -18,
            // kind and palette of the input.
            const ToolParamDescriptor* size = FindParam(inst, QN_PARAM_RESULTSIZE);
            const ToolParamDescriptor* dpi = FindParam(inst, QN_PARAM_RESULTDPI);
            // Width and height are read from the block as two ints, so the parameter must be a
            // point that the block really holds.
            if (!input || !size || size->type != QN_PT_POINT || (size->flags & QN_ACCESS_TOOLGET)) {
                Fail(QN_ERR_NOIMAGE, "QNInitInsertProcessedRow (" + inst->tool->name + "): no input or result size");
                return nullptr;
            }
            const int* wh = static_cast<const int*>(Place(inst, size));
            if (wh[0] <= 0 || wh[1] <= 0) {
                Fail(QN_ERR_NOIMAGE, "QNInitInsertProcessedRow (" + inst->tool->name + "): empty result size");
                return nullptr;
            }
            // Construction can throw; that is turned into an error and a null handle. A
            // true-colour image is made without a palette.
            try {
                out = new WA(input->m_nKind, wh[0], wh[1],
                             input->m_nKind == WA_KIND_TRUE ? static_cast<const PALETTEENTRY*>(nullptr)
                                                            : input->Palette());
            } catch (...) {
                Fail(QN_ERR_MEMORY, "QNInitInsertProcessedRow (" + inst->tool->name + "): no result image");
                return nullptr;
            }
            DWORD resolution = input->GetDPI();
            if (dpi && dpi->type < QN_PT_POINT && !(dpi->flags & QN_ACCESS_TOOLGET)) {
                DWORD asked = *static_cast<const DWORD*>(Place(inst, dpi));
                // The resolution packs two 16-bit halves and is taken only when both are set. A
                // request of 300 in each half is used; 300 in the low half and 0 in the high one
                // keeps the input's resolution.
                if ((asked & 0xFFFF) && (asked >> 16))
                    resolution = asked;
            }
            out->SetDPI(resolution);
            StoreOutputImage(inst, out);   // the place holds its own reference; ours goes with the hand-back
            rect = QNRect{0, 0, wh[0], wh[1]};
        } else {
            out = OutputImage(inst);
            if (!out) {
                Fail(QN_ERR_NOIMAGE, "QNInitInsertProcessedRow (" + inst->tool->name + "): no output image");
                return nullptr;
            }
            QNFRG fragment = nullptr;
            // OutFragment has already recorded its error, and no reference to the image is held
            // yet, so a plain return is enough.
            if (OutFragment(inst, &fragment))
                return nullptr;
            // Clipping is required here: the column start and width later go to InsertPixels with
            // no further check against the image.
            RectOf(fragment, out, &rect, 1);
            DeleteFrg(fragment);
            // OutputImage lends its pointer, while FreeRows will release one reference, so one is
            // added to match.
            AddRefImage(out);
        }
        Rows* rows = new (std::nothrow) Rows(inst, out, rect);
        if (!rows) {
            // Until a Rows record exists, nobody else would release this reference.
            ReleaseImage(out);
            Fail(QN_ERR_MEMORY, "QNInitInsertProcessedRow: out of memory");
            return nullptr;
        }
        if (out->m_nKind != WA_KIND_TRUE) {
            // A palette has two entries at 1 bit, 16 at 4 bits and 256 at 8. The nearest-colour
            // index is rebuilt after the copy because the constructor made it with no entries.
            int count = std::min(1 << out->m_nBitsPerPixel, 256);
            out->GetPaletteEntries(0, count, reinterpret_cast<PALETTEENTRY*>(rows->palette));
            rows->nearest = NearestIndex(rows->palette, count);
        }
        // A run that fills a mask the interface keeps marks the places the tool writes.
        if (inst->sideMask && GetFragmentType(inst->sideMask) == FRG_MASK) {
            rows->mask = GetMaskWA(inst->sideMask);
            GetFragmentBoundRect(inst->sideMask, &rows->maskRect);
        }
        inst->rows = rows;
        // The number of pixels each handed-back row must contain, after clipping; it can be 0.
        if (width)
            *width = rect.width;
        return reinterpret_cast<QNROWS>(rows);
    });
}

// The row is an image row, not an offset into the rectangle, and pixels[0] belongs to column
// rect.x. With y 10 and height 3, rows 10 to 12 are accepted. The handle must be the instance's
// current one.
int WINAPI QNInsertProcessedRow(QNHOST host, QNINST instance, int row, const DWORD* pixels, QNROWS handle)
{
    return QdapiGuard([&] {
        Instance* inst = FindInstance(instance);
        if (!inst || !KnownHandle(host) || !handle || reinterpret_cast<Rows*>(handle) != inst->rows)
            return Fail(QN_ERR_NOTREGISTERED, "QNInsertProcessedRow: unknown handle");
        if (!pixels)
            return Fail(QN_ERR_PARAMVALUE, "QNInsertProcessedRow: no pixels");
        Rows* rows = inst->rows;
        if (row < rows->rect.y || row >= rows->rect.y + rows->rect.height)
            return Fail(QN_ERR_PARAMINDEX, "QNInsertProcessedRow: row " + std::to_string(row) + " outside the output");
        // Clipping can leave rows without columns; they are accepted and nothing is written.
        if (rows->rect.width <= 0)
            return int(QN_OK);
        BYTE* bits = nullptr;
        try {
            // RowBits may throw as well as return null; both end in the same error, which stops
            // the run if the tool passes it on.
            bits = rows->image->RowBits(row);
        } catch (...) {
            bits = nullptr;
        }
        if (!bits)
            return Fail(QN_ERR_MEMORY, "QNInsertProcessedRow: row " + std::to_string(row) + " not reachable");
        const uint32_t* px = reinterpret_cast<const uint32_t*>(pixels);
        InsertPixels(bits, rows->image->m_nKind, rows->rect.x, rows->rect.width, px, rows->nearest);
        if (rows->mask)
            MarkMask(rows, row, px);
        return int(QN_OK);
    });
}

// Checks the handle and frees nothing, so a tool that skips this call loses no memory.
int WINAPI QNEndInsertProcessedRow(QNHOST host, QNINST instance, QNROWS handle)
{
    return QdapiGuard([&] {
        Instance* inst = FindInstance(instance);
        if (!inst || !KnownHandle(host) || !handle || reinterpret_cast<Rows*>(handle) != inst->rows)
            return Fail(QN_ERR_NOTREGISTERED, "QNEndInsertProcessedRow: unknown handle");
        // The rows stay known until the run ends, so QNToolExecute can still walk them.
        return int(QN_OK);
    });
}

int WINAPI QNGetOutWA(void* siteOrHost, QNINST instance, WA** out)
{
    return QdapiGuard([&] {
        Instance* inst = FindInstance(instance);
        if (!inst || !KnownHandle(siteOrHost))
            return Fail(QN_ERR_NOTREGISTERED, "QNGetOutWA: unknown handle");
        if (!out)
            return Fail(QN_ERR_PARAMVALUE, "QNGetOutWA: no destination");
        WA* image = OutputImage(inst);
        *out = nullptr;
        if (!image)
            return Fail(QN_ERR_NOIMAGE, "QNGetOutWA (" + inst->tool->name + "): no image");
        // The caller receives a reference of its own and must release it. If no output image is
        // set, this is the input image.
        AddRefImage(image);
        *out = image;
        return int(QN_OK);
    });
}

int WINAPI QNGetOutFrg(void* siteOrHost, QNINST instance, QNFRG* out)
{
    return QdapiGuard([&] {
        Instance* inst = FindInstance(instance);
        if (!inst || !KnownHandle(siteOrHost))
            return Fail(QN_ERR_NOTREGISTERED, "QNGetOutFrg: unknown handle");
        if (!out)
            return Fail(QN_ERR_PARAMVALUE, "QNGetOutFrg: no destination");
        // The caller deletes the fragment it gets, as QNInitInsertProcessedRow does.
        return OutFragment(inst, out);
    });
}

int WINAPI QNGetOutRect(void* siteOrHost, QNFRG fragment, WA* image, QNRect* out, int flag)
{
    return QdapiGuard([&] {
        if (!KnownHandle(siteOrHost))
            return Fail(QN_ERR_NOTREGISTERED, "QNGetOutRect: unknown handle");
        if (!out)
            return Fail(QN_ERR_PARAMVALUE, "QNGetOutRect: no destination");
        if (!image)
            return Fail(QN_ERR_NOIMAGE, "QNGetOutRect: no image");
        // A null fragment is allowed and gives the whole image, because FrgBounds answers false
        // for it.
        return RectOf(fragment, image, out, flag);
    });
}

}  // extern "C"

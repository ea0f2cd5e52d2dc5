// The tool runners: one frame per kind of run over the tool interface, the parameter list
// of a request and the image conversions.
#include "toolrun.h"

#include <string.h>

#include "site.h"
#include "site_texts.h"
#include "toolparams.h"
#include "win/fragment.h"
#include "win/guard.h"
#include "win/image_ref.h"

namespace {

// The status most recently passed to Store, shared by all runs. Paths that return without Store,
// such as the argument checks of RunToolInEllipse, leave the status of an earlier run here.
int g_lastStatus;

// Hands the status back so that a return statement can record it and pass it on in one step.
int Store(int status)
{
    g_lastStatus = status;
    return status;
}

// The interface takes the address of a value, not the value itself. The cast only fits its
// non-const parameter type.
int Set(SitePrivateData* site, QNINST tool, int id, const void* value)
{
    return QNSetParameter(site, tool, id, 0, const_cast<void*>(value));
}
int SetInt(SitePrivateData* site, QNINST tool, int id, int value) { return Set(site, tool, id, &value); }
// Passes the address of the local pointer. A null image therefore arrives as a valid address
// holding null, which is how DetachFrozen empties the output slot.
int SetImage(SitePrivateData* site, QNINST tool, int id, WA* image) { return Set(site, tool, id, &image); }
int SetFrg(SitePrivateData* site, QNINST tool, int id, QNFRG fragment) { return Set(site, tool, id, &fragment); }

// Releases what the interface still holds for the caller without touching its error.
void DetachFrozen(SitePrivateData* site, QNINST tool, bool mask)
{
    QNFreezeError(site);
    SetImage(site, tool, QN_PARAM_OUTIMAGE, nullptr);
    if (mask)
        SetFrg(site, tool, QN_PARAM_MASK, nullptr);
    QNUnfreezeError(site);
}

// Deleting the tool inside the freeze keeps the error of a failed run readable afterwards.
void DeleteToolFrozen(SitePrivateData* site, QNINST tool)
{
    QNFreezeError(site);
    QNDeleteTool(site, tool);
    QNUnfreezeError(site);
}

// Read from the host at each run, which lets RunToolInEllipse change the degree for a single run.
// Without a host it is 0.
int EdgeDegree()
{
    CSiteHost* host = ToolSiteHost();
    return host ? host->EdgeHidingDegree() : 0;
}

// The values of the parameter text, converted by the format, as parameters 0, 1, ...
int SetParameterList(SitePrivateData* site, QNINST tool, const char* text, const char* format)
{
    char value[kToolValueSize], conversion[kToolValueSize];
    char converted[kToolConvertedSize];
    for (int i = 0;; ++i) {
        // Both text pointers are moved on by the call, so each round reads the next value with its
        // conversion, and i is the parameter's number.
        ToolParamStep step = NextToolParameter(&text, &format, value, conversion);
        if (step == TOOLPARAM_END)
            return Store(TOOLRUN_OK);
        if (step == TOOLPARAM_TOO_LONG)
            return Store(TOOLRUN_VALUE_TOO_LONG);
        // Clears what the previous value left, so a shorter value is not followed by old bytes.
        memset(converted, 0, sizeof converted);
        // A value that cannot be converted ends the list without an error: the parameters before
        // it stay set, later ones are not touched, and the run goes on.
        if (!ConvertToolParameter(value, conversion, converted))
            return Store(TOOLRUN_OK);
        if (int r = QNSetParameter(site, tool, i, 0, converted))
            return Store(r);
    }
}

// −7, −4, −6, −9, −13, −14.
int SetCommon(SitePrivateData* site, QNINST tool, WA* image, QNFRG fragment, int style)
{
    // Style 0 gives mode 1, any other style mode 2. Each later step runs only while r is 0, so the
    // first failing call decides the returned status.
    int r = SetInt(site, tool, QN_PARAM_MODE, style == 0 ? 1 : 2);
    if (!r)
        r = SetImage(site, tool, QN_PARAM_INIMAGE, image);
    if (!r)
        r = SetFrg(site, tool, QN_PARAM_FRAGMENT, fragment);
    if (!r)
        r = SetInt(site, tool, QN_PARAM_QUIET, 0);
    if (!r)
        r = SetInt(site, tool, QN_PARAM_EDGE, EdgeDegree());
    if (!r)
        r = SetInt(site, tool, QN_PARAM_RESERVED14, 0);
    return Store(r);
}

// Writes straight into the image: no output is fetched, and a failed execution may leave it partly
// changed, so a caller who needs the old pixels must pass a copy.
int RunInPlace(SitePrivateData* site, QNINST tool, WA* image, const char* text, const char* format, QNFRG fragment)
{
    int r = SetCommon(site, tool, image, fragment, 0);
    if (!r)
        r = Store(SetFrg(site, tool, QN_PARAM_MASK, nullptr));
    if (!r)
        r = SetParameterList(site, tool, text, format);
    if (!r)
        r = Store(QNToolExecute(site, tool, 1, 2));
    return r;
}

// Palettes are not compared, so two paletted images with different colours still count as the same
// shape.
bool SameShape(const WA* a, const WA* b)
{
    return a->m_nKind == b->m_nKind && a->m_nWidth == b->m_nWidth && a->m_nHeight == b->m_nHeight;
}

// Steps 1 and 2 of a run that returns an image: −4, −9, −1 = none, the list, execute.
int ExecuteReturning(SitePrivateData* site, QNINST tool, WA* image, const char* text, const char* format)
{
    int r = SetImage(site, tool, QN_PARAM_INIMAGE, image);
    if (!r)
        r = SetInt(site, tool, QN_PARAM_QUIET, 0);
    if (!r)
        r = SetImage(site, tool, QN_PARAM_OUTIMAGE, nullptr);
    Store(r);
    if (!r)
        r = SetParameterList(site, tool, text, format);
    if (!r) {
        r = Store(QNToolExecute(site, tool, 0, 2));
        // A failed execution may already have stored an output image, so the slot is emptied here.
        // After success it must stay filled, because the callers fetch the result from it.
        if (r)
            DetachFrozen(site, tool, false);
    }
    return r;
}

// For tools that return an image although the caller wants its own image changed: the result is
// fetched and its pixels are copied over the input.
int RunCopyBack(SitePrivateData* site, QNINST tool, WA* image, const char* text, const char* format)
{
    int r = ExecuteReturning(site, tool, image, text, format);
    if (r)
        return r;
    WA* result = nullptr;
    if (QNGetParameter(site, tool, QN_PARAM_OUTIMAGE, 0, &result) != 0 || !result)
        return Store(TOOLRUN_OK);   // nothing returned: nothing changes
    r = TOOLRUN_OK;
    // A tool may return the input itself. Then there is nothing to copy, but the fetched reference
    // is still released below.
    if (result != image) {
        // A result of another kind or size would be cut or converted into the image.
        if (SameShape(result, image))
            WA::Copy(image, POINT{0, 0}, result, POINT{0, 0}, image->m_nWidth, image->m_nHeight, 0);
        else
            r = TOOLRUN_WRONG_CLASS;
    }
    result->Release();
    DetachFrozen(site, tool, false);
    return Store(r);
}

// Unlike RunCopyBack, a run that returns no image is a failure here. The output pointer is written
// only on success, and the caller then owns the reference.
int RunNewImage(SitePrivateData* site, QNINST tool, WA* image, WA** out, const char* text, const char* format)
{
    int r = ExecuteReturning(site, tool, image, text, format);
    if (r)
        return r;
    WA* result = nullptr;
    if (QNGetParameter(site, tool, QN_PARAM_OUTIMAGE, 0, &result) != 0 || !result)
        return Store(TOOLRUN_WRONG_CLASS);
    *out = result;
    DetachFrozen(site, tool, false);
    return Store(TOOLRUN_OK);
}

// A blank image of the input's kind and palette.
WA* NewBlankImageLike(int width, int height, const WA* like)
{
    return win::Guard<WA*>(nullptr, [&] {
        if (like->m_nKind == WA_KIND_TRUE)
            return new WA(WA_KIND_TRUE, width, height, static_cast<const PALETTEENTRY*>(nullptr));
        // Starts as zeros, so entries that the source does not fill have a defined value.
        PALETTEENTRY palette[256] = {};
        like->GetPaletteEntries(0, 256, palette);
        return new WA(like->m_nKind, width, height, palette);
    });
}

// What a fragment-producing run obtains; released on every path.
struct FragmentRun {
    win::ImageRef result;
    win::Fragment mask;
    win::Fragment toolFragment;
    win::Fragment placement;
    win::ImageRef maskImage;
};

// A parameter the tool hands out as a new handle, taken over by a holder.
template <class Holder, class H>
void GetOwned(SitePrivateData* site, QNINST tool, int id, Holder* holder)
{
    // The status is not checked. The handle starts as null, so callers test the holder instead. H
    // cannot be deduced from the arguments, so calls name both types.
    H handle = nullptr;
    QNGetParameter(site, tool, id, 0, &handle);
    holder->reset(handle);
}

// Runs the tool into a separate blank image and then lets InsertFragmentByTool put the outcome
// into the picture. The tool's output fragment gives the size of the blank and its mask; after the
// run, result, mask and fragment are fetched, a placement rectangle is worked out, and the insert
// tool writes to the image. Until that last step the image serves only as input.
int RunFragment(SitePrivateData* site, QNINST tool, WA* image, const char* text, const char* format, QNFRG fragment)
{
    // Only its being nonzero matters here: it makes SetCommon choose mode 2.
    int style = QN_CAPS_STYLE_MASK;
    int r = SetCommon(site, tool, image, fragment, style);
    int origin[2] = {0, 0};
    if (!r)
        r = Set(site, tool, QN_PARAM_ORIGIN, origin);
    // Replaces the degree SetCommon has just set. The later insert run sets the host's degree
    // again, so edge hiding is requested for the insertion and not for this run.
    if (!r)
        r = SetInt(site, tool, QN_PARAM_EDGE, 0);
    if (!r)
        r = SetInt(site, tool, QN_PARAM_RESERVED14, 0);
    if (Store(r))
        return r;

    QNFRG out = nullptr;
    if (QNGetOutFrg(site, tool, &out) != 0 || !out)
        return Store(TOOLRUN_NO_TOOL);
    QNRect bound{0, 0, 0, 0};
    GetFragmentBoundRect(out, &bound);
    DeleteFragment(out);
    // A positive offset widens the result: x 10 and width 100 give 110 columns with the content
    // starting at column 10. With x -5 the width stays 100 and the content starts at 0.
    int width = bound.x > 0 ? bound.width + bound.x : bound.width;
    int height = bound.y > 0 ? bound.height + bound.y : bound.height;
    // Where the tool's rows lie inside that result: behind the offset that widened it.
    const int contentX = bound.x > 0 ? bound.x : 0, contentY = bound.y > 0 ? bound.y : 0;

    WA* input = nullptr;
    if (QNGetParameter(site, tool, QN_PARAM_INIMAGE, 0, &input) != 0 || !input)
        return Store(TOOLRUN_NO_MEMORY);
    WA* blank = NewBlankImageLike(width, height, input);
    input->Release();
    if (!blank)
        return Store(TOOLRUN_NO_MEMORY);
    QNRect whole{0, 0, width, height};
    QNFRG emptyMask = CreateEmptyMask(&whole);
    if (!emptyMask) {
        blank->Release();
        return Store(TOOLRUN_NO_MEMORY);
    }
    r = SetFrg(site, tool, QN_PARAM_MASK, emptyMask);
    // This function gives up its handle whether or not the call worked. After the run the mask is
    // fetched back from the tool.
    DeleteFragment(emptyMask);
    if (!r)
        r = SetImage(site, tool, QN_PARAM_OUTIMAGE, blank);
    // The local reference ends here too; the finished image comes back through the output
    // parameter.
    blank->Release();
    if (Store(r))
        return r;

    r = SetParameterList(site, tool, text, format);
    if (!r)
        r = Store(QNToolExecute(site, tool, 1, 2));
    FragmentRun run;
    if (!r) {
        // Both outputs must be fetched before DetachFrozen empties their slots.
        GetOwned<win::ImageRef, WA*>(site, tool, QN_PARAM_OUTIMAGE, &run.result);
        GetOwned<win::Fragment, QNFRG>(site, tool, QN_PARAM_MASK, &run.mask);
    }
    // Runs after a failed execution as well, since both slots were filled above.
    DetachFrozen(site, tool, true);
    if (r)
        return r;
    QNFRG toolFragment = nullptr;
    const int got = QNGetParameter(site, tool, QN_PARAM_FRAGMENT, 0, &toolFragment);
    // The holder takes the handle before the status is tested, so the return below frees it too.
    run.toolFragment.reset(toolFragment);
    if (got != 0 || !run.toolFragment || !run.result)
        return Store(TOOLRUN_WRONG_CLASS);

    // The reference is the whole image, unless the caller gave a fragment and the tool's own one
    // is not inverted; then it is the bounds of the caller's fragment.
    QNRect ref{0, 0, image->m_nWidth, image->m_nHeight};
    if (!IsFrgInverted(run.toolFragment.get()) && fragment)
        GetFragmentBoundRect(fragment, &ref);
    int x, y;
    // Zeroed so that a tool giving only two numbers has 0 for the second pair, and its first pair
    // is used as it is.
    int points[kToolConvertedSize / sizeof(int)] = {};
    if (QNGetParamDimension(site, tool, QN_PARAM_PLACEMENT) < 2 ||
        QNGetParameter(site, tool, QN_PARAM_PLACEMENT, 0, points) != 0) {
        // The rows the tool wrote are centred on the reference rectangle, not the whole
        // result: a result widened by the fragment's offset would otherwise land half that
        // offset away from the selection it was made for.
        x = ref.x + ref.width / 2 - (width - contentX) / 2 - contentX;
        y = ref.y + ref.height / 2 - (height - contentY) / 2 - contentY;
    } else {
        // The second pair is subtracted from the first: 120 and 20 put the left edge at 100.
        x = points[0] - points[2];
        y = points[1] - points[3];
    }
    QNRect place{x, y, width, height};
    run.placement.reset(CreateRectFrg(&place, FALSE));
    if (!run.placement)
        return Store(TOOLRUN_NO_MEMORY);
    // Without a mask the insert tool receives a null mask image.
    run.maskImage.reset(run.mask ? GetMaskWA(run.mask.get()) : nullptr);
    return Store(InsertFragmentByTool(site, image, run.placement.get(), run.result.get(), run.maskImage.get()));
}

// By the tool's class and style for the image: in place, fragment, copy back or 114.
int RunByClass(SitePrivateData* site, QNINST tool, WA* image, const char* text, const char* format, QNFRG fragment)
{
    // The class picks the runner. For in-place tools the style decides further: 0 writes directly
    // into the image, any other value goes through a separate result and the insert tool.
    int cls = GetToolImageClass(site, tool, image);
    if (cls == QN_CLASS_INPLACE)
        return GetToolImageStyle(site, tool, image) == 0 ? RunInPlace(site, tool, image, text, format, fragment)
                                                           : RunFragment(site, tool, image, text, format, fragment);
    if (cls == QN_CLASS_NEWIMAGE)
        return RunCopyBack(site, tool, image, text, format);
    return Store(TOOLRUN_WRONG_CLASS);
}

// The wait cursor while a run lasts.
class WaitCursor {
public:
    // SetCursor returns the cursor it replaces, which the destructor puts back on every return
    // path of the runner.
    WaitCursor() : previous_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(previous_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
private:
    HCURSOR previous_;
};

}  // namespace

int LastToolStatus() { return g_lastStatus; }

int ToolFormatIndex(const WA* image)
{
    // No image, or a kind not listed, counts as true colour.
    switch (image ? image->m_nKind : WA_KIND_TRUE) {
    case WA_KIND_BW: return QN_FORMAT_BW;
    case WA_KIND_PAL4: return QN_FORMAT_PAL4;
    case WA_KIND_PAL8: return QN_FORMAT_PAL8;
    case WA_KIND_GRAY: return QN_FORMAT_GRAY;
    default: return QN_FORMAT_TRUE;
    }
}

int GetToolImageClass(SitePrivateData* site, QNINST tool, const WA* image)
{
    // A class from 3 to 5 in the flags of the black-and-white format holds for every image kind.
    // Otherwise the flags of the image's own format decide.
    int first = int(QNGetCapsFlags(site, tool, QN_FORMAT_BW) & QN_CAPS_CLASS_MASK);
    if (first >= 3 && first <= 5)
        return first;
    return int(QNGetCapsFlags(site, tool, ToolFormatIndex(image)) & QN_CAPS_CLASS_MASK);
}

int GetToolImageStyle(SitePrivateData* site, QNINST tool, const WA* image)
{
    // Always read for the image's own format, without the black-and-white rule used for the class.
    return int(QNGetCapsFlags(site, tool, ToolFormatIndex(image)) & QN_CAPS_STYLE_MASK);
}

BOOL RunToolOnImage(SitePrivateData* site, const char* name, WA* image, const char* text, const char* format,
                    QNFRG fragment)
{
    WaitCursor wait;
    QNINST tool = QNCreateTool(site, name);
    if (!tool) {
        Store(TOOLRUN_NO_TOOL);
        return FALSE;
    }
    // A null image is recorded as a memory failure, and the tool is still deleted below.
    int r = image ? RunByClass(site, tool, image, text, format, fragment) : Store(TOOLRUN_NO_MEMORY);
    DeleteToolFrozen(site, tool);
    return r == TOOLRUN_OK;
}

// Accepts only tools of the new-image class. On failure the caller's result pointer is not
// written, so it should be set to null beforehand.
BOOL RunToolForNewImage(SitePrivateData* site, const char* name, WA* image, WA** result, const char* text,
                        const char* format)
{
    WaitCursor wait;
    QNINST tool = QNCreateTool(site, name);
    if (!tool) {
        Store(TOOLRUN_NO_TOOL);
        return FALSE;
    }
    int r;
    if (!image || !result)
        r = Store(TOOLRUN_NO_MEMORY);
    else if (GetToolImageClass(site, tool, image) != QN_CLASS_NEWIMAGE)
        r = Store(TOOLRUN_WRONG_CLASS);
    else
        r = RunNewImage(site, tool, image, result, text, format);
    DeleteToolFrozen(site, tool);
    return r == TOOLRUN_OK;
}

// The tool belongs to the caller and is neither created nor deleted here, so one instance can
// serve many dabs. The ellipse fills the dab's rectangle and limits the run as its fragment.
BOOL RunToolInEllipse(QNINST tool, WA* image, const char* text, const char* format, const RECT* dab, int edgeDegree)
{
    SitePrivateData* site = ToolSite();
    CSiteHost* host = ToolSiteHost();
    QNRect rect;
    if (!site || !image || !dab || !RectToQNRect(&rect, dab))
        return FALSE;
    QNFRG ellipse = CreateEllipticFrg(&rect, FALSE);
    if (!ellipse)
        return FALSE;
    // Saved before the run because the degree reaches the tool through the host: SetCommon asks
    // for it while RunByClass is working. Both settings are put back after success and failure
    // alike.
    int savedDegree = host ? host->EdgeHidingDegree() : 0;
    BOOL savedProgress = host ? host->ProgressEnabled() : FALSE;
    if (host) {
        host->SetEdgeHidingDegree(edgeDegree);
        host->SetProgressEnabled(FALSE);
    }
    int r = RunByClass(site, tool, image, text, format, ellipse);
    if (host) {
        host->SetProgressEnabled(savedProgress);
        host->SetEdgeHidingDegree(savedDegree);
    }
    DeleteFragment(ellipse);
    return r == TOOLRUN_OK;
}

// Draws a fragment image into the picture at the placement, through the registered insert tool.
// RunFragment ends here. Parameter 0 is the fragment image and parameter 1 its mask image, which
// may be null.
int InsertFragmentByTool(SitePrivateData* site, WA* image, QNFRG placement, WA* fragmentImage, WA* maskImage)
{
    static const char kInsert[] = "#Insert_Tool";
    // Checked before creation, so an unregistered insert tool gets its own status and error text.
    if (QNGetRegToolIDNumber(site, kInsert) == 0) {
        QNSetErrorString(site, 0, "Insert fragment");
        return Store(TOOLRUN_NO_INSERT_TOOL);
    }
    QNINST tool = QNCreateTool(site, kInsert);
    if (!tool)
        return Store(TOOLRUN_NO_TOOL);
    int r = SetCommon(site, tool, image, placement, GetToolImageStyle(site, tool, image));
    if (!r)
        r = SetImage(site, tool, 0, fragmentImage);
    if (!r)
        r = SetImage(site, tool, 1, maskImage);
    if (!r)
        r = QNToolExecute(site, tool, 1, 2);
    DeleteToolFrozen(site, tool);
    return Store(r);
}

// The caller gets either a new image with its own reference or the source without an added one. It
// must therefore compare the two pointers before releasing the output.
void ConvertImageByTool(WA* source, WA** out, const char* name)
{
    SitePrivateData* site = ToolSite();
    if (!out)
        return;
    QNINST tool = nullptr;
    // The conditions are tested from left to right, so the tool is created only with a site and a
    // registered name.
    if (!site || QNGetRegToolIDNumber(site, name) == 0 || !(tool = QNCreateTool(site, name))) {
        if (site)
            QNSetErrorString(site, 0, "Convert DLL");
        CSiteHost* host = ToolSiteHost();
        SiteWarning(host ? host->MainWindow() : nullptr, IDS_CONVERT_FAILED);
        *out = source;
        return;
    }
    if (source) {
        SetImage(site, tool, QN_PARAM_INIMAGE, source);
        // The status is not used: whether an output image can be fetched decides between result
        // and source.
        QNToolExecute(site, tool, 0, 2);
        WA* result = nullptr;
        QNGetParameter(site, tool, QN_PARAM_OUTIMAGE, 0, &result);
        if (result == source)
            result->Release();   // the source itself: no new reference for the caller
        *out = result ? result : source;
        // Comes after the fetch, which has already given the caller its reference to the result.
        DetachFrozen(site, tool, false);
    }
    DeleteToolFrozen(site, tool);
}

// These five differ only in the registered tool name, so the ownership rule of ConvertImageByTool
// holds for each of them.
void ConvertImageTo24(WA* source, WA** out) { ConvertImageByTool(source, out, "Convert_To_24"); }
void ConvertImageTo8g(WA* source, WA** out) { ConvertImageByTool(source, out, "Convert_To_8g"); }
void ConvertImageTo8p(WA* source, WA** out) { ConvertImageByTool(source, out, "Convert_To_8p"); }
void ConvertImageTo1(WA* source, WA** out) { ConvertImageByTool(source, out, "Convert_To_1"); }
void ConvertImageTo4p(WA* source, WA** out) { ConvertImageByTool(source, out, "Convert_To_4p"); }

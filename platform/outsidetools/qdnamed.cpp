// Qdnamed.dll: the tool library of the named tools the paint program runs through the tool
// interface and no library of the suite provides: the five colour-depth conversions,
// ImageRotate, the neighbourhood filters of the Effects menu and the three fill tools.
// Conversions and rotation return a new image (-1); filters and fills work in place and
// hand their rows back inside the run's rectangle.
#include "convert.h"
#include "fills.h"
#include "imageio.h"
#include "neighbourhood.h"
#include "rotate.h"
#include "tools.h"

#include <qdapi.h>

#include "win/guard.h"
#include "win/image_ref.h"

#include <stddef.h>

#include <new>
#include <vector>

using namespace qdnamed;

namespace {

// Serves all the tools from one set of entries, telling them apart by the tool number that Init
// stores in the instance's NamedBlock. Parameters reach the block through the descriptors' field
// offsets. NamedProcessBegin finishes a conversion or rotation at once; for filters and fills it
// sets up the run state, NamedPreprocessRow then computes and hands back one row per call, and
// NamedProcessEnd frees the state. The order Init, begin, rows, end therefore matters, and a row
// call without open rows is refused.
struct NamedBlock {
    WA* input;          // -4
    WA* output;         // -1
    QNFRG selection;    // -6
    int quiet;          // -9
    int32_t p[5];       // the tool's own parameters 0..4
    int tool;           // set by the tool's Init
    // Run state (between ProcessBegin and ProcessEnd).
    QNROWS rows;
    int rowWidth;
    QNRect out;
    int outKind;
    Plane* source;
    std::vector<DWORD>* pixels;
    // Three bytes per pixel: channel bytes for filters, Colour values for fills.
    std::vector<uint8_t>* scratch;
    QNFRG shape;        // the run's fragment: places outside it are left as they are
};

#define P(id, type, flags, field) \
    { id, 0, type, 1, flags, int32_t(offsetof(NamedBlock, field)) }
// The id doubles as the index into p, so parameter 2 lies 8 bytes after the start of p.
#define OWN(id, type) \
    { id, 0, type, 1, 2, int32_t(offsetof(NamedBlock, p) + 4 * (id)) }

const ToolParamDescriptor kInput = P(QN_PARAM_INIMAGE, QN_PT_IMAGE, 2, input);
const ToolParamDescriptor kOutput = P(QN_PARAM_OUTIMAGE, QN_PT_IMAGE, 0, output);
const ToolParamDescriptor kSelection = P(QN_PARAM_FRAGMENT, QN_PT_FRAGMENT, 26, selection);
const ToolParamDescriptor kQuiet = P(QN_PARAM_QUIET, QN_PT_INT, 0, quiet);
const ToolParamDescriptor kInt0 = OWN(0, QN_PT_INT), kInt1 = OWN(1, QN_PT_INT), kInt2 = OWN(2, QN_PT_INT),
                          kInt3 = OWN(3, QN_PT_INT), kInt4 = OWN(4, QN_PT_INT);
const ToolParamDescriptor kColour1 = OWN(1, QN_PT_VALUE), kColour2 = OWN(2, QN_PT_VALUE);

const ToolParamDescriptor* const kConvertParams[] = {&kInput, &kOutput, &kQuiet, nullptr};
const ToolParamDescriptor* const kRotateParams[] = {&kInput, &kOutput, &kQuiet, &kInt0, &kColour1, nullptr};
const ToolParamDescriptor* const kFilterParams[] = {&kInput, &kSelection, &kQuiet, &kInt0, &kInt1, &kInt2, &kInt3, nullptr};
// ColorFill: mode, colour, depth, size, size; RainbowFill: direction, 180 - span, 0;
// GradientFill: direction, colour, colour, 0.
const ToolParamDescriptor* const kColorFillParams[] = {&kInput, &kSelection, &kQuiet, &kInt0, &kColour1,
                                                       &kInt2, &kInt3, &kInt4, nullptr};
const ToolParamDescriptor* const kRainbowParams[] = {&kInput, &kSelection, &kQuiet, &kInt0, &kInt1, &kInt2, nullptr};
const ToolParamDescriptor* const kGradientParams[] = {&kInput, &kSelection, &kQuiet, &kInt0, &kColour1,
                                                      &kColour2, &kInt3, nullptr};
const ToolUIDescriptor* const kNoPanes[] = {nullptr};

const DWORD kZeros[6] = {0, 0, 0, 0, 0, 0};
const DWORD kNewImage[6] = {1, 1, 1, 1, 1, 0};

constexpr DWORD kSize = sizeof(NamedBlock);
static_assert(sizeof(NamedBlock) < 0x10000, "the instance block size is a 16-bit field");

// Tool i: texts from 100 + 10 i, entry names from 1000 + 10 i.
#define TOOL(i, kinds, caps, params) \
    { 0x300, 100 + 10 * (i), 10000, 1000 + 10 * (i), QN_SIZE_AND_KINDS(kSize, kinds), kZeros, kZeros, caps, params, kNoPanes }

// Text and entry numbers come from the tool number, not from the place in the table: tool 3 gets
// 130 and 1030. The table must still have kToolCount entries, since a missing one would be
// zero-filled and registered all the same.
const ToolDescriptor kTools[kToolCount] = {
    TOOL(kConvertTo24, 0x1F, kNewImage, kConvertParams),  TOOL(kConvertTo8g, 0x1F, kNewImage, kConvertParams),
    TOOL(kConvertTo8p, 0x1F, kNewImage, kConvertParams),  TOOL(kConvertTo1, 0x1F, kNewImage, kConvertParams),
    TOOL(kConvertTo4p, 0x1F, kNewImage, kConvertParams),  TOOL(kImageRotate, 0x1F, kNewImage, kRotateParams),
    TOOL(kSharpFilt, 0x18, kZeros, kFilterParams),        TOOL(kHeavySharpFilt, 0x18, kZeros, kFilterParams),
    TOOL(kSmoothSimp, 0x18, kZeros, kFilterParams),       TOOL(kOutlineFilt, 0x18, kZeros, kFilterParams),
    TOOL(kMinimumEffect, 0x18, kZeros, kFilterParams),    TOOL(kMaximumEffect, 0x18, kZeros, kFilterParams),
    TOOL(kGrahamFilt, 0x18, kZeros, kFilterParams),       TOOL(kMedianFilt, 0x18, kZeros, kFilterParams),
    TOOL(kColorFill, 0x1F, kZeros, kColorFillParams),     TOOL(kRainbowFill, 0x1F, kZeros, kRainbowParams),
    TOOL(kGradientFill, 0x1F, kZeros, kGradientParams),
};

NamedBlock* Block(QNHOST host, QNINST inst) { return static_cast<NamedBlock*>(QNGetDataAddress(host, inst)); }

// The low byte is red: 0x00204080 gives r 0x80, g 0x40, b 0x20. The top byte is ignored.
Colour ColourOf(DWORD word) { return Colour{uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16)}; }

// Ends the open rows and frees what BeginRows acquired. The pointers are cleared afterwards, so a
// second call finds nothing to do; a run's end, an instance's end, a failed begin and the next
// begin can all call it.
void FreeRun(QNHOST host, QNINST inst, NamedBlock* b)
{
    if (b->rows)
        QNEndInsertProcessedRow(host, inst, b->rows);
    b->rows = nullptr;
    delete b->source;
    b->source = nullptr;
    delete b->pixels;
    b->pixels = nullptr;
    delete b->scratch;
    b->scratch = nullptr;
#if QDNAMED_HAVE_QDFRG
    if (b->shape)
        DeleteFragment(b->shape);
#endif
    b->shape = nullptr;
}

// Hands a new image to -1 (the place keeps its own reference).
int SetOutput(QNHOST host, QNINST inst, WA* image)
{
    // Takes over the caller's reference and drops it on return, whether or not the parameter was
    // accepted.
    win::ImageRef ours(image);
    return QNDefSetParameter(host, inst, QN_PARAM_OUTIMAGE, 0, &image);
}

int Convert(QNHOST host, QNINST inst, NamedBlock* b)
{
    // Indexed by distance from kConvertTo24, so the order here must follow the tool numbers up to
    // kConvertTo4p.
    static const int kTarget[] = {WA_KIND_TRUE, WA_KIND_GRAY, WA_KIND_PAL8, WA_KIND_BW, WA_KIND_PAL4};
    int target = kTarget[b->tool - kConvertTo24];
    if (b->input->m_nKind == target)
        return QN_OK;  // nothing to convert: no result
    Plane src = PlaneFromImage(b->input);
    Plane out = ConvertPlane(src, b->input->m_nKind, target);
    return SetOutput(host, inst, ImageFromPlane(out, target, b->input->GetDPI()));
}

int RotateImage(QNHOST host, QNINST inst, NamedBlock* b)
{
    int angle = b->p[0];
    if (angle < -36000 || angle > 36000)
        return QN_ERR_PARAMVALUE;
    const int kind = b->input->m_nKind;
    Plane src = PlaneFromImage(b->input);
    Colour paper = ColourOf(DWORD(b->p[1]));
    // In the channel order of a plane's pixels. One-channel kinds use the first byte alone, as a
    // grey level or a palette index.
    uint8_t background[3] = {paper.b, paper.g, paper.r};
    if (kind == WA_KIND_GRAY) {
        background[0] = uint8_t((paper.r + paper.g + paper.b + 1) / 3);
    } else if (kind != WA_KIND_TRUE) {
        // The nearest palette entry (1-bit images by their palette too).
        int best = 0, bestD = 1 << 30;
        // The squared distance reaches at most 3 * 255 * 255 = 195075, below the starting value,
        // so the first entry is always taken; on a tie the earlier index stays. An empty palette
        // leaves index 0.
        for (size_t i = 0; i < src.palette.size(); ++i) {
            const Colour& c = src.palette[i];
            int d = (c.r - paper.r) * (c.r - paper.r) + (c.g - paper.g) * (c.g - paper.g) + (c.b - paper.b) * (c.b - paper.b);
            if (d < bestD) {
                bestD = d;
                best = int(i);
            }
        }
        background[0] = uint8_t(best);
    }
    // Paletted pixels are indices and must not be blended: halfway between entries 2 and 10 lies
    // entry 6, which may be any colour.
    bool smooth = kind == WA_KIND_GRAY || kind == WA_KIND_TRUE;
    Plane out = Rotate(src, angle, smooth, background);
    return SetOutput(host, inst, ImageFromPlane(out, kind, b->input->GetDPI()));
}

// Call it for filters only: a tool number without a case of its own comes out as Median.
FilterOp OpOf(int tool)
{
    switch (tool) {
    case kSharpFilt: return FilterOp::Sharpen;
    case kHeavySharpFilt: return FilterOp::SharpenMore;
    case kSmoothSimp: return FilterOp::Smooth;
    case kOutlineFilt: return FilterOp::Outline;
    case kMinimumEffect: return FilterOp::Minimum;
    case kMaximumEffect: return FilterOp::Maximum;
    case kGrahamFilt: return FilterOp::CleanBackground;
    default: return FilterOp::Median;
    }
}

// Relies on the filters having consecutive numbers from kSharpFilt to kMedianFilt.
bool IsFilter(int tool) { return tool >= kSharpFilt && tool <= kMedianFilt; }

// Reads the rectangle from b->out, so it can be called only after QNGetOutRect has filled that in.
// Row builds the spec afresh for each row from the same block.
FillSpec FillOf(const NamedBlock* b)
{
    FillSpec s;
    s.mode = b->p[0];
    s.left = b->out.x;
    s.bottom = b->out.y;
    s.width = b->out.width;
    s.height = b->out.height;
    if (b->tool == kColorFill) {
        s.kind = FillKind::Colour;
        s.a = ColourOf(DWORD(b->p[1]));
        s.depth = b->p[2];
        s.size = b->p[3];
    } else if (b->tool == kRainbowFill) {
        // A given 60 leaves a span of 120, which runs through 240 degrees from red to blue; a
        // value outside 0..180 gives a span that ValidFill rejects.
        s.kind = FillKind::Rainbow;
        // The number given is how far the rainbow is held back from the whole circle: 0 runs
        // through every hue, 180 stays on red (the fill's depth 100 and 1).
        s.span = 180 - b->p[1];
    } else {
        s.kind = FillKind::Gradient;
        s.a = ColourOf(DWORD(b->p[1]));
        s.b = ColourOf(DWORD(b->p[2]));
    }
    return s;
}

// Filters and fills: the rows of the run's rectangle go back through the interface.
int BeginRows(QNHOST host, QNINST inst, NamedBlock* b)
{
    if (IsFilter(b->tool)) {
        if (b->input->m_nKind != WA_KIND_GRAY && b->input->m_nKind != WA_KIND_TRUE)
            return QN_ERR_NOIMAGE;
        // Keeps the window within FilterRow's fixed arrays and its sample count above zero.
        if (b->p[0] < 1 || b->p[0] > kMaxFilterSize || b->p[1] < 1 || b->p[1] > kMaxFilterSize)
            return QN_ERR_PARAMVALUE;
        // A copy of the picture: the rows handed back land in the image being read.
        b->source = new Plane(PlaneFromImage(b->input));
    }
    QNFRG fragment = nullptr;
    WA* out = nullptr;
    int r = QNGetOutFrg(host, inst, &fragment);
    if (r == QN_OK)
        r = QNGetOutWA(host, inst, &out);
    if (r == QN_OK)
        r = QNGetOutRect(host, fragment, out, &b->out, 1);
    win::ImageRef outRef(out);
    if (out)
        b->outKind = out->m_nKind;
    // The fragment stays for the run: its shape decides which places of the rectangle change.
    b->shape = fragment;
    // Tested only once the fragment is stored in the block, so that the FreeRun after a failed
    // begin can reach it too.
    if (r != QN_OK)
        return r;
    // Must follow QNGetOutRect, because the area is part of what is checked. A refusal here stops
    // zero sizes from becoming divisors in FillRow.
    if (!IsFilter(b->tool) && !ValidFill(FillOf(b)))
        return QN_ERR_PARAMVALUE;
    b->rows = QNInitInsertProcessedRow(host, inst, &b->rowWidth);
    if (!b->rows)
        return QN_ERR_NOIMAGE;
    b->pixels = new std::vector<DWORD>(size_t(b->rowWidth > 0 ? b->rowWidth : 1));
    b->scratch = new std::vector<uint8_t>(size_t(b->rowWidth > 0 ? b->rowWidth : 1) * 3);
    return QN_OK;
}

int Row(QNHOST host, QNINST inst, NamedBlock* b, int row)
{
    DWORD* px = b->pixels->data();
    const int n = b->rowWidth;
    if (IsFilter(b->tool)) {
        uint8_t* v = b->scratch->data();
        // Rows and columns are picture coordinates, not offsets into the rectangle; the first
        // pixel of px belongs to column b->out.x.
        FilterRow(OpOf(b->tool), *b->source, b->p[0], b->p[1], row, b->out.x, n, v);
        // The words handed back have red in the low byte, so the blue-green-red order is reversed;
        // grey goes out as 0x01000000 plus the level, so 128 becomes 0x01000080.
        if (b->source->channels == 3)
            for (int i = 0; i < n; ++i)
                px[i] = DWORD(v[3 * i + 2]) | DWORD(v[3 * i + 1]) << 8 | DWORD(v[3 * i]) << 16;
        else
            for (int i = 0; i < n; ++i)
                px[i] = 0x01000000u + v[i];
    } else {
        Colour* c = reinterpret_cast<Colour*>(b->scratch->data());
        FillRow(FillOf(b), row, b->out.x, n, c);
        // A fill on a grey image hands back the rounded average of its colour; other kinds,
        // paletted ones included, get the full colour word.
        for (int i = 0; i < n; ++i)
            px[i] = b->outKind == WA_KIND_GRAY ? 0x01000000u + DWORD((c[i].r + c[i].g + c[i].b + 1) / 3)
                                               : DWORD(c[i].r) | DWORD(c[i].g) << 8 | DWORD(c[i].b) << 16;
    }
#if QDNAMED_HAVE_QDFRG
    // A plain rectangle already fills the run's area, so the test for each pixel is skipped. For
    // other shapes 0xFFFFFFFF marks a place to leave alone; the grey and colour words built above
    // never take that value.
    if (b->shape && (GetFragmentType(b->shape) != FRG_RECT || IsFrgInverted(b->shape)))
        for (int i = 0; i < n; ++i)
            if (!PointInFragment(b->shape, POINT{b->out.x + i, row}))
                px[i] = 0xFFFFFFFFu;
#endif
    return QNInsertProcessedRow(host, inst, row, px, b->rows);
}

// An entry's result for an exception: out of memory, or no image for anything else.
constexpr win::Codes<int> kEntryCodes{QN_ERR_MEMORY, QN_ERR_NOIMAGE, QN_ERR_NOIMAGE};

// Keeps exceptions from leaving an exported entry, turning them into the codes above. The bodies
// cast their results to int because the return statements of a lambda must agree on one deduced
// type.
template <class F>
int Guard(F f)
{
    return win::Guard(kEntryCodes, f);
}

int InitTool(QNHOST host, QNINST inst, int tool)
{
    return Guard([&] {
        NamedBlock* b = Block(host, inst);
        if (!b)
            return int(QN_ERR_NOTREGISTERED);
        b->tool = tool;
        return int(QN_OK);
    });
}

}  // namespace

extern "C" {

// Registers the tools in table order and stops at the first nonzero result, which it returns.
int WINAPI ToolEntryPoint(QNHOST host)
{
    return Guard([&] {
        for (const ToolDescriptor& d : kTools)
            if (int r = QNRegisterTool(host, &d))
                return r;
        return int(QN_OK);
    });
}

// Only Init differs between tools: it records the number on which the shared entries branch.
#define INIT_ENTRY(fn, tool) \
    int WINAPI fn(QNHOST host, QNINST inst) { return InitTool(host, inst, tool); }
INIT_ENTRY(Convert_To_24_Init, kConvertTo24)
INIT_ENTRY(Convert_To_8g_Init, kConvertTo8g)
INIT_ENTRY(Convert_To_8p_Init, kConvertTo8p)
INIT_ENTRY(Convert_To_1_Init, kConvertTo1)
INIT_ENTRY(Convert_To_4p_Init, kConvertTo4p)
INIT_ENTRY(ImageRotate_Init, kImageRotate)
INIT_ENTRY(sharp_filt_Init, kSharpFilt)
INIT_ENTRY(heavysharp_filt_Init, kHeavySharpFilt)
INIT_ENTRY(smooth_simp_Init, kSmoothSimp)
INIT_ENTRY(outline_filt_Init, kOutlineFilt)
INIT_ENTRY(minimum_effect_Init, kMinimumEffect)
INIT_ENTRY(maximum_effect_Init, kMaximumEffect)
INIT_ENTRY(graham_filt_Init, kGrahamFilt)
INIT_ENTRY(median_filt_Init, kMedianFilt)
INIT_ENTRY(ColorFill_Init, kColorFill)
INIT_ENTRY(RainbowFill_Init, kRainbowFill)
INIT_ENTRY(GradientFill_Init, kGradientFill)

// The end of a run and the end of the instance free the same: the run state.
int WINAPI NamedTerminate(QNHOST host, QNINST inst)
{
    return Guard([&] {
        NamedBlock* b = Block(host, inst);
        if (!b)
            return int(QN_ERR_NOTREGISTERED);
        FreeRun(host, inst, b);
        return int(QN_OK);
    });
}

int WINAPI NamedSetParameter(QNHOST host, QNINST inst, int id, int index, void* value)
{
    return Guard([&] { return QNDefSetParameter(host, inst, id, index, value); });
}

int WINAPI NamedProcessBegin(QNHOST host, QNINST inst)
{
    NamedBlock* b = Block(host, inst);
    if (!b)
        return QN_ERR_NOTREGISTERED;
    // Clears a run that was never ended; otherwise BeginRows would overwrite its pointers and leak
    // what they own.
    Guard([&] {
        FreeRun(host, inst, b);
        return int(QN_OK);
    });
    if (!b->input)
        return QN_ERR_NOIMAGE;
    int r = Guard([&] {
        // Depends on the conversions having the lowest tool numbers.
        if (b->tool <= kConvertTo4p)
            return Convert(host, inst, b);
        if (b->tool == kImageRotate)
            return RotateImage(host, inst, b);
        return BeginRows(host, inst, b);
    });
    // Frees whatever a failed begin had acquired. The cleanup's own result is dropped so that the
    // caller gets the first error.
    if (r != QN_OK)
        Guard([&] {
            FreeRun(host, inst, b);
            return int(QN_OK);
        });
    return r;
}

int WINAPI NamedPreprocessRow(QNHOST host, QNINST inst, int row)
{
    NamedBlock* b = Block(host, inst);
    // The rows handle is null after an end and after a conversion or rotation, so rows are
    // accepted only in an open run.
    if (!b || !b->rows)
        return QN_ERR_NOTREGISTERED;
    return Guard([&] { return Row(host, inst, b, row); });
}

int WINAPI NamedProcessEnd(QNHOST host, QNINST inst) { return NamedTerminate(host, inst); }

int WINAPI NamedHelp(QNHOST, int, QNINST) { return QN_OK; }

}  // extern "C"

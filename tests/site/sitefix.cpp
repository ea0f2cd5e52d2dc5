// A tool library for the site tests: one tool per class and output style (in place,
// fragment-producing centred and with placement points, image-returning, classes 3 to 5)
// and a stand-in insert tool, each registered from a static record as the suite's tool
// libraries do.
#include "sitefix.h"
#include "win/guard.h"
#include "win/image_ref.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Provides small image tools whose results are easy to predict: they paint one flat colour, or
// stamp an image through a mask. ToolEntryPoint registers the descriptors, whose parameter lists
// tie ids to offsets in a SiteFixBlock, the per-instance memory that Block fetches. In a row run
// SfProcessBegin opens the row handle and buffer, SfPreprocessRow hands over filled rows, and
// SfProcessEnd or SfTerminate gives both back through FreeRun. SfImageBegin and SfInsertBegin do
// their whole work in one call.
SiteFixBlock* Block(QNHOST host, QNINST inst)
{
    return static_cast<SiteFixBlock*>(QNGetDataAddress(host, inst));
}

// Records the field's byte offset in SiteFixBlock instead of an address, so one static descriptor
// serves every instance. The field has to be a member of that block.
#define P(id, type, flags, field) \
    { id, 0, type, 1, flags, int32_t(offsetof(SiteFixBlock, field)) }

const ToolParamDescriptor kInput = P(QN_PARAM_INIMAGE, QN_PT_IMAGE, 2, input);
const ToolParamDescriptor kOutput = P(QN_PARAM_OUTIMAGE, QN_PT_IMAGE, 0, output);
const ToolParamDescriptor kSelection = P(QN_PARAM_FRAGMENT, QN_PT_FRAGMENT, 26, selection);
const ToolParamDescriptor kQuiet = P(QN_PARAM_QUIET, QN_PT_INT, 0, quiet);
const ToolParamDescriptor kAction = P(0, QN_PT_INT, 2, action);
const ToolParamDescriptor kColour = P(1, QN_PT_VALUE, 2, colour);
// The offset 0 is also that of input, the block's first member, so a value for id 2 must be caught
// before the default setter.
const ToolParamDescriptor kText = {2, 0, QN_PT_INT, 1, 6, 0};   // kept by SfSetParameter
// Shares the selection field with kSelectionShared: the incoming and the outgoing fragment id lead
// to the same place in the block.
const ToolParamDescriptor kOutFragment = P(QN_PARAM_OUTFRAGMENT, QN_PT_FRAGMENT, 28, selection);
const ToolParamDescriptor kSelectionShared = P(QN_PARAM_FRAGMENT, QN_PT_FRAGMENT, 24, selection);
const ToolParamDescriptor kPlacement = P(QN_PARAM_PLACEMENT, QN_PT_RECT, 0, placement);
const ToolParamDescriptor kInsertImage = P(0, QN_PT_IMAGE, 2, insertImage);
const ToolParamDescriptor kInsertMask = P(1, QN_PT_IMAGE, 2, insertMask);

const ToolParamDescriptor* const kInPlaceParams[] = {&kInput, &kSelection, &kQuiet, &kAction, &kColour, &kText,
                                                     nullptr};
const ToolParamDescriptor* const kFragmentParams[] = {&kInput, &kOutFragment, &kSelectionShared, &kQuiet,
                                                      &kAction, &kColour, nullptr};
const ToolParamDescriptor* const kPlacedParams[] = {&kInput, &kOutFragment, &kSelectionShared, &kQuiet,
                                                    &kAction, &kColour, &kPlacement, nullptr};
const ToolParamDescriptor* const kImageParams[] = {&kInput, &kOutput, &kQuiet, &kAction, &kColour, nullptr};
const ToolParamDescriptor* const kClassParams[] = {&kInput, nullptr};
const ToolParamDescriptor* const kInsertParams[] = {&kInput, &kSelection, &kQuiet, &kInsertImage, &kInsertMask,
                                                    nullptr};
const ToolUIDescriptor* const kNoPanes[] = {nullptr};

const DWORD kZeros[6] = {0, 0, 0, 0, 0, 0};
const DWORD kFragmentStyle[6] = {0x10, 0x10, 0x10, 0x10, 0x10, 0};
const DWORD kNewImage[6] = {1, 1, 1, 1, 1, 0};
const DWORD kClass3[6] = {3, 0, 0, 0, 0, 0};
const DWORD kClass4[6] = {4, 0, 0, 0, 0, 0};
const DWORD kClass5[6] = {5, 0, 0, 0, 0, 0};

constexpr DWORD kSize = QN_SIZE_AND_KINDS(sizeof(SiteFixBlock), 0x1F);
const ToolDescriptor kTools[] = {
    {0x300, 100, 10000, 200, kSize, kZeros, kZeros, kZeros, kInPlaceParams, kNoPanes},
    {0x210, 110, 10000, 200, kSize, kZeros, kZeros, kFragmentStyle, kFragmentParams, kNoPanes},
    {0x210, 120, 10000, 220, kSize, kZeros, kZeros, kFragmentStyle, kPlacedParams, kNoPanes},
    {0x300, 130, 10000, 230, kSize, kZeros, kZeros, kNewImage, kImageParams, kNoPanes},
    {0x300, 140, 10000, 230, kSize, kZeros, kZeros, kClass3, kClassParams, kNoPanes},
    {0x300, 150, 10000, 230, kSize, kZeros, kZeros, kClass4, kClassParams, kNoPanes},
    {0x300, 160, 10000, 230, kSize, kZeros, kZeros, kClass5, kClassParams, kNoPanes},
    // Last: the suite's own insert tool, when present, keeps the name.
    {0x300, 170, 10000, 250, kSize, kZeros, kZeros, kZeros, kInsertParams, kNoPanes},
};

// A true-colour image takes all three bytes; other kinds, and a null image, take the red byte
// below a 0x01000000 mark. Colour 0x020128 gives 0x020128 for true colour and 0x01000028 (level
// 40) for grey.
DWORD PixelOf(const WA* image, DWORD colour)
{
    return image && image->m_nKind == WA_KIND_TRUE ? (colour & 0xFFFFFF) : 0x01000000u + (colour & 0xFF);
}

// Both pointers are cleared after release, so a second call, as from SfTerminate after
// SfProcessEnd, finds nothing left to give back.
void FreeRun(QNHOST host, QNINST inst, SiteFixBlock* b)
{
    free(b->rowBuffer);
    b->rowBuffer = nullptr;
    if (b->rows)
        QNEndInsertProcessedRow(host, inst, b->rows);
    b->rows = nullptr;
}

// Fills a whole image with the colour (image rows, bottom-up).
void Fill(WA* image, DWORD colour)
{
    for (int y = 0; y < image->m_nHeight; ++y) {
        BYTE* row = image->RowBits(y);
        if (image->m_nKind == WA_KIND_TRUE) {
            for (int x = 0; x < image->m_nWidth; ++x) {
                // The colour is 0x00BBGGRR but the row stores blue first, so 0x0A00FF is written
                // as 0A 00 FF.
                row[x * 3] = BYTE(colour >> 16);
                row[x * 3 + 1] = BYTE(colour >> 8);
                row[x * 3 + 2] = BYTE(colour);
            }
        } else {
            // One byte covers the whole stored row, padding included; for a grey image it is the
            // level, taken from the red byte.
            memset(row, BYTE(colour), size_t(image->m_nBytesPerRow));
        }
    }
}

}  // namespace

extern "C" {

int WINAPI ToolEntryPoint(QNHOST host)
{
    const size_t count = sizeof kTools / sizeof kTools[0];
    // The bound i + 1 < count leaves out the last entry; the first failure among the others ends
    // the registration with its status.
    for (size_t i = 0; i + 1 < count; ++i)
        if (int r = QNRegisterTool(host, &kTools[i]))
            return r;
    // The result is dropped on purpose: a name already taken by another insert tool must not make
    // the whole library fail.
    QNRegisterTool(host, &kTools[count - 1]);
    return QN_OK;
}

int WINAPI SfInit(QNHOST host, QNINST inst)
{
    return Block(host, inst) ? QN_OK : QN_ERR_NOTREGISTERED;
}

int WINAPI SfPlacedInit(QNHOST host, QNINST inst)
{
    SiteFixBlock* b = Block(host, inst);
    if (!b)
        return QN_ERR_NOTREGISTERED;
    memcpy(b->placement, SITEFIX_PLACE, sizeof b->placement);
    return QN_OK;
}

// Covers a run that ended without SfProcessEnd; after a normal end there is nothing to release.
int WINAPI SfTerminate(QNHOST host, QNINST inst)
{
    SiteFixBlock* b = Block(host, inst);
    if (b)
        FreeRun(host, inst, b);
    return QN_OK;
}

int WINAPI SfSetParameter(QNHOST host, QNINST inst, int id, int index, void* value)
{
    SiteFixBlock* b = Block(host, inst);
    if (!b)
        return QN_ERR_NOTREGISTERED;
    if (id == 2) {
        if (!value)
            return QN_ERR_PARAMVALUE;
        // Cuts the text to 127 characters plus the terminating null, which keeps the strlen in
        // SfGetParameter inside the buffer.
        lstrcpynA(b->text, static_cast<const char*>(value), sizeof b->text);
        return QN_OK;
    }
    return QNDefSetParameter(host, inst, id, index, value);
}

int WINAPI SfGetParameter(QNHOST host, QNINST inst, int id, int, void* dest)
{
    SiteFixBlock* b = Block(host, inst);
    if (!b)
        return QN_ERR_NOTREGISTERED;
    if (id == 2) {
        // The string read back as its length, so a test can see what arrived.
        int length = int(strlen(b->text));
        return QNCopyParameter(host, dest, &length, QN_PT_INT, 0);
    }
    if (id != QN_PARAM_OUTFRAGMENT)
        return QN_ERR_PARAMID;
    // The reported area starts as the whole input, or 0 x 0 without one. A plain selection narrows
    // it to its bounding rectangle; an inverted one leaves the whole image.
    QNRect r{0, 0, b->input ? b->input->GetW() : 0, b->input ? b->input->GetH() : 0};
    if (b->selection && !IsFrgInverted(b->selection))
        GetFragmentBoundRect(b->selection, &r);
    QNFRG rect = CreateRectFrg(&r, FALSE);
    int result = rect ? QNCopyParameter(host, dest, &rect, QN_PT_FRAGMENT, 0) : int(QN_ERR_MEMORY);
    // This function made the rectangle fragment, so it deletes it whether or not the copy
    // succeeded.
    if (rect)
        DeleteFragment(rect);
    return result;
}

int WINAPI SfProcessBegin(QNHOST host, QNINST inst)
{
    SiteFixBlock* b = Block(host, inst);
    if (!b)
        return QN_ERR_NOTREGISTERED;
    // What a tool reading the switch sees during the run, for the tests to read back.
    QNWriteProfileInt(host, "SiteFix", "SeenDeformationBG",
                      QNGetProfileInt(host, "DEFORMATIONBG", "USEDEFORMATIONBG", -1));
    // Comes after the profile entry is written, so a run that is told to fail still leaves what it
    // saw.
    if (b->action == SITEFIX_FAIL)
        return SITEFIX_FAIL_STATUS;
    b->rows = QNInitInsertProcessedRow(host, inst, &b->rowWidth);
    if (!b->rows)
        return QN_ERR_NOIMAGE;
    // At least one element is asked for, because calloc may return null for a size of zero and
    // that would look like a lack of memory.
    b->rowBuffer = static_cast<DWORD*>(calloc(size_t(b->rowWidth > 0 ? b->rowWidth : 1), sizeof(DWORD)));
    if (!b->rowBuffer) {
        // The row handle is already open here and has to be given back before the error is
        // returned.
        FreeRun(host, inst, b);
        return QN_ERR_MEMORY;
    }
    return QN_OK;
}

int WINAPI SfPreprocessRow(QNHOST host, QNINST inst, int row)
{
    SiteFixBlock* b = Block(host, inst);
    // A null buffer means that SfProcessBegin has not succeeded or that the run is already over.
    if (!b || !b->rowBuffer)
        return QN_ERR_NOTREGISTERED;
    DWORD pixel = PixelOf(b->input, b->colour);
    for (int i = 0; i < b->rowWidth; ++i)
        b->rowBuffer[i] = pixel;
    return QNInsertProcessedRow(host, inst, row, b->rowBuffer, b->rows);
}

int WINAPI SfProcessEnd(QNHOST host, QNINST inst)
{
    SiteFixBlock* b = Block(host, inst);
    if (b)
        FreeRun(host, inst, b);
    return QN_OK;
}

// The image tool: makes its result itself and keeps it in its -1 place.
int WINAPI SfImageBegin(QNHOST host, QNINST inst)
{
    SiteFixBlock* b = Block(host, inst);
    if (!b || !b->input)
        return QN_ERR_NOIMAGE;
    if (b->action == SITEFIX_FAIL)
        return SITEFIX_FAIL_STATUS;
    if (b->action == SITEFIX_NOTHING)
        return QN_OK;
    int kind = b->input->m_nKind;
    int width = b->input->GetW();
    if (b->action == SITEFIX_WIDER)
        ++width;
    // True colour becomes grey and every other kind becomes true colour, so the result differs
    // from the input in either case.
    if (b->action == SITEFIX_OTHER_KIND)
        kind = kind == WA_KIND_TRUE ? WA_KIND_GRAY : WA_KIND_TRUE;
    win::ImageRef held(win::Guard(static_cast<WA*>(nullptr), [&] {
        return new WA(kind, width, b->input->GetH(), static_cast<const PALETTEENTRY*>(nullptr));
    }));
    if (!held)
        return QN_ERR_MEMORY;
    Fill(held.get(), b->colour);
    WA* image = held.get();
    // The parameter is passed as the address of the image pointer. held keeps its reference until
    // the call is done and drops it on return.
    return QNDefSetParameter(host, inst, QN_PARAM_OUTIMAGE, 0, &image);
}

// The insert stand-in: the fragment image through its mask (>= 128) into the image at
// the placement rectangle's corner, without scaling.
int WINAPI SfInsertBegin(QNHOST host, QNINST inst)
{
    SiteFixBlock* b = Block(host, inst);
    if (!b || !b->input || !b->insertImage || !b->selection)
        return QN_ERR_NOIMAGE;
    QNRect place;
    // Just the corner of the bounding rectangle is used later; its width and height do not limit
    // what is copied.
    if (!GetFragmentBoundRect(b->selection, &place))
        return QN_ERR_NOIMAGE;
    WA* image = b->input;
    WA* part = b->insertImage;
    for (int j = 0; j < part->GetH(); ++j) {
        const BYTE* maskRow = b->insertMask && j < b->insertMask->GetH() ? b->insertMask->RowBits(j) : nullptr;
        for (int i = 0; i < part->GetW(); ++i) {
            // Without a mask every pixel is copied. With one, 127 leaves the pixel alone and 128
            // copies it; the width check comes first so that maskRow[i] stays inside the row.
            if (maskRow && (i >= b->insertMask->GetW() || maskRow[i] < 128))
                continue;
            // Copies one pixel per call so that the mask can decide on each. With the corner at
            // (5, 4), part pixel (2, 1) lands on (7, 5).
            WA::Copy(image, POINT{place.x + i, place.y + j}, part, POINT{i, j}, 1, 1, 0);
        }
    }
    return QN_OK;
}

int WINAPI SfHelp(QNHOST, int, QNINST)
{
    return QN_OK;
}

}  // extern "C"

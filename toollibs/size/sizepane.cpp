// The size tool's option pane "Size and resolution": the size in inches, centimetres or
// pixels, keep proportions, and the screen, printer or a custom resolution.
#include "sizetool.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "toolentry.h"

namespace pelkor {

namespace {

enum Control {
    kWidth = IDC_SIZE_WIDTH, kHeight = IDC_SIZE_HEIGHT, kKeepBox = IDC_SIZE_KEEP, kInchesButton = IDC_SIZE_INCHES,
    kCentimetresButton = IDC_SIZE_CENTIMETRES, kPixelsButton = IDC_SIZE_PIXELS, kScreenButton = IDC_SIZE_SCREEN,
    kPrinterButton = IDC_SIZE_PRINTER, kCustomButton = IDC_SIZE_CUSTOM, kHorzEdit = IDC_SIZE_HORZ,
    kVertEdit = IDC_SIZE_VERT, kResetButton = IDC_SIZE_RESET,
};
// RefreshPane walks this whole span, so the pane's controls need ids in one run, and each radio
// group needs its buttons in order because choices are computed as id differences.
constexpr int kFirstControl = IDC_SIZE_GROUP, kLastControl = IDC_SIZE_RESET;
constexpr UINT kPaneActive = QN_PANE_ACTIVE;

// Each control with its help context.
const DWORD kHelpPairs[] = {IDC_SIZE_KEEP, 137, IDC_SIZE_INCHES, 138, IDC_SIZE_CENTIMETRES, 139,
                            IDC_SIZE_PIXELS, 140, IDC_SIZE_SCREEN, 141, IDC_SIZE_PRINTER, 142,
                            IDC_SIZE_CUSTOM, 143, IDC_SIZE_HORZ, 144, IDC_SIZE_VERT, 145,
                            IDC_SIZE_RESET, 146, IDC_SIZE_WIDTH, 1461, IDC_SIZE_HEIGHT, 1462, 0, 0};

// The host places the pane's controls at their resource id plus this shift. It is asked for with
// b->pane, so callers make sure the pane is shown first.
int Shift(QNHOST host, SizeBlock* b) { return QNGetPaneIDShift(host, b->pane); }

HWND Item(QNHOST host, SizeBlock* b, int id) { return GetDlgItem(b->paneWindow, id + Shift(host, b)); }

// Pixels at a resolution as inches or centimetres with four decimals.
void FormatLength(char* text, size_t size, int pixels, int dpi, int units)
{
    if (dpi <= 0) {
        text[0] = 0;
        return;
    }
    double value = double(pixels) / dpi;
    if (units == kCentimetres)
        value *= 2.54;
    // Rounding to whole ten-thousandths before splitting lets a carry reach the integer part:
    // 1.99996 becomes 20000 and prints as 2.0000. 100 pixels at 300 dpi print as 0.3333 inches or
    // 0.8467 centimetres.
    long long tenThousandths = llround(value * 10000.0);
    long whole = long(tenThousandths / 10000);
    int part = int(llabs(tenThousandths % 10000));
    // An integer part of 0 has no sign, so values between -1 and 0 need their minus written out.
    if (tenThousandths < 0 && whole == 0)
        snprintf(text, size, "-0.%04d", part);
    else
        snprintf(text, size, "%li.%04d", whole, part);
}

void ShowLength(QNHOST host, SizeBlock* b, int id, int pixels, int dpi)
{
    char text[48];
    if (b->units == kPixels)
        snprintf(text, sizeof text, "%d", pixels);
    else
        FormatLength(text, sizeof text, pixels, dpi, b->units);
    SetWindowTextA(Item(host, b, id), text);
}

void SelectResolution(QNHOST host, SizeBlock* b)
{
    // The screen is tested first and wins when the printer has the same resolution.
    if (b->resultDpi == b->screenDpi)
        b->choice = kScreen;
    else if (b->resultDpi == b->printerDpi)
        b->choice = kPrinter;
    else
        b->choice = kCustom;
    int shift = Shift(host, b);
    CheckRadioButton(b->paneWindow, kScreenButton + shift, kCustomButton + shift, kScreenButton + shift + b->choice);
}

// A typed width or height: pixels as an unsigned number, else a length at the resolution.
bool ReadLength(QNHOST host, SizeBlock* b, int id, int* pixels)
{
    std::string text = toolentry::ControlText(Item(host, b, id));
    if (b->units == kPixels) {
        *pixels = int(strtoul(text.c_str(), nullptr, 10) & 0xFFFF);
        return true;
    }
    double inches = atof(text.c_str());
    // Text without a number reads as 0 and is refused along with negative values; the negated test
    // refuses NaN too.
    if (!(inches > 0))
        return false;
    if (b->units == kCentimetres)
        inches /= 2.54;
    // Width and height each use the resolution of their own axis. 2.54 centimetres at 300 dpi are
    // 1 inch, so 300 pixels; the added half rounds to the nearest pixel.
    int dpi = id == kWidth ? WADPIX(b->resultDpi) : WADPIY(b->resultDpi);
    *pixels = int(dpi * inches + 0.5);
    return true;
}

void OnLengthTyped(QNHOST host, SizeBlock* b, int id)
{
    int pixels = 0;
    if (ReadLength(host, b, id, &pixels)) {
        if (id == kWidth)
            b->workWidth = pixels;
        else
            b->workHeight = pixels;
    }
    // This also runs after refused text, with the earlier working size, so the refresh below
    // replaces what was typed with the stored size.
    b->requested[0] = b->workWidth;
    b->requested[1] = b->workHeight;
    ApplyProportions(b, id == kWidth ? kKeepWidth : kKeepHeight);
    RefreshPane(host, b, false);
}

void OnResolutionTyped(QNHOST host, SizeBlock* b, int id)
{
    unsigned value = unsigned(strtoul(toolentry::ControlText(Item(host, b, id)).c_str(), nullptr, 10)) & 0xFFFF;
    // Zero or text without a number changes nothing, and the refresh puts the old resolution back
    // into the box. A valid value replaces one axis and keeps the other. The pixel size stays, so
    // lengths in inches or centimetres change with it.
    if (value) {
        if (id == kHorzEdit)
            b->resultDpi = WAPackDPI(int(value), WADPIY(b->resultDpi));
        else
            b->resultDpi = WAPackDPI(WADPIX(b->resultDpi), int(value));
        b->horzDpi = WADPIX(b->resultDpi);
        b->vertDpi = WADPIY(b->resultDpi);
    }
    RefreshPane(host, b, false);
}

// Keeps the packed resolution and its two separate copies in step.
void SetResolution(SizeBlock* b, DWORD dpi)
{
    b->resultDpi = dpi;
    b->horzDpi = WADPIX(dpi);
    b->vertDpi = WADPIY(dpi);
}

// Takes the id with the pane's shift already removed. Edits are handled when they lose the focus,
// so half-typed numbers are not rewritten, and the change notices caused by RefreshPane setting
// texts fall through as unhandled.
bool OnCommand(QNHOST host, SizeBlock* b, int id, int code)
{
    switch (id) {
    case kWidth:
    case kHeight:
        if (code != EN_KILLFOCUS)
            return false;
        OnLengthTyped(host, b, id);
        break;
    case kHorzEdit:
    case kVertEdit:
        if (code != EN_KILLFOCUS)
            return false;
        OnResolutionTyped(host, b, id);
        break;
    case kKeepBox:
        // The choice is written to the profile at once, before the size is adjusted to it.
        b->keepWork = b->keep = IsDlgButtonChecked(b->paneWindow, id + Shift(host, b)) == BST_CHECKED;
        QNWriteProfileInt(host, "Size", "KeepProportions", b->keepWork);
        ApplyProportions(b, kKeepSmaller);
        RefreshPane(host, b, false);
        break;
    case kInchesButton:
    case kCentimetresButton:
    case kPixelsButton:
        // The unit is the button's distance from the inches button: centimetres, 109 - 108, gives
        // 1.
        b->units = id - kInchesButton;
        QNWriteProfileInt(host, "Size", "ResUnits", b->units);
        RefreshPane(host, b, false);
        break;
    case kScreenButton:
    case kPrinterButton:
        b->choice = id - kScreenButton;
        SetResolution(b, id == kScreenButton ? b->screenDpi : b->printerDpi);
        RefreshPane(host, b, false);
        break;
    case kCustomButton:
        b->choice = kCustom;
        // Reselecting here would jump back to the screen or printer button whenever the current
        // resolution equals theirs, and the custom boxes could not be opened.
        RefreshPane(host, b, false);
        break;
    case kResetButton:
        if (b->input) {
            TakeImageSize(b);
            ApplyProportions(b, kKeepSmaller);
        }
        // The resolution may now match another button, so this refresh selects the button anew.
        RefreshPane(host, b, true);
        break;
    default:
        return false;
    }
    // RefreshPane may disable the very control that has the focus, such as the reset button, and
    // leave the keyboard with no target; the pane window then takes it.
    if (!GetFocus())
        SetFocus(b->paneWindow);
    return true;
}

}  // namespace

// Writes the block's state into the controls, and does nothing while the pane is hidden, so
// callers need not check. With reselect the resolution button is derived from the resolution;
// without it the current choice stands.
void RefreshPane(QNHOST host, SizeBlock* b, bool reselect)
{
    if (!b->pane || !b->paneWindow)
        return;
    const bool image = b->input != nullptr;
    const int shift = Shift(host, b);
    for (int id = kFirstControl; id <= kLastControl; ++id)
        if (id != kWidth && id != kHeight && id != kHorzEdit && id != kVertEdit && id != kResetButton)
            EnableWindow(GetDlgItem(b->paneWindow, id + shift), image);
    // Testing image first keeps the null input from being used. Reset is offered when the
    // resolution, width or height departs from the image's own.
    bool differs = image && (b->input->GetDPI() != b->resultDpi || b->input->GetW() != b->resultSize[0] ||
                             b->input->GetH() != b->resultSize[1]);
    EnableWindow(Item(host, b, kResetButton), differs);
    if (image) {
        ShowLength(host, b, kWidth, b->resultSize[0], WADPIX(b->resultDpi));
        ShowLength(host, b, kHeight, b->resultSize[1], WADPIY(b->resultDpi));
    } else {
        SetWindowTextA(Item(host, b, kWidth), "");
        SetWindowTextA(Item(host, b, kHeight), "");
    }
    EnableWindow(Item(host, b, kWidth), image);
    EnableWindow(Item(host, b, kHeight), image);
    CheckRadioButton(b->paneWindow, kInchesButton + shift, kPixelsButton + shift, kInchesButton + shift + b->units);
    CheckDlgButton(b->paneWindow, kKeepBox + shift, b->keepWork ? BST_CHECKED : BST_UNCHECKED);
    // This must come before the resolution boxes are enabled, as it can change the choice they
    // depend on.
    if (reselect)
        SelectResolution(host, b);
    toolentry::SetControlInt(Item(host, b, kHorzEdit), WADPIX(b->resultDpi));
    toolentry::SetControlInt(Item(host, b, kVertEdit), WADPIY(b->resultDpi));
    EnableWindow(Item(host, b, kHorzEdit), b->choice == kCustom);
    EnableWindow(Item(host, b, kVertEdit), b->choice == kCustom);
}

}  // namespace pelkor

using namespace pelkor;

extern "C" LRESULT WINAPI SizeDlgProc(QNHOST host, HWND pane, QNINST instance, UINT message, WPARAM wParam,
                                      LPARAM lParam)
{
    return toolentry::PaneWithBlock<SizeBlock>(host, instance, [&](SizeBlock* b) -> LRESULT {
        switch (message) {
        case QN_PANE_SHOWN: {
            // Both fields must be set before anything else, since Shift, Item and RefreshPane work
            // from them.
            b->pane = reinterpret_cast<QNPANE>(lParam);
            b->paneWindow = pane;
            int shift = Shift(host, b);
            CheckRadioButton(pane, kInchesButton + shift, kPixelsButton + shift, kInchesButton + shift + b->units);
            CheckDlgButton(pane, kKeepBox + shift, b->keepWork ? BST_CHECKED : BST_UNCHECKED);
            b->choice = kCustom;
            CheckRadioButton(pane, kScreenButton + shift, kCustomButton + shift, kCustomButton + shift);
            RefreshPane(host, b, false);
            SelectResolution(host, b);
            // SelectResolution has changed the choice after the first refresh opened the
            // resolution boxes for custom, so a second one is needed to disable them for screen or
            // printer.
            RefreshPane(host, b, false);
            return 1;
        }
        case QN_PANE_HIDDEN:
            // Clearing both fields turns RefreshPane and the command handling off until the pane
            // is shown again.
            b->pane = nullptr;
            b->paneWindow = nullptr;
            return 1;
        case kPaneActive:
            if (wParam)
                WriteSettings(host, b);
            return 1;
        case WM_COMMAND:
            // Controls can send commands before the pane is announced or after it is hidden, when
            // there is no pane to ask the shift of.
            if (!b->paneWindow)
                return 0;
            return OnCommand(host, b, int(LOWORD(wParam)) - Shift(host, b), HIWORD(wParam)) ? 1 : 0;
        case WM_HELP:
            // Help can be asked for without a pane, in which case the ids are taken as unshifted.
            return toolentry::ShowControlHelp(host, reinterpret_cast<const HELPINFO*>(lParam),
                                              b->pane ? Shift(host, b) : 0, kHelpPairs) ? 1 : 0;
        default:
            return 0;
        }
    });
}

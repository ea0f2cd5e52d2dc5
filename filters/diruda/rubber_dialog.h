// What the distortion module's dialogs share on top of the preview dialog base: sliders
// bound to edits (the edit shows the slider's value, a valid number typed in the edit
// moves the slider), combo boxes filled from the string table, and the check of the edits
// when the dialog is confirmed.
#pragma once

#include <functional>
#include <vector>

#include "frame/dialogs.h"
#include "module.h"

namespace rubber {

class RubberDialog : public qdf::PreviewDialog {
public:
    RubberDialog(UINT templateId, qdf::FilterModule& m, qdf::PreviewProxy* proxy, qdf::FilterEngine* engine,
                 int helpTopic);

protected:
    // Which slider notifications take the value (the others only show it in the edit).
    enum Settle { kSettleAllButTracking, kSettleLineToPageAndEnds, kSettleLineToPageTopBottom };
    struct Link {
        int slider = 0, edit = 0;
        int low = 0, high = 0;          // the slider's range
        int editLow = 0, editHigh = 0;  // numbers the edit takes over while typing
        int checkLow = 0, checkHigh = 0;  // numbers the edit accepts on OK
        int shown = 0;                  // the edit shows slider value + shown
        Settle settle = kSettleAllButTracking;
        std::function<void(int value)> take;     // the value goes to the parameters
        std::function<void(int value)> tracking; // optional: while the thumb moves
    };
    // A slider and its edit over low..high (typed and checked in the same range) whose value
    // goes to `take`.
    static Link Range(int slider, int edit, int low, int high, std::function<void(int)> take,
                      Settle settle = kSettleAllButTracking)
    {
        Link l;
        l.slider = slider;
        l.edit = edit;
        l.low = l.editLow = l.checkLow = low;
        l.high = l.editHigh = l.checkHigh = high;
        l.take = std::move(take);
        l.settle = settle;
        return l;
    }
    // Sets the slider up (range, tick frequency, page) at `value` and shows it in the edit.
    void AddLink(const Link& link, int value, int ticks, int page);
    // Sets a linked slider and its edit without taking the value.
    void ShowValue(int slider, int value);
    Link* LinkOfSlider(int id);
    // Moves the slider as if the user had, with scroll code `code`.
    void SliderMoved(Link& link, UINT code, bool fromEdit);
    // Fills a combo box with strings of the module's table and selects `selected`.
    void FillCombo(int combo, std::initializer_list<UINT> strings, int selected);
    // Checks the edits (the ranges of the links); false leaves the dialog open.
    bool CheckEdits();

    void DoDataExchange(CDataExchange* dx) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnEditChange(UINT id);
    DECLARE_MESSAGE_MAP()

    std::vector<Link> links_;
    bool settingEdit_ = false;
};

// Reads a number from a dialog item: false when it is not a number.
bool ItemNumber(HWND dialog, int id, int* value);

}  // namespace rubber

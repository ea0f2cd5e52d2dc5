// Page curl (ENTRYPOINT5): strength 1 to 99 and one of eight corners and directions,
// chosen with picture buttons.
#include "core/pagecurl_engine.h"
#include "diruda_ids.h"
#include "rubber_dialog.h"

namespace rubber {

namespace {

// The profile section both dialog settings live in; OnInitDialog and OnOK have to use the same key
// names or a saved choice would not come back.
const char kSection[] = "PageCurl";
// The button of each type (button 1065 + i shows icon 132 + i).
const int kButtonOfType[8] = {1068, 1067, 1066, 1072, 1065, 1071, 1070, 1069};

class PageCurlDialog : public RubberDialog {
public:
    PageCurlDialog(qdf::FilterModule& m, qdf::PreviewProxy* proxy, qdf::FilterEngine* engine, int32_t* block)
        : RubberDialog(IDD_PAGECURL, m, proxy, engine, 10), block_(block)
    {
    }

    BOOL OnInitDialog() override
    {
        RubberDialog::OnInitDialog();
        for (int i = 0; i < 8; ++i) {
            HICON icon = static_cast<HICON>(::LoadImageA(ModuleInstance(), MAKEINTRESOURCEA(IDI_CURL_FIRST + i),
                                                         IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
            SendDlgItemMessage(IDC_CURL_FIRST_BUTTON + i, BM_SETIMAGE, IMAGE_ICON, LPARAM(icon));
        }
        // A local copy of the block pointer, so the slider's callback can write the block without
        // capturing the dialog. Integer 0 is the strength and integer 2 the type; integer 1 is not
        // used here.
        int32_t* b = block_;
        b[0] = Clamped(module_.ProfileInt(kSection, "Strength", 30), 1, 99);
        b[2] = Clamped(module_.ProfileInt(kSection, "Type", 0), 0, 7);
        Link s = Range(IDC_CURL_STRENGTH, IDC_STRENGTH_EDIT, 1, 100, [b](int v) { b[0] = v; });
        // Set before AddLink, which copies the link and sends its range to the slider. Typing 100
        // asks the slider for 100, the slider stops at 99, and SliderMoved reads 99 back into the
        // block.
        s.high = 99;  // typed up to 100, held to 99 by the slider
        AddLink(s, b[0], 0, 10);
        // The buttons are not in type order, so the type goes through the table: type 0 checks
        // button 1068, type 4 button 1065.
        CheckRadioButton(IDC_CURL_FIRST_BUTTON, IDC_CURL_FIRST_BUTTON + 7, kButtonOfType[b[2]]);
        UpdatePreview();
        return TRUE;
    }

    void OnOK() override
    {
        // A number outside the link's check range keeps the dialog open, and nothing is written to
        // the profile.
        if (!CheckEdits())
            return;
        module_.WriteProfileInt(kSection, "Strength", block_[0]);
        module_.WriteProfileInt(kSection, "Type", block_[2]);
        RubberDialog::OnOK();
    }

protected:
    void OnCorner(UINT id)
    {
        // The table of buttons read backwards: button 1072 is found at index 3, so the type
        // becomes 3. An id that is not in the table would leave the type as it was.
        for (int type = 0; type < 8; ++type)
            if (kButtonOfType[type] == int(id))
                block_[2] = type;
        UpdatePreview();
    }
    DECLARE_MESSAGE_MAP()

private:
    int32_t* block_;
};

BEGIN_MESSAGE_MAP(PageCurlDialog, RubberDialog)
    ON_COMMAND_RANGE(IDC_CURL_FIRST_BUTTON, IDC_CURL_FIRST_BUTTON + 7, OnCorner)
END_MESSAGE_MAP()

class PageCurl : public PreviewFilter<PageCurlDialog> {
public:
    // Strength 100 and above make the tangent meaningless; eight types index the tables.
    void Clamp(int32_t* block) const override
    {
        block[0] = Clamped(block[0], 1, 99);
        block[2] = Clamped(block[2], 0, 7);
    }
    std::unique_ptr<qdf::FilterEngine> CreateEngine(qdf::FilterModule& m, int32_t*) override
    {
        return std::make_unique<PageCurlEngine>(m.state);
    }
};

}  // namespace

qdf::FilterDef& PageCurlFilter()
{
    static PageCurl filter;
    return filter;
}

}  // namespace rubber

// What the adjustment dialogs share: the preview processor on the live image, the Preview
// check box, OK (the image holds the result) and Cancel (the image as it was).
#pragma once

#include <cstdint>
#include <vector>

#include "adjust_processor.h"
#include "helpdlg.h"

class CAdjustDialog : public CHelpDialog {
public:
    CAdjustDialog(UINT templateId, CWnd* parent);
    ~CAdjustDialog() override;

    // False when the image or the callback is null or there is no processor.
    BOOL SetSource(WA* image, LPFRG fragment, int degree, ADJUSTNOTIFYPROC notify, CDocEdit* document);
    // Shows the adjustment in the image, or restores the image when the preview is off.
    void Preview();

    void OnOK() override;
    void OnCancel() override;
    void OnPreviewCheck();

    BOOL m_bPreview = FALSE;
    CAdjustProcessor* m_pProcessor = nullptr;
    BOOL m_bPreviewShown = FALSE;
    CDocEdit* m_pDocument = nullptr;

protected:
    // One pass of the adjustment from the saved pixels (or palette) into the image.
    virtual void ShowAdjustment() = 0;
    // After the check box changed the preview.
    virtual void PreviewSwitched() {}
    // After the image was given back its saved pixels (or palette).
    virtual void PreviewRestored() {}
};

// The settings files of the adjustment dialogs: the file's bytes up to one past the largest
// file of its format (empty when it cannot be read), and the file created anew with the
// bytes (false when it cannot be created or written).
std::vector<uint8_t> ReadSettingsFile(const char* path, size_t largest);
bool WriteSettingsFile(const char* path, const std::vector<uint8_t>& bytes);

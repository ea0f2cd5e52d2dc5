// The adjustment dialogs' shared preview, OK and Cancel.
#include "adjust_dialog_base.h"

#include <cstdio>
#include <memory>

#include "dravel_res.h"

namespace {

// Drives the preview of an adjustment dialog and reads and writes its settings files. The check
// box, OK and Cancel each set the preview flag and then call Preview, which has the derived dialog
// draw its adjustment or has the processor put the saved image back. A second flag records that an
// adjustment was shown, so a restore runs only after one.
struct CloseFile {
    void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, CloseFile>;

}  // namespace

CAdjustDialog::CAdjustDialog(UINT templateId, CWnd* parent)
    : CHelpDialog(templateId, parent), m_pProcessor(new CAdjustProcessor)
{
}

CAdjustDialog::~CAdjustDialog() { delete m_pProcessor; }

BOOL CAdjustDialog::SetSource(WA* image, LPFRG fragment, int degree, ADJUSTNOTIFYPROC notify, CDocEdit* document)
{
    if (!image || !notify || !m_pProcessor)
        return FALSE;
    m_pDocument = document;
    m_pProcessor->SetSource(image, fragment, degree);
    m_pProcessor->SetNotify(notify, 0, document);
    return TRUE;
}

void CAdjustDialog::Preview()
{
    if (!m_bPreview) {
        if (m_bPreviewShown) {
            m_pProcessor->Update(TRUE, TRUE);
            m_bPreviewShown = FALSE;
            PreviewRestored();
        }
        return;
    }
    m_bPreviewShown = TRUE;
    ShowAdjustment();
}

void CAdjustDialog::OnOK()
{
    // The image must hold the result before the dialog closes.
    m_bPreview = TRUE;
    Preview();
    CHelpDialog::OnOK();
}

void CAdjustDialog::OnCancel()
{
    m_bPreview = FALSE;
    Preview();
    EndDialog(IDCANCEL);
}

void CAdjustDialog::OnPreviewCheck()
{
    m_bPreview = IsDlgButtonChecked(IDC_ADJUST_PREVIEW) ? TRUE : FALSE;
    Preview();
    PreviewSwitched();
}

std::vector<uint8_t> ReadSettingsFile(const char* path, size_t largest)
{
    std::vector<uint8_t> bytes;
    File f(fopen(path, "rb"));
    if (!f)
        return bytes;
    // One byte past the largest file tells a longer file from a whole one.
    bytes.resize(largest + 1);
    // Cut to what was read: with largest 100, a 300-byte file comes back as 101 bytes.
    bytes.resize(fread(bytes.data(), 1, bytes.size(), f.get()));
    return bytes;
}

bool WriteSettingsFile(const char* path, const std::vector<uint8_t>& bytes)
{
    File f(fopen(path, "wb"));
    if (!f)
        return false;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
    // release keeps the deleter from closing the file a second time. fclose stands first because
    // it must run even after a short write, and its result catches errors that appear only when
    // buffered bytes are flushed.
    return fclose(f.release()) == 0 && written;
}

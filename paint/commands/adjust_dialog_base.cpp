// The adjustment dialogs' shared preview, OK and Cancel.
#include "adjust_dialog_base.h"

#include "dravel_res.h"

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

// Web commands of the document: Prepare JPEG, GIF and PNG, and the HTML image map.
#include "doc_commands.h"

#include "command_services.h"
#include "dravel_res.h"
#include "image_helpers.h"
#include "html_map_dlg.h"
#include "prepare_gif_dlg.h"
#include "prepare_jpeg_dlg.h"

namespace {
// Every web command starts with pending pastes written and text input ended; null when
// the document has no image.
WA* StartWebCommand(CDocEdit& doc)
{
    doc.CommitPendingPastes();
    CommandServices()->FinishText();
    return doc.Image();
}
}  // namespace

void WebPrepareJpeg(CDocEdit& doc)
{
    WA* image = StartWebCommand(doc);
    if (!image)
        return;
    CPrepareJpegDlg dlg(CommandServices()->FlatButtons(), CWnd::FromHandle(CommandServices()->MainWindow()));
    dlg.SetPicturePath(doc.PathName());
    if (!dlg.SetImage(image)) {
        CMsgBox(IDS_NO_MEMORY, 1);
        return;
    }
    if (dlg.DoModal() == IDOK)
        doc.SetModified(TRUE);
}

namespace {
void PrepareGifOrPng(CDocEdit& doc, int templateId)
{
    WA* image = StartWebCommand(doc);
    if (!image)
        return;
    CPrepareGifDlg dlg(templateId, CommandServices()->FlatButtons(), CWnd::FromHandle(CommandServices()->MainWindow()));
    dlg.SetPicturePath(doc.PathName());
    if (!dlg.SetImage(image)) {
        CMsgBox(IDS_NO_MEMORY, 1);
        return;
    }
    dlg.SetSelection(doc.Selection());
    if (dlg.DoModal() == IDOK)
        doc.SetModified(TRUE);
}
}  // namespace

void WebPrepareGif(CDocEdit& doc) { PrepareGifOrPng(doc, IDD_PREPARE_GIF); }
void WebPreparePng(CDocEdit& doc) { PrepareGifOrPng(doc, IDD_PREPARE_PNG); }

void WebHtmlMap(CDocEdit& doc)
{
    WA* image = StartWebCommand(doc);
    if (!image)
        return;
    CHtmlMapDlg dlg(CWnd::FromHandle(CommandServices()->MainWindow()));
    dlg.SetSelection(image->GetW(), image->GetH(), doc.Selection());
    dlg.SetPicturePath(doc.PathName());
    if (dlg.DoModal() == IDOK)
        doc.SetModified(TRUE);
}

void UpdateWebHtmlMap(CDocEdit&, CCmdUI* ui) { ui->Enable(TRUE); }

/*
 * Opens a PDF on a worker for the preview, asking for a password once when the document requires
 * one. Returns the document moved to the GUI thread, plus a page strip when it has more than one
 * page. An entered password is handed to the page strip and wiped afterwards.
 */
#include "preview/pdf_loading.h"

#include "operations/password_store.h"
#include "platform/password_prompt.h"
#include "preview/multi_frame_image.h"

#include <QCoreApplication>
#include <QPdfDocument>

PdfForPreview openPdfForPreview(const QString& strPath, const std::atomic_bool& cancel)
{
    PdfForPreview out;
    auto pdf = std::make_shared<QPdfDocument>();
    QPdfDocument::Error error = pdf->load(strPath);
    QString password;
    if (error == QPdfDocument::Error::IncorrectPassword) {
        // A set cancel flag skips the prompt and reports locked, as a dismissed window does.
        if (cancel.load(std::memory_order_relaxed) || !alertInputPasswordWindowInSyncTask(password)) {
            out.iOpening = PdfOpening::locked;
            return out;
        }
        pdf->setPassword(password);
        error = pdf->load(strPath);
        if (error == QPdfDocument::Error::IncorrectPassword) {
            wipeString(password);
            out.iOpening = PdfOpening::refused;
            return out;
        }
    }
    if (error != QPdfDocument::Error::None) {
        wipeString(password);
        return out;
    }
    // A QObject's thread can only be changed from its current thread, so the move happens here on
    // the worker, before handing over.
    pdf->moveToThread(QCoreApplication::instance()->thread());
    if (pdf->pageCount() > 1) {
        auto pages = std::make_shared<MultiFrameImage>();
        ImageInfo info;
        info.strImagePath = strPath;
        info.strPassword = password;
        // A strip that fails to open is dropped; the document is still returned as ok.
        if (pages->initImage(info) == ImageOpenResult::ok)
            out.pages = std::move(pages);
        wipeString(info.strPassword);
    }
    wipeString(password);
    out.iOpening = PdfOpening::ok;
    out.pdf = std::move(pdf);
    return out;
}

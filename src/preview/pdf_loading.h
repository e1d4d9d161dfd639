#pragma once

// Opening a PDF for the preview on a worker, with the password window when the document is locked.

#include <QString>

#include <atomic>
#include <memory>

class MultiFrameImage;
class QPdfDocument;

enum class PdfOpening {
    ok,
    locked,   // it needs a password and the window was dismissed (or the request was dropped)
    refused,  // the password given was wrong
    damaged,  // not a readable PDF
};

struct PdfForPreview {
    PdfOpening iOpening = PdfOpening::damaged;
    std::shared_ptr<QPdfDocument> pdf;               // owned by the GUI thread's object tree once handed over
    std::shared_ptr<const MultiFrameImage> pages;    // the page strip, for more than one page
};

// Worker only. The password window is shown (through the installed prompt) only while `cancel` is
// unset; a document that asks for a password gets one try per call. The document is moved to the
// GUI thread before it is returned.
PdfForPreview openPdfForPreview(const QString& strPath, const std::atomic_bool& cancel);

#pragma once

// The text of an office document (OpenDocument, Office Open XML) for the preview, read out of its zip
// container by the engine as a job of the operations manager, without a progress sheet: it takes
// moments. The XML is turned into text on the engine worker too; the GUI thread only receives it.

#include <QString>

#include <functional>

enum class OfficeTextStatus {
    ok,
    unreadable,  // not a zip container, damaged, behind a password, or no text part in it
    tooLarge,    // the text parts pass the reading limit
    busy,        // another job held the engine: nothing was read
};

struct OfficeTextOutcome {
    OfficeTextStatus iStatus = OfficeTextStatus::unreadable;
    QString strText;
    bool bCut = false;  // the text passed what the viewer shows and was cut
};

// The most of a document's text parts (uncompressed XML) that is read.
inline constexpr qint64 kOfficeXmlLimit = 32 * 1024 * 1024;

// Engine worker only. `strScratchFolder`: where the parts are extracted (emptied again afterwards).
OfficeTextOutcome readOfficeText(const QString& strPath, const QString& strScratchFolder);

// The preview's own scratch folder for it, under the application's private temporary folder.
QString officeTextScratchFolder();

// Starts the job; `done` runs once on the GUI thread. A document is read only when the engine is
// free: otherwise `done` gets `busy` at once (still on a later turn of the event loop).
void startOfficeTextJob(const QString& strPath, std::function<void(OfficeTextOutcome)> done);

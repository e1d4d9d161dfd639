/*
 * Reads an office document's text on the engine worker and hands it to a callback on the GUI
 * thread. startOfficeTextJob first checks that the ZipManager is idle. It then runs readOfficeText
 * as a silent list job; the job body writes a shared outcome, and the completion callback moves it
 * out to `done`. readOfficeText picks the text parts by format, extracts them into a scratch
 * folder under a size limit, and converts them to capped text. Every failure leaves the status
 * unreadable, except parts that are too large.
 */
#include "preview/office_text_job.h"

#include "operations/entry_reading.h"
#include "operations/zip_manager.h"
#include "preview/text_loading.h"
#include "services/dispatch.h"
#include "services/office_text.h"
#include "services/standard_folders.h"

#include <memory>

OfficeTextOutcome readOfficeText(const QString& strPath, const QString& strScratchFolder)
{
    OfficeTextOutcome outcome;
    const OfficeFormat format = officeFormatOfPath(strPath);
    // A path of no known office format returns the default outcome (unreadable) without touching
    // the file.
    if (format == OfficeFormat::none)
        return outcome;
    const EntryReading reading = readArchiveEntries(
        strPath, [format](const QStringList& paths) { return officeTextParts(format, paths); }, kOfficeXmlLimit,
        strScratchFolder);
    if (reading.bTooLarge) {
        outcome.iStatus = OfficeTextStatus::tooLarge;
        return outcome;
    }
    if (reading.iResultCode != AppResultCode::SUCCESS || reading.sEntries.isEmpty())
        return outcome;
    outcome.strText = officeTextFromParts(format, reading.sEntries, kPreviewTextLimit, &outcome.bCut);
    outcome.iStatus = OfficeTextStatus::ok;
    return outcome;
}

QString officeTextScratchFolder()
{
    const QString root = globalGetTemporaryPath();
    return root.isEmpty() ? QString() : root + QStringLiteral("PreviewOffice");
}

void startOfficeTextJob(const QString& strPath, std::function<void(OfficeTextOutcome)> done)
{
    ZipManager& manager = ZipManager::share();
    const auto busy = [done] {
        mainTaskAsync([done] {
            OfficeTextOutcome outcome;
            outcome.iStatus = OfficeTextStatus::busy;
            done(outcome);
        });
    };
    // Asked first: a refused job would put up the "operation running" message; the preview steps aside.
    if (manager.isWork()) {
        busy();
        return;
    }
    ZipManager::JobFrame frame;
    frame.iOperate = ZipOperate::list;
    frame.bShowProgress = false;
    frame.bSupportCancel = false;
    frame.bAskBeforeQuit = false;
    // Shared because the job body and the completion are separate closures; the completion moves
    // the result out to `done`.
    auto outcome = std::make_shared<OfficeTextOutcome>();
    const QString scratch = officeTextScratchFolder();
    if (!manager.runJob(
            frame, [outcome, strPath, scratch] { *outcome = readOfficeText(strPath, scratch); },
            [outcome, done] { done(std::move(*outcome)); }))
        busy();
}

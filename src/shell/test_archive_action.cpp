#include "shell/test_archive_action.h"

#include "dialogs/alert_runner.h"
#include "dialogs/alerts.h"
#include "dialogs/item_problems_alert.h"
#include "itemviews/name_editing.h"
#include "model/strings.h"
#include "operations/archive_open_failure.h"
#include "operations/launcher_services.h"
#include "operations/test_report.h"
#include "services/path_strings.h"
#include "services/dispatch.h"
#include "services/renaming.h"

#include <QAbstractButton>
#include <QPointer>

#include <cerrno>

namespace {

// The file gets its format's extension on disk; every pane's rows of it follow the new name.
void renameToTypeExtension(QPointer<QWidget> window, const QString& path, const QString& typeExtension)
{
    const QString newName = archiveNameWithTypeExtension(globalGetNameOfFilePath(path), typeExtension);
    QString target = globalGetParentDirectoryPath(path);
    appendPathComponent(target, newName);
    if (int error = 0; !globalRenamePath(path, target, &error)) {
        globalPopupAlertMessageInSheetModal(window, globalRenameFailureText(path, newName, error));
        return;
    }
    globalTellRenamed(path, target);
}

// A test changes nothing, so every report of it is informational, a failed one too.
void reportTest(const QPointer<QWidget>& window, const QString& strFilePath, const TestOutcome& outcome)
{
    const QString name = globalGetNameOfFilePath(strFilePath);
    switch (outcome.iResultCode) {
    case AppResultCode::SUCCESS:
        if (!outcome.sWarnings.isEmpty()) {
            // The archive opened with warnings: not all right, and the engine's words say why.
            showItemProblemsAlert(window, name,
                                  localizedString(QStringLiteral("msg.testWarnings")) + u'\n'
                                      + localizedString(QStringLiteral("msg.archiveWarnings")),
                                  outcome.sWarnings, AlertKind::information);
            break;
        }
        showTestReport(window, strFilePath, outcome.strArchiveType, outcome.bIsVolumeSet);
        break;
    case AppResultCode::E_USER_CANCEL:
        // The user stopped it, in the progress sheet or the password window: nothing to tell.
        break;
    default: {
        const ReadFailure why =
            archiveReadFailure(strFilePath, outcome.iResultCode, outcome.sProblems, outcome.sUnreadableVolume);
        const QString text = archiveTestFailureText(strFilePath, why, outcome.bIsSplitArchive, outcome.sUnreadableVolume);
        if (why == ReadFailure::notArchive) {
            globalPopupAlertMessageInSheetModal(window, text);
            break;
        }
        // Only what the engine read can have items that failed, each with its reason; a file it could not
        // read, or a volume of the set, is the whole reason.
        const bool itemsTell = why == ReadFailure::damaged || why == ReadFailure::wrongPassword
                               || why == ReadFailure::methodUnavailable;
        if (!itemsTell || outcome.sProblems.isEmpty()) {
            popupPromptInfoSheetModal(window, name, text);
            break;
        }
        // The list says which items: under a method not available here, the list is the message.
        const QString message = why == ReadFailure::methodUnavailable
                                    ? text
                                    : text + u'\n' + localizedString(QStringLiteral("msg.testFailedItems"));
        showItemProblemsAlert(window, name, message, outcome.sProblems.lines(), AlertKind::information);
        break;
    }
    }
}

}  // namespace

QMessageBox* showTestReport(QWidget* sWindow, const QString& strFilePath, const QString& strArchiveType,
                            bool bIsVolumeSet)
{
    // A part of a set ('x.z02', 'x.r00', 'x.tar.gz.aa') carries the name its set gives it: another name
    // would part it from the set, which is then read no more.
    const bool fits = bIsVolumeSet || isArchiveExtensionFitting(strFilePath, strArchiveType);
    const QString typeExtension = getZipArchiveTypeExtension(strArchiveType);
    auto* alert = new AlertEx(sWindow);
    setAlertKind(alert, AlertKind::information);
    alert->setWindowTitle(applicationDisplayName());
    alert->setText(globalGetNameOfFilePath(strFilePath));
    QAbstractButton* ok = alert->addResponseButton(localizedString(QStringLiteral("msg.ok")));
    // Escape dismisses the report; it never takes up the offer.
    alert->setEscapeButton(ok);
    QAbstractButton* offer = nullptr;
    if (fits) {
        setPlainInformativeText(alert, localizedString(QStringLiteral("msg.itIsOK")));
        // Its one button answers nothing: work handed over meanwhile goes ahead beside it.
        markAsTellingOnly(alert);
    } else {
        QString title = localizedString(QStringLiteral("msg.useExtension1")) + typeExtension
                      + localizedString(QStringLiteral("msg.useExtension2"));
        offer = alert->addResponseButton(title.replace(u'&', QLatin1String("&&")));
        setPlainInformativeText(alert, localizedString(QStringLiteral("msg.itIsOKNoExtension")));
    }
    QPointer<QWidget> window(sWindow);
    QObject::connect(alert, &QMessageBox::buttonClicked, alert,
                     [alert, offer, window, strFilePath, typeExtension](QAbstractButton* button) {
                         if (!offer || button != offer)
                             return;
                         // After the report has gone: the rename may tell something in its own sheet.
                         QObject::connect(alert, &QObject::destroyed, [=] {
                             renameToTypeExtension(window, strFilePath, typeExtension);
                         });
                     });
    presentSheetAlert(alert, sWindow);
    return alert;
}

void globalTestArchiveFile(QWidget* sWindow, const QString& strFilePath)
{
    QPointer<QWidget> window(sWindow);
    if (refuseWhileBusy([window, strFilePath] { globalTestArchiveFile(window, strFilePath); }) || strFilePath.isEmpty())
        return;
    UncompressFileInfo request;
    request.strArchiveFilePath = strFilePath;
    launcherServices().executeTestOperate(request, [window, strFilePath](const TestOutcome& outcome) {
        // The report comes after the progress sheet has gone (the job hides it right after this).
        mainTaskAsync([window, strFilePath, outcome] {
            reportTest(window, strFilePath, outcome);
        });
    });
}


#pragma once

// Shared pieces of the drag and drop tests: waiting for jobs, the sheets they show, the reference
// command's view of an archive, and the pane's rows by name.

#include "dragdrop/drag_view_controller.h"
#include "itemviews/outline_model.h"
#include "operations/zip_manager.h"
#include "platform/access_query.h"
#include "platform/progress_sheet.h"
#include "support/wait_until.h"
#include "browser_fixtures.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace browser_test {

inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 120000)
{
    return brambole::test::waitUntil(condition, timeoutMs);
}

inline bool waitIdle()
{
    return waitFor([] { return !ZipManager::share().isWork(); });
}

// Records the sheets that jobs show; with cancelAtOnce the user presses Cancel as soon as one is up,
// before the job's first command (the shell passes a sheet's Cancel on to the manager the same way).
class RecordingSheets : public platform::ProgressSheetPresenter {
public:
    explicit RecordingSheets(bool cancelAtOnce = false) : m_cancel(cancelAtOnce)
    {
        platform::setProgressSheetPresenter(this);
    }
    ~RecordingSheets() override { platform::setProgressSheetPresenter(nullptr); }
    void present(const std::shared_ptr<GlobalProgressBarController>& sheet) override
    {
        messages << sheet->snapshot().message;
        if (m_cancel) {
            sheet->cancel();
            ZipManager::share().userCancelWork();
        }
    }
    void dismiss(const std::shared_ptr<GlobalProgressBarController>&) override {}
    QStringList messages;

private:
    bool m_cancel;
};

// Refuses writing into one folder, so that what lies in it may not be deleted.
class LockedFolderQuery : public platform::AccessQuery {
public:
    explicit LockedFolderQuery(QString folder) : m_folder(std::move(folder)) { platform::setAccessQuery(this); }
    ~LockedFolderQuery() override { platform::setAccessQuery(nullptr); }
    bool allows(const QString& path, int rights) override
    {
        return !(QDir::cleanPath(path) == m_folder && (rights & MayWrite));
    }

private:
    QString m_folder;
};

// The names the reference command lists in an archive, sorted.
inline QStringList archiveNames(const QString& archive)
{
    QProcess p;
    p.start(QStringLiteral(BRAMBOLE_REFERENCE_7Z), {"l", "-slt", "-ba", "--", archive});
    p.waitForFinished(60000);
    QStringList names;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QLatin1String("Path = ")))
            names << line.mid(7).trimmed();
    names.sort();
    return names;
}

// Makes a zip of the items (relative to folder) with the reference command.
inline bool makeZip(const QString& archive, const QString& folder, const QStringList& items)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral(BRAMBOLE_REFERENCE_7Z), QStringList{"a", "-tzip", "--", archive} + items);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

inline QStringList rowNames(const ArchiveViewController& pane)
{
    QStringList names;
    for (int r = 0; r < pane.m_model->rowCount(); ++r)
        names << pane.m_model->data(pane.m_model->index(r, 0)).toString();
    names.sort();
    return names;
}

inline TreeItemPtr itemNamed(const ArchiveViewController& pane, const QString& name)
{
    for (int r = 0; r < pane.m_model->rowCount(); ++r)
        if (pane.m_model->data(pane.m_model->index(r, 0)).toString() == name)
            return pane.m_model->itemFromIndex(pane.m_model->index(r, 0));
    return nullptr;
}

inline void selectRows(ArchiveViewController& pane, const QStringList& names)
{
    auto* selection = pane.m_ctrlArchiveTable->selectionModel();
    selection->clearSelection();
    for (int r = 0; r < pane.m_model->rowCount(); ++r) {
        const QModelIndex index = pane.m_model->index(r, 0);
        if (names.contains(pane.m_model->data(index).toString()))
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// The drop choice panel that is open over the pane (a closed one may linger until it is deleted).
inline DragViewController* openPanel(QWidget& pane)
{
    for (DragViewController* panel : pane.findChildren<DragViewController*>())
        if (panel->isVisible())
            return panel;
    return nullptr;
}

}  // namespace browser_test

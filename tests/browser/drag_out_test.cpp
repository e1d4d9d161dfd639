#include "operations/operation_host.h"
#include "operations/zip_manager.h"
// Rows dragged out of the archive pane: the drag data, asked for as a receiver asks, with the real engine.

#include "browser/drag_out.h"
#include "browser/operations_backend.h"
#include "browser/outline_model.h"
#include "browser_fixtures.h"
#include "operations/operations_startup.h"

#include <QProcess>
#include <QUrl>
#include <gtest/gtest.h>

using namespace browser_test;

namespace {

void selectRows(ArchiveViewController& pane, const QStringList& names)
{
    auto* selection = pane.m_ctrlArchiveTable->selectionModel();
    selection->clearSelection();
    for (int r = 0; r < pane.m_model->rowCount(); ++r) {
        const QModelIndex index = pane.m_model->index(r, 0);
        if (names.contains(pane.m_model->data(index).toString()))
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Records what the operations would show the user in the file manager.
class RecordingHost : public OperationHost {
public:
    RecordingHost() { ZipManager::share().setHost(this); }
    ~RecordingHost() override { ZipManager::share().setHost(nullptr); }
    void revealFiles(const QStringList& paths) override { revealed << paths; }
    void showMessage(const QString&) override {}
    QStringList revealed;
};

}  // namespace

TEST(DragOut, EntriesAreExtractedIntoAPrivateFolderWhenAskedForAndLocalFilesLeaveAsThemselves)
{
    RecordingHost revealer;
    const QString root = scratch("dragout") + u'/';
    writeFile(root + "src/top.txt", "top");
    writeFile(root + "src/dir/inner.txt", "inner");
    writeFile(root + "src/-n.txt", "dash");
    QProcess p;
    p.setWorkingDirectory(root + "src");
    p.start(QStringLiteral(BRAMBOLE_REFERENCE_7Z), {"a", "-tzip", "--", root + "a.zip", "top.txt", "dir", "-n.txt"});
    ASSERT_TRUE(p.waitForFinished(60000));

    initOperations();
    OperationsArchiveBackend backend;
    setBrowserArchiveBackend(&backend);
    ArchiveViewController pane;
    pane.resize(800, 600);
    pane.show();
    pane.m_iSortBy = SortBy::name;
    pane.showLocalFileContent(root + "a.zip");
    ASSERT_TRUE(waitLoaded(pane));
    selectRows(pane, {"dir", "-n.txt"});

    std::unique_ptr<ArchiveDragMimeData> data(globalDragDataForSelection(&pane));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("text/uri-list"));
    // Nothing is extracted before the receiver asks.
    EXPECT_TRUE(data->extractedUrls().isEmpty());
    const QList<QUrl> urls = data->urls();
    ASSERT_EQ(urls.size(), 2);
    // The files are for the receiver: the file manager is not opened on the drag's private folder.
    EXPECT_TRUE(revealer.revealed.isEmpty());
    QStringList names;
    for (const QUrl& url : urls) {
        ASSERT_TRUE(url.isLocalFile());
        names << QFileInfo(url.toLocalFile()).fileName();
        // Under the private scratch root, in a folder of this drag that only the user may enter.
        EXPECT_TRUE(url.toLocalFile().startsWith(globalGetTemporaryPath()));
        EXPECT_EQ(QFileInfo(QFileInfo(url.toLocalFile()).path()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                  QFile::Permissions());
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{"-n.txt", "dir"}));
    for (const QUrl& url : urls)
        if (url.fileName() == "dir")
            EXPECT_TRUE(QFileInfo::exists(url.toLocalFile() + "/inner.txt"));
    // Asked again, the same files: the extraction runs once per drag.
    EXPECT_EQ(data->urls(), urls);

    // Local rows leave as their own URLs.
    pane.showLocalFileContent(root + "src");
    ASSERT_TRUE(waitLoaded(pane));
    selectRows(pane, {"top.txt"});
    std::unique_ptr<ArchiveDragMimeData> local(globalDragDataForSelection(&pane));
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->urls(), QList<QUrl>{QUrl::fromLocalFile(root + "src/top.txt")});
    setBrowserArchiveBackend(nullptr);
}

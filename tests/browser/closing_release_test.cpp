// Closing an archive frees its rows off the GUI thread, a folder that the selection still held included:
// the toolbar lets go of it a turn after the close, and it may hold most of a large archive.

#include "itemviews/outline_model.h"
#include "support/kept_releases.h"
#include "browser_fixtures.h"

#include <QItemSelectionModel>
#include <gtest/gtest.h>

using namespace browser_test;
using brambole::test::KeptReleases;

TEST(ClosingRelease, ASelectedFolderOfAClosedArchiveIsFreedOnTheReleaseThread)
{
    const QString root = scratch("closing") + u'/';
    writeFile(root + "one.zip");
    FakeBackend backend;
    backend.builders[root + "one.zip"] = [](ZipTree& tree) {
        EntryTreeBuilder entries(tree);
        entries.add("top/a.txt");
        entries.add("top/b.txt");
        entries.add("other.txt");
    };
    ArchiveViewController pane;
    // What the toolbar acts on holds its rows, as the window's shared selection does.
    QList<TreeItemPtr> toolbar;
    pane.m_hooks.selectionChanged = [&toolbar](const QList<TreeItemPtr>& rows) { toolbar = rows; };
    pane.m_hooks.rowSelectionChanged = pane.m_hooks.selectionChanged;
    pane.m_hooks.ownsToolbarSelection = [] { return true; };
    pane.autoJudgeShowContent(root, "one.zip", OperateFileType::LocalArchiveFile, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));

    const QModelIndex top = topRowNamed(pane, "top");
    ASSERT_TRUE(top.isValid());
    const std::weak_ptr<TreeItem> leaf = pane.m_model->itemFromIndex(pane.m_model->index(0, 0, top));
    ASSERT_FALSE(leaf.expired());
    pane.m_ctrlArchiveTable->selectionModel()->select(top, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(QTest::qWaitFor([&] { return toolbar.size() == 1; }));

    const KeptReleases releases;
    pane.clickCloseButton();
    // The release thread has freed the tree by the time the selection is told again.
    KeptReleases::runHanded();
    ASSERT_FALSE(leaf.expired());
    // The pane tells the toolbar of the emptied selection a turn later.
    QTest::qWait(100);
    EXPECT_TRUE(toolbar.isEmpty());
    EXPECT_FALSE(leaf.expired()) << "freed on the GUI thread";
    KeptReleases::runHanded();
    EXPECT_TRUE(leaf.expired());
}

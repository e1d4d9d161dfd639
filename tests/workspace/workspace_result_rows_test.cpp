/*
 * Checks how globalShowResultInWorkspaceViewTable places finished commands' output files into the
 * workspace tree. A result becomes a row only under a folder that has been read and is expanded, a
 * file that already has a row is selected rather than added again, and the result rows in sight
 * become the selection. Each test reads and settles its folders through the fixture first, then
 * creates the result files on disk before the call.
 */
#include "workspace/workspace_result_rows.h"
#include "workspace_pane_fixture.h"

#include <QItemSelectionModel>

using namespace workspace_test;

namespace {

// Names of the selected rows, sorted so that comparisons do not depend on the order in which the
// view selected them.
QStringList selectedNames(WorkspaceViewController& pane)
{
    QStringList names;
    for (const QModelIndex& row : pane.m_ctrlWorkspaceTable->selectionModel()->selectedRows())
        names << row.data().toString();
    names.sort();
    return names;
}

}  // namespace

TEST_F(WorkspacePaneTest, ResultRowsGoUnderExpandedFoldersThatHoldThem)
{
    startWith({folder.root});
    const QModelIndex root = rootRow(0);
    ASSERT_TRUE(readFolder(model(), root));
    pane.m_ctrlWorkspaceTable->expand(root);
    const QModelIndex aDir = childRow(root, "a_dir");
    pane.m_ctrlWorkspaceTable->expand(aDir);
    ASSERT_TRUE(readFolder(model(), aDir));
    // Settling before the snapshot means the only change to the rows afterwards is the call's.
    ASSERT_TRUE(settle(model()));
    const QStringList rootBefore = childNames(model(), root);

    makeFile(folder.root + "/new.7z");
    makeFile(folder.root + "/a_dir/out.zip");
    makeFile(folder.root + "/only_files/y.zip");  // its folder row is collapsed
    makeDir(folder.root + "_other");             // the name begins like the workspace folder's
    makeFile(folder.root + "_other/z.zip");
    // z.zip must not match the workspace folder by text prefix, so it appears nowhere; c.txt is
    // not selected because its entry has no sources.
    const QList<ResultInfo> results = {
        {{folder.root + "/c.txt"}, folder.root + "/new.7z"},
        {{folder.root + "/a_dir/sub"}, folder.root + "/a_dir/out.zip"},
        {{folder.root + "/only_files/x.txt"}, folder.root + "/only_files/y.zip"},
        {{folder.root + "/c.txt"}, folder.root + "_other/z.zip"},
        {{folder.root + "/c.txt"}, folder.root + "/e.7z"},  // already a row: selected, not doubled
        {{}, folder.root + "/c.txt"},                       // no sources: passed over
    };
    globalShowResultInWorkspaceViewTable(results);

    // Only new.7z joins the root: e.7z had a row already and z.zip lies outside the folder.
    EXPECT_EQ(childNames(model(), root), rootBefore + QStringList{"new.7z"});
    EXPECT_EQ(childNames(model(), aDir).last(), "out.zip");
    // The collapsed folder got nothing (its rows, when read, come from disk).
    const qsizetype onlyFiles = childNames(model(), root).indexOf("only_files");
    ASSERT_GE(onlyFiles, 0);
    EXPECT_EQ(model().itemFromIndex(model().index(int(onlyFiles), 0, root))->getChildItemCount(), 0);
    EXPECT_EQ(selectedNames(pane), (QStringList{"e.7z", "new.7z", "out.zip"}));
    // The highest of them is the current row: a_dir's rows come before new.7z at the end.
    EXPECT_EQ(pane.m_ctrlWorkspaceTable->currentIndex().data().toString(), "out.zip");
    // The appended row is the last under the root, and its item holds the result file's full path.
    const QModelIndex added = model().index(model().rowCount(root) - 1, 0, root);
    EXPECT_EQ(model().itemFromIndex(added)->getItemData()->m_strFilePath, folder.root + "/new.7z");
}

TEST_F(WorkspacePaneTest, ResultRowsOutOfSightChangeNothing)
{
    startWith({folder.root});
    const QModelIndex root = rootRow(0);
    ASSERT_TRUE(readFolder(model(), root));  // read but collapsed
    ASSERT_TRUE(settle(model()));
    // A selection made beforehand shows that a call with nothing in sight leaves it alone.
    select({childRow(root, "b.zip")});
    const QStringList before = childNames(model(), root);
    makeFile(folder.root + "/new.7z");
    globalShowResultInWorkspaceViewTable({{{folder.root + "/c.txt"}, folder.root + "/new.7z"}});
    EXPECT_EQ(childNames(model(), root), before);
    EXPECT_EQ(selectedNames(pane), QStringList{"b.zip"});
}

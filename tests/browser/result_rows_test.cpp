#include "browser/result_rows.h"
#include "itemviews/outline_model.h"
#include "itemviews/outline_view.h"
#include "model/settings_records.h"
#include "operations/operation_results.h"
#include "services/local_file_attributes.h"
#include "browser_fixtures.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

#include <utime.h>

using namespace browser_test;

namespace {

class ResultRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = scratch("results") + u'/';
        for (const char* name : {"a.txt", "b.txt", "c.txt", "x.zip", "sub/inner.txt", "closed/inner.txt"})
            writeFile(root + "Docs/" + name);
        pane.resize(800, 600);
        pane.m_iSortBy = SortBy::name;
        pane.showLocalFileContent(root + "Docs");
        ASSERT_TRUE(waitLoaded(pane));
        tester = std::make_unique<QAbstractItemModelTester>(pane.m_model,
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    QStringList rowNames(const QModelIndex& parent = {}) const
    {
        QStringList names;
        for (int r = 0; r < pane.m_model->rowCount(parent); ++r)
            names << pane.m_model->data(pane.m_model->index(r, 0, parent)).toString();
        return names;
    }
    QModelIndex rowNamed(const QString& name) const
    {
        const int r = int(rowNames().indexOf(name));
        return r < 0 ? QModelIndex() : pane.m_model->index(r, 0);
    }
    void select(const QModelIndex& index)
    {
        pane.m_ctrlArchiveTable->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    QStringList selectedNames() const
    {
        QStringList names;
        for (const QModelIndex& index : pane.m_ctrlArchiveTable->selectionModel()->selectedRows())
            names << pane.m_model->data(index).toString();
        names.sort();
        return names;
    }

    FakeBackend backend;
    ArchiveViewController pane;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QString root;
};

}  // namespace

// A result's row follows the row of its last source, or ends its folder's rows, whatever the list's
// order; the other rows keep theirs, and the new rows alone are selected.
TEST_F(ResultRows, NewRowsFollowTheirAnchorOrEndTheFolderAndAloneAreSelected)
{
    ArchiveResultRows rows(&pane);
    const QString docs = root + "Docs/";
    for (const SortWay way : {SortWay::descend, SortWay::ascend}) {
        SCOPED_TRACE(int(way));
        pane.sortInOrder(SortBy::name, way);
        const QString made = way == SortWay::descend ? QStringLiteral("d0.zip") : QStringLiteral("d.zip");
        writeFile(docs + made);
        select(rowNamed("b.txt"));
        QStringList expected = rowNames();
        expected.insert(expected.indexOf("a.txt") + 1, made);
        rows.globalShowResultInArchiveViewTable({{{docs + "c.txt", docs + "a.txt"}, docs + made}});
        EXPECT_EQ(rowNames(), expected);
        EXPECT_EQ(selectedNames(), QStringList{made}) << "the other row no longer highlighted";
    }

    // An extracted folder after its archive; an archive written into an expanded subfolder, and one from
    // sources elsewhere into the shown folder, at the end of their folders: three rows, all selected;
    // nothing for a collapsed folder or a folder elsewhere.
    const QModelIndex sub = rowNamed("sub");
    pane.m_ctrlArchiveTable->expand(sub);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowNames(sub).contains("inner.txt"); }, 10000));
    // Written once the folder was read, as a job writes them.
    writeFile(docs + "x/file.txt");
    writeFile(docs + "sub/e.zip");
    writeFile(docs + "closed/f.zip");
    writeFile(docs + "from-afar.zip");
    QStringList expected = rowNames();
    expected.insert(expected.indexOf("x.zip") + 1, "x");
    expected.append("from-afar.zip");
    QStringList expectedInSub = rowNames(sub);
    expectedInSub.append("e.zip");
    rows.globalShowResultInArchiveViewTable({
        {{docs + "x.zip"}, docs + "x"},
        {{docs + "a.txt"}, docs + "sub/e.zip"},
        {{docs + "a.txt"}, docs + "closed/f.zip"},
        {{docs + "a.txt"}, root + "elsewhere.zip"},
        {{root + "afar.txt"}, docs + "from-afar.zip"},
    });
    EXPECT_EQ(rowNames(), expected);
    EXPECT_EQ(rowNames(rowNamed("sub")), expectedInSub);
    EXPECT_EQ(selectedNames(), (QStringList{"e.zip", "from-afar.zip", "x"}));

    // A result in a closed folder only: no row, and the selection stays as it was.
    writeFile(docs + "closed/g.zip");
    select(rowNamed("a.txt"));
    expected = rowNames();
    rows.globalShowResultInArchiveViewTable({{{docs + "a.txt"}, docs + "closed/g.zip"}});
    EXPECT_EQ(rowNames(), expected);
    EXPECT_EQ(selectedNames(), QStringList{"a.txt"});
}

// The user's folder proj was moved to "proj 2" so that the archive's proj could take its name: the
// list shows both, each with what the disk has (the row that named the user's folder now shows the
// extracted one), and the extracted one alone is selected.
TEST_F(ResultRows, AnItemMovedAsideForAnExtractionShowsUnderItsNewName)
{
    ArchiveResultRows rows(&pane);
    setResultPane(&rows);
    const QString docs = root + "Docs/";
    const auto setTime = [](const QString& path, time_t seconds) {
        const struct utimbuf times{seconds, seconds};
        return ::utime(QFile::encodeName(path).constData(), &times) == 0;
    };
    writeFile(docs + "proj/mine.txt");
    ASSERT_TRUE(setTime(docs + "proj", 1500000000));
    pane.showLocalFileContent(root + "Docs");
    ASSERT_TRUE(waitLoaded(pane));
    ASSERT_TRUE(QDir(docs).rename("proj", "proj 2"));
    writeFile(docs + "proj/main.c");
    ASSERT_TRUE(setTime(docs + "proj", 1600000000));
    writeFile(docs + "proj.7z");

    auto result = std::make_shared<UncompressResult>();
    result->add(docs + "x.zip", false, docs + "proj", QString(), AppResultCode::SUCCESS);
    result->sFileStates.back()->strNamesakeMovedTo = docs + "proj 2";
    globalProcessUncompressResultInTable(result);
    setResultPane(nullptr);
    EXPECT_EQ(rowNames().filter(QRegularExpression("^proj")), (QStringList{"proj", "proj 2"}));
    EXPECT_EQ(selectedNames(), QStringList{"proj"});
    const auto shownTime = [&](const QString& name) {
        return pane.m_model->data(rowNamed(name).siblingAtColumn(int(ColumnIdentifier::modifyTime))).toString();
    };
    const auto diskTime = [](const QString& path) {
        FileInfo info;
        info.m_strFilePath = path;
        globalGetLocalFileAttribute(info);
        return info.m_strModifyDateTime.toString();
    };
    EXPECT_EQ(shownTime("proj"), diskTime(docs + "proj"));
    EXPECT_EQ(shownTime("proj 2"), diskTime(docs + "proj 2"));
    EXPECT_NE(shownTime("proj"), shownTime("proj 2"));
}

TEST_F(ResultRows, SourcesShownGoToTheTrashWithTheirRows)
{
    ArchiveResultRows rows(&pane);
    const QString docs = root + "Docs/";
    rows.moveSourceFilesToTrash({{{docs + "a.txt", docs + "b.txt", root + "notshown.txt"}, docs + "d.zip"}});
    EXPECT_FALSE(rowNames().contains("a.txt"));
    EXPECT_FALSE(rowNames().contains("b.txt"));
    EXPECT_FALSE(QFileInfo::exists(docs + "a.txt"));
    EXPECT_TRUE(QFileInfo::exists(docs + "c.txt"));
    // An extraction that wrote nothing (an archive of deleted entries) succeeded all the same: no
    // result, and its archive goes.
    rows.moveSourceFilesToTrash({{{docs + "c.txt"}, QString()}});
    EXPECT_FALSE(rowNames().contains("c.txt"));
    EXPECT_FALSE(QFileInfo::exists(docs + "c.txt"));

    QList<TreeItemPtr> gone;
    EXPECT_TRUE(globalMoveToTrashOfSelectItem(pane.m_model, {}, gone));
    EXPECT_TRUE(gone.isEmpty());
}

// The rows that stand for new files: in the children's order, each file and each row matched once.
TEST(FindItemsInTable, RowsForFilesInTheChildrensOrder)
{
    auto tree = std::make_shared<ZipTree>();
    const TreeItemPtr root = tree->getRootItem();
    const TreeItemPtr a = addChildItem(root, browser_test::row("/d/a", OperateFileType::LocalNormalFile));
    addChildItem(root, FileInfoPtr());
    const TreeItemPtr b = addChildItem(root, browser_test::row("/d/b", OperateFileType::LocalNormalFile));
    const TreeItemPtr a2 = addChildItem(root, browser_test::row("/d/a", OperateFileType::LocalNormalFile));
    const auto file = [](const char* path) { return browser_test::row(QString::fromLatin1(path), OperateFileType::LocalNormalFile); };
    const struct {
        const char* name;
        QList<FileInfoPtr> files;
        QList<TreeItemPtr> rows;
    } cases[] = {
        {"two files, given in reverse", {file("/d/b"), file("/d/a")}, {a, b}},
        {"one file matches one row", {file("/d/a")}, {a}},
        {"the same file twice", {file("/d/a"), file("/d/a")}, {a, a2}},
        {"a file elsewhere", {file("/e/a")}, {}},
        {"no files", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findItemsInTable(root, c.files), c.rows) << c.name;
    EXPECT_TRUE(findItemsInTable(nullptr, {file("/d/a")}).isEmpty());
}

#include "browser/result_rows.h"
#include "itemviews/outline_model.h"
#include "itemviews/outline_view.h"
#include "model/settings_records.h"
#include "browser_fixtures.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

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

TEST_F(ResultRows, NewArchiveFollowsItsLastSourceAndIsSelected)
{
    ArchiveResultRows rows(&pane);
    const QString docs = root + "Docs/";
    writeFile(docs + "d.zip");
    rows.showResultInTable({{{docs + "c.txt", docs + "a.txt"}, docs + "d.zip"}});
    const QStringList names = rowNames();
    ASSERT_TRUE(names.contains("d.zip"));
    EXPECT_EQ(names.indexOf("d.zip"), names.indexOf("a.txt") + 1) << "right after the last source, unsorted";
    EXPECT_EQ(selectedNames(), QStringList{"d.zip"});

    // An extracted folder beside its archive, and an archive written into an expanded subfolder: two
    // rows, both selected; nothing for a collapsed folder or a folder elsewhere.
    writeFile(docs + "x/file.txt");
    writeFile(docs + "sub/e.zip");
    writeFile(docs + "closed/f.zip");
    const QModelIndex sub = rowNamed("sub");
    pane.m_ctrlArchiveTable->expand(sub);
    QSignalSpy read(pane.m_model, &OutlineModel::folderRead);
    ASSERT_TRUE(pane.m_model->rowCount(sub) > 0 || read.wait(10000));
    rows.showResultInTable({
        {{docs + "x.zip"}, docs + "x"},
        {{docs + "a.txt"}, docs + "sub/e.zip"},
        {{docs + "a.txt"}, docs + "closed/f.zip"},
        {{docs + "a.txt"}, root + "elsewhere.zip"},
    });
    const QStringList after = rowNames();
    EXPECT_EQ(after.indexOf("x"), after.indexOf("x.zip") + 1);
    EXPECT_EQ(rowNames(rowNamed("sub")).last(), "e.zip") << "the end of the expanded folder";
    EXPECT_EQ(selectedNames(), (QStringList{"e.zip", "x"}));
    EXPECT_EQ(after.size(), names.size() + 1);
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

    QList<TreeItemPtr> gone;
    EXPECT_TRUE(globalMoveToTrashOfSelectItem(pane.m_model, {}, gone));
    EXPECT_TRUE(gone.isEmpty());
}

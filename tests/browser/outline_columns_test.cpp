#include "itemviews/outline_columns.h"
#include "itemviews/outline_model.h"
#include "itemviews/outline_view.h"
#include "browser_fixtures.h"
#include "services/size_text.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace browser_test;

namespace {

// What the view itself measures for a column over its rows (a protected member, reached through a
// pointer taken where it is public).
struct ContentsWidth : QTreeView {
    static int of(const QTreeView* view, int column)
    {
        int (QTreeView::*measure)(int) const = &ContentsWidth::sizeHintForColumn;
        return (view->*measure)(column);
    }
};

class OutlineColumns : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = scratch("columns") + u'/';
        writeFile(root + "Docs/a folder/inner.txt");
        writeFile(root + "Docs/notes.txt", QByteArray(1500, 'x'));
        writeFile(root + "Docs/big.zip", "zip");
        backend.builders[root + "Docs/big.zip"] = [](ZipTree& t) {
            EntryTreeBuilder b(t);
            b.add("reports/2024/q4.txt", 10, "2024-12-28 23:59:58");
            b.add("a movie of some length.mkv", 999'900'000, "2023-08-08 18:38:48");
            b.add("slides.odp", 123'456, "2021-01-01 00:00:00");
            b.add("empty/");
        };
        pane.m_iSortBy = SortBy::name;
        pane.resize(1400, 500);
        pane.show();
        QApplication::processEvents();
    }

    QHeaderView* header() const { return pane.m_ctrlArchiveTable->header(); }

    // Settles the fitting that waits for the event loop.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // The name column fills what the others leave, and every other shown column holds its title and
    // the texts of the rows shown, without much more room than the widest of them.
    void expectFitted(const char* where)
    {
        SCOPED_TRACE(where);
        ZipOutlineView* view = pane.m_ctrlArchiveTable;
        ASSERT_GT(pane.m_model->rowCount(), 0);
        int others = 0;
        for (int column = 1; column < header()->count(); ++column) {
            if (header()->isSectionHidden(column))
                continue;
            SCOPED_TRACE(column);
            const int width = header()->sectionSize(column);
            const int needed = std::max(header()->sectionSizeHint(column), ContentsWidth::of(view, column));
            EXPECT_GE(width, needed);
            // The date and size columns are as wide as the widest text of their format: a little more
            // than the rows shown may need, never a generous guess.
            EXPECT_LE(width, std::max(needed, header()->minimumSectionSize()) + 3 * view->fontMetrics().averageCharWidth());
            EXPECT_EQ(header()->sectionResizeMode(column), QHeaderView::Interactive) << "the user can drag it";
            others += width;
        }
        EXPECT_EQ(header()->sectionSize(0), view->viewport()->width() - others);
        EXPECT_GT(header()->sectionSize(0), others) << "a wide window leaves the name most of the room";
        EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    }

    QModelIndex rowNamed(const QString& name) const
    {
        for (int r = 0; r < pane.m_model->rowCount(); ++r)
            if (pane.m_model->data(pane.m_model->index(r, 0)).toString() == name)
                return pane.m_model->index(r, 0);
        return {};
    }

    QString root;
    FakeBackend backend;
    ArchiveViewController pane;
};

}  // namespace

TEST_F(OutlineColumns, NameTakesTheRestAndTheOthersFitTheirTextsInFoldersAndArchives)
{
    pane.autoJudgeShowContent(root, "Docs", OperateFileType::LocalDirectory, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));
    settle();
    expectFitted("local folder");

    const QModelIndex archive = rowNamed(QStringLiteral("big.zip"));
    ASSERT_TRUE(archive.isValid());
    pane.m_ctrlArchiveTable->selectionModel()->setCurrentIndex(
        archive, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QSignalSpy loaded(&pane, &ArchiveViewController::contentLoaded);
    pane.doubleClickArchiveTable();
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(30000));
    settle();
    expectFitted("archive");

    // A narrower window: the name gives up the room, the others keep their fit.
    const int kind = int(ColumnIdentifier::kind);
    const int kindWidth = header()->sectionSize(kind);
    pane.resize(900, 500);
    settle();
    expectFitted("narrower window");
    EXPECT_EQ(header()->sectionSize(kind), kindWidth);
}

TEST_F(OutlineColumns, AColumnTheUserWidenedKeepsItsWidth)
{
    pane.autoJudgeShowContent(root, "Docs", OperateFileType::LocalDirectory, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));
    settle();
    const int kind = int(ColumnIdentifier::kind);
    const int size = int(ColumnIdentifier::size);
    const int sizeWidth = header()->sectionSize(size);
    const int chosen = header()->sectionSize(kind) + 150;
    // As a drag on the column's edge does.
    header()->resizeSection(kind, chosen);
    settle();
    const int others = header()->sectionSize(1) + sizeWidth + chosen
                       + (header()->isSectionHidden(4) ? 0 : header()->sectionSize(4));
    EXPECT_EQ(header()->sectionSize(0), pane.m_ctrlArchiveTable->viewport()->width() - others);

    // Another folder refits the columns the user left alone, never the one widened.
    QSignalSpy loaded(&pane, &ArchiveViewController::contentLoaded);
    pane.ShowLocalDirectoryContent(root + "Docs/a folder");
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(30000));
    settle();
    ASSERT_EQ(pane.m_model->rowCount(), 1);
    EXPECT_EQ(header()->sectionSize(kind), chosen);
    EXPECT_EQ(header()->sectionSize(size), sizeWidth);
}

TEST(OutlineColumnWidths, FixedFormatsFitTheirWidestTexts)
{
    QTreeView view;
    const struct {
        QString text;
        int (*widest)(const QTreeView*);
    } cases[] = {
        {QStringLiteral("2088-08-28 18:58:58"), &OutlineColumnFitter::widestDateWidth},
        {QStringLiteral("1999-11-11 11:11:11"), &OutlineColumnFitter::widestDateWidth},
        {globalConvertSize(999), &OutlineColumnFitter::widestSizeWidth},
        {globalConvertSize(999'949'999), &OutlineColumnFitter::widestSizeWidth},
        {globalConvertSize(888'800'000'000'000), &OutlineColumnFitter::widestSizeWidth},
        {globalConvertSize(std::numeric_limits<qint64>::max()), &OutlineColumnFitter::widestSizeWidth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_GE(c.widest(&view), OutlineColumnFitter::cellWidth(&view, c.text));
        EXPECT_GT(OutlineColumnFitter::cellWidth(&view, c.text), view.fontMetrics().horizontalAdvance(c.text))
            << "a cell has margins";
    }
}

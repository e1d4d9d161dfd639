/*
 * Tests for the open panel, a file dialog that takes its names from the name field and its accept
 * button. They cover choosing files and folders together, entering a folder by a double click, and
 * the pane's add button. The add button opens the panel window-modal, enters typed folder paths,
 * refuses the root folder alone and lists the other choices in the pane. A last test checks that
 * the list columns grow to fit long names.
 */
#include "browser/prompt_view.h"
#include "itemviews/open_panel.h"
#include "itemviews/path_control.h"
#include "browser_fixtures.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace browser_test;

namespace {

// Returns null when the panel has no button box, for example with a native dialog, so callers
// assert on the result.
QPushButton* acceptButton(QFileDialog& panel)
{
    auto* box = panel.findChild<QDialogButtonBox*>();
    return box ? box->button(QDialogButtonBox::Open) : nullptr;
}

// Types names into the panel's name field, as the user does ("a" or "\"a\" \"b\"").
void type(QFileDialog& panel, const QString& names)
{
    // The field is found by its object name, so this only works on the widget-based dialog, not a
    // native one.
    auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(field);
    field->setText(names);
    // Lets the panel react to the new text, so the accept button's state is current before it is
    // read or clicked.
    QCoreApplication::processEvents();
}

// The dialog holds both a tree and a list view and shows only one of them, depending on its view
// mode, so the visible one is the one the user clicks.
QAbstractItemView* visibleView(QFileDialog& panel)
{
    for (auto* view : panel.findChildren<QAbstractItemView*>())
        if (view->isVisible() && (view->objectName() == "treeView" || view->objectName() == "listView"))
            return view;
    return nullptr;
}

}  // namespace

TEST(OpenPanel, ChoosesFoldersAndFilesWhileADoubleClickEntersAFolder)
{
    const QString root = scratch("openpanel") + u'/';
    writeFile(root + "note.txt");
    writeFile(root + "b.txt");
    writeFile(root + "a/inner.txt");

    struct Case {
        const char* typed;
        QStringList chosen;
    };
    // Quoted names choose several entries at once, and a folder may be chosen alongside a file, as
    // in the second case.
    const Case cases[] = {
        {"a", {root + "a"}},
        {"\"note.txt\" \"a\"", {root + "note.txt", root + "a"}},
        {"\"note.txt\" \"b.txt\"", {root + "note.txt", root + "b.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        OpenPanel panel(QStringLiteral("Choose"));
        panel.setDirectory(root);
        panel.show();
        QSignalSpy spy(&panel, &QFileDialog::filesSelected);
        type(panel, QString::fromUtf8(c.typed));
        QPushButton* button = acceptButton(panel);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), "Choose") << "not relabelled for a folder";
        ASSERT_TRUE(button->isEnabled());
        button->click();
        EXPECT_EQ(panel.result(), QDialog::Accepted);
        ASSERT_EQ(spy.count(), 1);
        // The spy's single emission carries the chosen paths as its first argument, and they are
        // sorted because the panel's order is not part of the contract.
        QStringList chosen = spy.first().at(0).toStringList();
        chosen.sort();
        QStringList expected = c.chosen;
        expected.sort();
        EXPECT_EQ(chosen, expected);
    }

    // A double click on a folder enters it and chooses nothing; folders cannot be made here.
    OpenPanel panel(QStringLiteral("Choose"));
    panel.setDirectory(root);
    panel.show();
    QSignalSpy spy(&panel, &QFileDialog::filesSelected);
    QAbstractItemView* view = visibleView(panel);
    ASSERT_TRUE(view);
    QModelIndex folder;
    // The panel's file model fills in its rows after the dialog is shown, so the test polls until
    // the row "a" exists.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
            if (view->model()->index(r, 0, view->rootIndex()).data().toString() == "a")
                folder = view->model()->index(r, 0, view->rootIndex());
        return folder.isValid();
    }));
    view->scrollTo(folder);
    const QPoint at = view->visualRect(folder).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    // Entering the folder shows as the panel's directory moving to "a" while the panel stays open
    // with nothing emitted.
    EXPECT_EQ(QDir(panel.directory()).absolutePath(), QDir(root + "a").absolutePath());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(acceptButton(panel)->text(), "Choose");
    auto* newFolder = panel.findChild<QWidget*>(QStringLiteral("newFolderButton"));
    ASSERT_TRUE(newFolder);
    EXPECT_FALSE(newFolder->isEnabled());
}

TEST(OpenPanel, TheAddButtonRefusesTheRootFolderAloneAndShowsOtherChoices)
{
    const QString root = scratch("addbutton") + u'/';
    writeFile(root + "note.txt");
    writeFile(root + "a/inner.txt");
    FakeBackend backend;
    ArchiveViewController pane;
    pane.resize(800, 600);
    pane.show();

    // Clicks the prompt view's add button and returns whichever open panel under the pane's window
    // is now visible, or null if none appeared.
    const auto openPanel = [&]() -> OpenPanel* {
        pane.m_ctrlPromptView->m_ctrButton->click();
        const QList<OpenPanel*> panels = pane.window()->findChildren<OpenPanel*>();
        for (OpenPanel* p : panels)
            if (p->isVisible())
                return p;
        return nullptr;
    };

    OpenPanel* panel = openPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_EQ(acceptButton(*panel)->text(), localizedString("msg.choose"));
    // A typed folder path is entered, not chosen.
    type(*panel, QStringLiteral("/"));
    acceptButton(*panel)->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->directory().absolutePath(), QStringLiteral("/"));
    EXPECT_EQ(visibleAlert(pane), nullptr);
    type(*panel, root + "a/");
    acceptButton(*panel)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(QDir(panel->directory()).absolutePath(), QDir(root + "a").absolutePath());
    panel->close();
    // The root folder alone, however it was chosen, is refused.
    pane.didChooseFiles({QStringLiteral("/")});
    QMessageBox* alert = visibleAlert(pane);
    ASSERT_TRUE(alert) << "the root folder can be chosen, and is refused";
    EXPECT_EQ(alertText(*alert), localizedString("msg.promptRootDir"));
    alert->close();
    // After the refusal the prompt stays shown, since nothing was opened.
    EXPECT_FALSE(pane.m_ctrlPromptView->isHidden());

    panel = openPanel();
    ASSERT_TRUE(panel);
    panel->setDirectory(root);
    type(*panel, QStringLiteral("\"note.txt\" \"a\""));
    acceptButton(*panel)->click();
    // The chosen files are read off the GUI thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.m_model->rowCount() == 2 && !pane.isLoading(); }, 30000));
    EXPECT_TRUE(pane.m_ctrlPromptView->isHidden());
    EXPECT_EQ(pane.m_ctrlPathControl->stringValue(), "Untitled");
    EXPECT_EQ(pane.m_model->rowCount(), 2);
}

TEST(OpenPanel, ColumnsFitTheirContents)
{
    const QString root = scratch("columns") + u'/';
    const QString longName = QStringLiteral("a-rather-long-file-name-that-the-default-column-would-cut.txt");
    writeFile(root + longName);
    OpenPanel panel(QStringLiteral("Choose"));
    panel.resize(900, 500);
    panel.setDirectory(root);
    panel.show();
    auto* tree = panel.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(tree);
    ASSERT_TRUE(tree->isVisible());
    // The row appears after the model loads, and the column is widened after that, so both are
    // awaited: the first column must end up wider than the long name's text.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return tree->model()->rowCount(tree->rootIndex()) == 1
               && tree->columnWidth(0) > tree->fontMetrics().horizontalAdvance(longName);
    }));
}

/*
 * Tests OpenPanelEx by driving it as a user does: a name is typed into the panel and its Open
 * button is pressed, then the chosen paths, result, visibility and access checks are read back.
 * The rows show that only-allow paths and the enable filter turn choices away, and that a start
 * folder that does not exist opens its nearest existing ancestor. FolderPanelPicker is tested on
 * top of the panel. It hands a writable folder to its callback with a bookmark, and for an
 * unwritable one it shows a message box instead. NoWrite objects are held only across the steps
 * they should affect.
 */
#include "dialogs/folder_panel_picker.h"
#include "dialogs/open_panel_ex.h"
#include "model/strings.h"
#include "over_view_cases.h"
#include "support/no_write_access.h"
#include "services/access_check.h"
#include "services/bookmark_manager.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Converts the std::string path from the test environment into a QString. Each test passes its own
// hint.
QString scratch(const char* hint)
{
    return QString::fromStdString(brambole::test::makeScratchDir(hint));
}

// Types a name into the panel and presses its button, as the user does.
void chooseByName(QFileDialog& panel, const QString& name)
{
    // Finds the name field by its object name. ASSERT_TRUE here returns only from this helper, so
    // the calling test goes on and its own expectations report the failure.
    auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(field);
    field->setText(name);
    // Gives the dialog a turn of the event loop to react to the typed text before the button is
    // pressed.
    QCoreApplication::processEvents();
    auto* box = panel.findChild<QDialogButtonBox*>();
    ASSERT_TRUE(box);
    // The button is found by its Open role rather than by its label.
    QPushButton* button = box->button(QDialogButtonBox::Open);
    ASSERT_TRUE(button);
    // The click runs synchronously. An accepted name closes the panel, while a refused one leaves
    // it visible with nothing chosen.
    button->click();
}

using NoWrite = brambole::test::NoWriteAccess;

}  // namespace

TEST(OpenPanelEx, FolderPanelChoosesOneFolderAndRefusesWhatItsFiltersRefuse)
{
    const QString root = scratch("panelex");
    QDir(root).mkpath(QStringLiteral("a"));
    QDir(root).mkpath(QStringLiteral("b"));
    struct Case {
        const char* name;
        QString onlyAllow;
        bool rootFilter;
        QString typed;
        QString chosen;  // empty: refused, the panel stays open
    };
    // Typed names are relative to root, so "a" becomes root + "/a". "/" is absolute and is refused
    // only while globalPanelShouldEnable is set: compare the fourth and fifth rows.
    const Case cases[] = {
        {"a folder", {}, true, "a", root + "/a"},
        {"the only allowed folder", root + "/b", false, "b", root + "/b"},
        {"another than the allowed one", root + "/b", false, "a", {}},
        {"the root folder", {}, true, "/", {}},
        {"the root folder without the filter", {}, false, "/", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new panel for each row, so one row's filters never carry over to the next.
        OpenPanelEx panel;
        panel.setCanChooseFiles(false);
        panel.setCanChooseDirectories(true);
        panel.setCanCreateDirectories(true);
        panel.setPrompt(QStringLiteral("Extract"));
        panel.setOnlyAllowPath(c.onlyAllow);
        if (c.rootFilter)
            panel.setShouldEnable(&globalPanelShouldEnable);
        // The start folder is what makes the relative names in the table resolve under root.
        panel.setDirectoryPath(root);
        panel.show();
        chooseByName(panel, c.typed);
        // An empty expected path means a refusal, which is seen as the panel still showing with no
        // chosen paths.
        if (c.chosen.isEmpty()) {
            EXPECT_TRUE(panel.isVisible());
            EXPECT_TRUE(panel.chosenPaths().isEmpty());
        } else {
            EXPECT_EQ(panel.result(), QDialog::Accepted);
            EXPECT_EQ(panel.chosenPaths(), QStringList{c.chosen});
        }
    }
}

// One panel is reused for every row, so each setDirectoryPath replaces the last one. The prompt
// also becomes the window title.
TEST(OpenPanelEx, TitleFollowsThePromptAndAMissingStartFolderOpensItsParent)
{
    const QString root = scratch("panelstart");
    QDir(root).mkpath(QStringLiteral("a"));
    OpenPanelEx panel;
    panel.setCanChooseFiles(false);
    panel.setCanChooseDirectories(true);
    panel.setPrompt(QStringLiteral("Compress"));
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Compress"));
    // For a missing start, the nearest existing ancestor opens. Two missing levels under a fall
    // back to root/a, and the missing Desktop falls back to root itself.
    const std::pair<QString, QString> starts[] = {
        {root + "/a", root + "/a"},
        {root + "/a/gone/deeper", root + "/a"},
        {root + "/Desktop", root},
    };
    for (const auto& [asked, opened] : starts) {
        panel.setDirectoryPath(asked);
        EXPECT_EQ(panel.directory().absolutePath(), opened) << asked.toStdString();
    }
}

// With a file chosen, the access check passes even under NoWrite, and SaveToBookMark leaves no
// bookmark for the file. The folder picker then bookmarks the writable folder it hands on.
TEST(OpenPanelEx, AccessCheckAndGrantsAfterTheChoice)
{
    const QString root = scratch("panelgrant");
    QDir(root).mkpath(QStringLiteral("f"));
    QFile file(root + "/file.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QWidget window;
    window.show();
    OpenPanelEx filePanel;
    filePanel.setCanChooseFiles(true);
    filePanel.setDirectoryPath(root);
    filePanel.show();
    chooseByName(filePanel, QStringLiteral("file.txt"));
    ASSERT_EQ(filePanel.chosenPaths(), QStringList{root + "/file.txt"});
    {
        NoWrite denied;
        EXPECT_TRUE(filePanel.isHaveAccessPermission(&window, true)) << "a chosen file passes untested";
    }
    filePanel.SaveToBookMark();
    EXPECT_FALSE(BookmarkManager::share().isBookmarkExist(QUrl::fromLocalFile(root + "/file.txt")));

    // The picker: a folder that may be written reaches the caller, granted; one that may not is told.
    FolderPanelPicker picker(&window);
    // Collects every folder the picker hands on. Its size later shows whether /proc got through.
    QStringList reached;
    FolderPanelRequest request;
    request.strDefaultDirPath = root;
    request.strPrompt = QStringLiteral("Extract");
    picker.chooseFolder(request, [&](const QString& folder) { reached << folder; });
    ASSERT_TRUE(picker.currentPanel());
    // Window-modal: the panel blocks only the window it belongs to.
    EXPECT_EQ(picker.currentPanel()->windowModality(), Qt::WindowModal);
    chooseByName(*picker.currentPanel(), QStringLiteral("f"));
    EXPECT_EQ(reached, QStringList{root + "/f"});
    EXPECT_TRUE(BookmarkManager::share().isBookmarkExist(QUrl::fromLocalFile(root + "/f")));

    // /proc takes no new file, not even from root, so the probe fails there too.
    {
        NoWrite denied;
        picker.chooseFolder(request, [&](const QString& folder) { reached << folder; });
        chooseByName(*picker.currentPanel(), QStringLiteral("/proc"));
        // Lets the refusal's message box appear before the NoWrite scope ends.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(reached.size(), 1) << "a folder that may not be written does not reach the caller";
    // /proc is bookmarked even though it never reached the caller.
    EXPECT_TRUE(BookmarkManager::share().isBookmarkExist(QUrl::fromLocalFile("/proc"))) << "granted first";
    // Told with the refusal's own text and the folder it is about.
    QString told;
    // Searches every top-level widget for the visible box and closes it, so no box stays up for
    // later tests.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
            told = box->informativeText();
            box->close();
        }
    // The expected informative text is the localized refusal, a newline, then the path it refers
    // to.
    EXPECT_EQ(told, localizedString(QStringLiteral("msg.dirNoWritePermission")) + u'\n' + QStringLiteral("/proc"));
}

// The folder chosen in the panel is removed before the check runs (another program, a slow mount):
// the check fails and says so instead of handing on a folder that is not there.
TEST(OpenPanelEx, AChosenFolderThatVanishedFailsTheAccessCheck)
{
    const QString root = scratch("panelgone");
    QDir(root).mkpath(QStringLiteral("g"));
    QWidget window;
    window.show();
    OpenPanelEx panel;
    panel.setCanChooseFiles(false);
    panel.setCanChooseDirectories(true);
    panel.setDirectoryPath(root);
    panel.show();
    chooseByName(panel, QStringLiteral("g"));
    ASSERT_EQ(panel.chosenPaths(), QStringList{root + "/g"});
    // The check passes while g still exists, so the later failure can only come from its removal.
    ASSERT_TRUE(panel.isHaveAccessPermission(&window, false));
    ASSERT_TRUE(QDir(root).rmdir(QStringLiteral("g")));
    EXPECT_FALSE(panel.isHaveAccessPermission(&window, true));
    QCoreApplication::processEvents();
    bool told = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
            // The path may stand in either the main text or the informative text of the box.
            told = box->text().contains(QStringLiteral("/g")) || box->informativeText().contains(QStringLiteral("/g"));
            box->close();
        }
    EXPECT_TRUE(told);
}

// A chosen folder that may be read but not written passes the check for the access that it allows only.
// /proc takes no new file, not even from root.
TEST(OpenPanelEx, AReadableFolderPassesOnlyAReadingCheck)
{
    QWidget window;
    window.show();
    OpenPanelEx panel;
    panel.setCanChooseFiles(false);
    panel.setCanChooseDirectories(true);
    panel.show();
    // No start folder is set, so the absolute path is typed.
    chooseByName(panel, QStringLiteral("/proc"));
    ASSERT_EQ(panel.chosenPaths(), QStringList{QStringLiteral("/proc")});
    NoWrite denied;
    // Only the reading check passes under NoWrite. Any check that includes writing fails.
    const std::pair<ReadWriteAccess, bool> rows[] = {
        {ReadWriteAccess::readOnly, true},
        {ReadWriteAccess::writeOnly, false},
        {ReadWriteAccess::readAndWrite, false},
    };
    for (const auto& [access, passes] : rows) {
        // The enum is traced as an int so a failing row can be told apart.
        SCOPED_TRACE(int(access));
        EXPECT_EQ(panel.isHaveAccessPermission(&window, false, access), passes);
    }
}

// With a view to stand over, the panel hangs from it like a sheet.
TEST(OpenPanelEx, APanelWithADisplayAreaStandsOverThatView)
{
    // The panel is a child of the window. The shared helper checks that the returned frame is
    // centred across the view with its top on the view's top.
    expectStandsOverEachView([](QWidget* window, QWidget* view) {
        OpenPanelEx panel(window);
        panel.setDisplayAreaView(view);
        panel.show();
        return panel.frameGeometry();
    });
}

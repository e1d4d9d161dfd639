/*
 * Tests the toolbar's selection labels and its Compress, Extract and File menus. The fixture shows
 * a MainWindowController and swaps every launcher in toolbarLaunchers() for a recorder that
 * appends "name arguments" to calls. A test sets the global selection g_sCurSelectTableInfo,
 * clicks a button or triggers an action, then compares calls or the menu's entries. TearDown
 * clears both the launchers and the selection, because they are globals that would otherwise carry
 * into the next test.
 */
#include "browser/archive_view_controller.h"
#include "model/settings_records.h"
#include "model/strings.h"
#include "shell/main_view.h"
#include "shell/main_window.h"
#include "shell/selection_state.h"
#include "shell/toolbar_launchers.h"
#include "shell/toolbar_menus.h"

#include <QApplication>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// Lets GoogleTest print a QString as quoted text when an expectation fails, instead of as raw
// bytes.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A tree row whose FileInfo holds only a path and a type. Rows that must count as archives pass
// LocalArchiveFile, since the default is a plain local file.
TreeItemPtr fileItem(const QString& path, OperateFileType type = OperateFileType::LocalNormalFile)
{
    auto info = std::make_shared<FileInfo>();
    info->m_strFilePath = path;
    info->m_iType = type;
    return std::make_shared<TreeItem>(info);
}

// Looks the text up through localizedString, so expectations follow the current translation rather
// than fixed English.
QString msg(const char* key)
{
    return localizedString(QLatin1String(key));
}

// The menu's entries as text: a submenu as "title: item | item", a separator as "-".
QStringList entries(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            out << "-";
        } else if (QMenu* sub = a->menu()) {
            QStringList items;
            for (QAction* s : sub->actions())
                items << s->text();
            out << a->text() + ": " + items.join(" | ");
        } else {
            out << a->text();
        }
    }
    return out;
}

TEST(ToolbarMenus, SelectionTextsNameTheFirstItem)
{
    struct Row {
        QList<TreeItemPtr> items;
        const char* text;
    };
    const QString name26 = "abcdefghijklmnopqrstuvwxyz";      // 26 characters: whole
    const QString name27 = "abcdefghijklmnopqrstuvwxyz0";     // 27 characters: 12 + "..." + 11
    ASSERT_EQ(name26.size(), 26);
    ASSERT_EQ(name27.size(), 27);
    // Names over 26 characters keep 12 leading and 11 trailing characters around "...". For
    // example, "Quarterly-report-final-version-2.pdf" becomes "Quarterly-re" + "..." +
    // "rsion-2.pdf". A selection of two or more items adds a further "...".
    const Row rows[] = {
        {{}, ""},
        {{fileItem("/d/" + name26)}, "abcdefghijklmnopqrstuvwxyz"},
        {{fileItem("/d/" + name27)}, "abcdefghijkl...qrstuvwxyz0"},
        {{fileItem("/d/Quarterly-report-final-version-2.pdf")}, "Quarterly-re...rsion-2.pdf"},
        {{fileItem("/d/Quarterly-report-final-version-2.pdf"), fileItem("/d/b")}, "Quarterly-re...rsion-2.pdf..."},
        {{fileItem("/d/R&D.zip"), fileItem("/d/b"), fileItem("/d/c")}, "R&D.zip..."},
        {{std::make_shared<TreeItem>(), fileItem("/d/b")}, ""},  // the first row carries no file
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        UserSelectTableInfo s;
        s.sSelectItems = r.items;
        EXPECT_EQ(getSelectItemMenuShowText(s), QString::fromUtf8(r.text));
    }
    // The name in a title is plain text: "&" shows as itself, never as a mnemonic.
    EXPECT_EQ(selectionMenuTitle("msg.compress", "R&D.zip"), msg("msg.compress") + " \"R&&D.zip\"");
    // The list starts non-empty so the result shows that the old entry is replaced, not appended
    // to, and that the row without a file is skipped.
    QStringList paths{"stale"};
    globalGetFileFromTreeItem({fileItem("/a"), std::make_shared<TreeItem>(), fileItem("/b")}, paths);
    EXPECT_EQ(paths, (QStringList{"/a", "/b"}));
}

// Every launcher is replaced by a recorder, so a test sees what was launched and with which paths
// without running any job.
class ToolbarMenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keeps the application alive when a test's windows or menus close.
        QApplication::setQuitOnLastWindowClosed(false);
        window.show();
        ToolbarLaunchers& l = toolbarLaunchers();
        // Makes a recorder for one launcher: it logs the launcher's name and the paths joined by
        // commas.
        auto record = [this](const char* name) {
            return [this, name](const QStringList& paths) { calls << QString(name) + " " + paths.join(","); };
        };
        l.compressAsDefault = record("compressAsDefault");
        l.compressAsDesktop = record("compressAsDesktop");
        l.packageAsDefault = record("packageAsDefault");
        l.packageAsDesktop = record("packageAsDesktop");
        l.uncompressAsDefault = record("uncompressAsDefault");
        l.uncompressAsDesktop = record("uncompressAsDesktop");
        // Logs whether the widget passed in is the window's main view controller, and which mode
        // was asked for.
        l.compressAsCustom = [this](QWidget* on, const QStringList& paths, CompressViewSetModel mode) {
            calls << QStringLiteral("compressAsCustom %1 %2 %3")
                         .arg(on == window.mainViewController() ? "main" : "other")
                         .arg(paths.join(","))
                         .arg(mode == CompressViewSetModel::compress ? "compress" : "package");
        };
        // The bool grant argument is formatted as a number, so it shows as 0 or 1 in calls.
        l.uncompressAsCustom = [this](QWidget* on, const QStringList& paths, const QString& folder, bool grant) {
            calls << QStringLiteral("uncompressAsCustom %1 %2 %3 %4")
                         .arg(on == &pane ? "pane" : "other", paths.join(","), folder)
                         .arg(grant);
        };
        l.addFilesToList = [this] { calls << "add"; };
        l.testArchive = [this](QWidget* on, const QString& path) {
            calls << QStringLiteral("test %1 %2").arg(on == &window ? "window" : "other", path);
        };
    }
    void TearDown() override
    {
        // Resets the global launchers and selection so that no recorder bound to this fixture
        // outlives it.
        toolbarLaunchers() = {};
        g_sCurSelectTableInfo.clearUp();
    }
    // Stores pane, outline and items together in the global selection, making a complete selection
    // record.
    void select(const QList<TreeItemPtr>& items) { globalUpdateSelectTableInfoAndState(&pane, &outline, items); }
    // Chooses the item of a submenu by its position.
    void choose(QMenu* menu, int submenu, int item)
    {
        // Triggers the action directly, so the menu need not be open. The positions must exist, or
        // at() fails.
        menu->actions().at(submenu)->menu()->actions().at(item)->trigger();
    }

    MainWindowController window;
    QWidget pane;
    QTreeView outline{&pane};
    QStringList calls;
};

TEST_F(ToolbarMenusTest, CompressAndExtractMenusNameTheSelectionAndLaunchOnIt)
{
    select({fileItem("/d/R&D.zip", OperateFileType::LocalArchiveFile), fileItem("/d/b.zip", OperateFileType::LocalArchiveFile)});
    window.toolbarButton(MainToolbarPos::compress)->click();
    QMenu* compress = window.compressMenu();
    EXPECT_TRUE(compress->isVisible());
    // The "&" is doubled because the title is shown as plain text. The "..." marks that a second
    // item is selected.
    const QString named = " \"R&&D.zip...\"";
    EXPECT_EQ(entries(compress),
              (QStringList{msg("msg.compress") + named + ": " + msg("msg.compressDefault") + " | " +
                               msg("msg.compressDesktop") + " | " + msg("msg.compress..."),
                           msg("msg.package") + named + ": " + msg("msg.packageDefault") + " | " +
                               msg("msg.packageDesktop") + " | " + msg("msg.package...")}));
    compress->hide();
    window.toolbarButton(MainToolbarPos::uncompress)->click();
    QMenu* extract = window.uncompressMenu();
    EXPECT_EQ(entries(extract), (QStringList{msg("msg.extract") + named + ": " + msg("msg.extractDefault") + " | " +
                                             msg("msg.extractDeskstop") + " | " + msg("msg.extract...")}));
    extract->hide();

    // Every item hands the selection's paths, read when it is chosen, to its launcher.
    _G_.sUserLastSelect.strUncompressStorePath = "/last";
    // The row without a file is dropped from the paths. Test takes only the first path.
    select({fileItem("/d/a.txt"), std::make_shared<TreeItem>(), fileItem("/d/b")});
    // Compress has two submenus of three items each, so calls follows this loop's order.
    for (int sub = 0; sub < 2; ++sub)
        for (int item = 0; item < 3; ++item)
            choose(compress, sub, item);
    for (int item = 0; item < 3; ++item)
        choose(extract, 0, item);
    window.clickTestButton();
    EXPECT_EQ(calls, (QStringList{"compressAsDefault /d/a.txt,/d/b", "compressAsDesktop /d/a.txt,/d/b",
                                  "compressAsCustom main /d/a.txt,/d/b compress", "packageAsDefault /d/a.txt,/d/b",
                                  "packageAsDesktop /d/a.txt,/d/b", "compressAsCustom main /d/a.txt,/d/b package",
                                  "uncompressAsDefault /d/a.txt,/d/b", "uncompressAsDesktop /d/a.txt,/d/b",
                                  "uncompressAsCustom pane /d/a.txt,/d/b /last 0", "test window /d/a.txt"}));

    // Without a selection the buttons open nothing and the actions launch nothing.
    calls.clear();
    window.disableAllOptionButtons();
    window.clickCompressButton();
    window.clickUncompressButton();
    EXPECT_FALSE(window.compressMenu()->isVisible());
    EXPECT_FALSE(window.uncompressMenu()->isVisible());
    // These menus still hold the actions built earlier, so this checks that the actions themselves
    // launch nothing, and not just that the buttons stay shut.
    choose(compress, 0, 0);
    choose(extract, 0, 0);
    window.clickTestButton();
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(ToolbarMenusTest, LaunchesNeedTheWholeSelectionRecord)
{
    struct Case {
        const char* name;
        bool hasPane;
        bool hasOutline;
        std::optional<QList<TreeItemPtr>> items;
        QStringList launched;
    };
    // A launch needs a complete record: a pane, an outline and an item list. An empty list still
    // counts, so compress runs with no paths, while Test has no first item to use.
    const Case cases[] = {
        {"pane, outline and items", true, true, QList{fileItem("/d/a")}, {"compressAsDefault /d/a", "test window /d/a"}},
        {"an empty list is still a record", true, true, QList<TreeItemPtr>{}, {"compressAsDefault "}},
        {"no pane", false, true, QList{fileItem("/d/a")}, {}},
        {"no outline", true, false, QList{fileItem("/d/a")}, {}},
        {"no item list", true, true, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        // The fields are written one at a time, bypassing select(), so that incomplete records can
        // be built.
        g_sCurSelectTableInfo.sViewController = c.hasPane ? &pane : nullptr;
        g_sCurSelectTableInfo.sOutlineView = c.hasOutline ? &outline : nullptr;
        g_sCurSelectTableInfo.sSelectItems = c.items;
        EXPECT_EQ(g_sCurSelectTableInfo.isUserSelectTableItems(), c.hasPane && c.hasOutline && c.items.has_value());
        window.compressAsDefaultMain();
        window.clickTestButton();
        EXPECT_EQ(calls, c.launched);
    }
}

TEST_F(ToolbarMenusTest, FileMenuOffersAddOnlyForTheListOfChosenItems)
{
    auto* browser = new ArchiveViewController;
    // Uses its own main window whose only pane is the archive browser, so the File menu's content
    // depends on that browser.
    MainWindowController main(new MainViewController(MainViewController::Panes{nullptr, browser, nullptr}, nullptr));
    main.show();
    main.toolbarButton(MainToolbarPos::file)->click();
    EXPECT_TRUE(main.fileMenu()->isVisible());
    EXPECT_EQ(entries(main.fileMenu()), (QStringList{msg("msg.open..."), "-", msg("msg.close")}));
    main.fileMenu()->hide();

    // Marks the browser as showing the user's chosen items. Only then does the File menu add
    // "Add...".
    browser->m_sViewContentInfo.iContentSources = ContentSources::userSelect;
    browser->m_sViewContentInfo.strContentPath = "/d";
    main.clickViewButton();
    EXPECT_EQ(entries(main.fileMenu()), (QStringList{msg("msg.open..."), "-", msg("msg.add..."), "-", msg("msg.close")}));
    // Position 2 is "Add...", after "Open..." and the separator.
    main.fileMenu()->actions().at(2)->trigger();
    EXPECT_EQ(calls, (QStringList{"add"}));
    main.fileMenu()->hide();
}

}  // namespace

namespace {

// What a menu holds as its children once deferred deletions have run: its submenus and its entries.
struct MenuChildren {
    qsizetype menus;
    qsizetype actions;
    bool operator==(const MenuChildren&) const = default;
};

// Runs the pending deferred deletions first, so menus dropped by a rebuild are not counted.
// findChildren searches recursively, so each submenu's own actions are counted too.
MenuChildren childrenOf(QMenu* menu)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return {menu->findChildren<QMenu*>().size(), menu->findChildren<QAction*>().size()};
}

}  // namespace

// Each click builds the menu anew; what it replaces goes, so clicks leave no more behind than one.
TEST_F(ToolbarMenusTest, RebuiltMenusLeaveNothingOfTheirFormerContents)
{
    select({fileItem("/d/a.zip", OperateFileType::LocalArchiveFile)});
    struct Button {
        void (MainWindowController::*click)();
        QMenu* menu;
        qsizetype submenus;
    };
    // Expected submenus: File has none, Extract one, Compress two.
    const Button buttons[] = {{&MainWindowController::clickViewButton, window.fileMenu(), 0},
                              {&MainWindowController::clickUncompressButton, window.uncompressMenu(), 1},
                              {&MainWindowController::clickCompressButton, window.compressMenu(), 2}};
    for (const Button& button : buttons) {
        SCOPED_TRACE(button.submenus);
        (window.*button.click)();
        button.menu->hide();
        // The counts after one build are the baseline.
        const MenuChildren once = childrenOf(button.menu);
        EXPECT_EQ(once.menus, button.submenus);
        // Five more builds. Equal counts afterwards show that each rebuild freed what it replaced.
        for (int click = 0; click < 5; ++click) {
            (window.*button.click)();
            button.menu->hide();
        }
        EXPECT_EQ(childrenOf(button.menu), once);
    }
}

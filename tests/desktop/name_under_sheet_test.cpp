// A name typed in place while a job runs out of sight, under a window manager: the job's sheet waits
// until the name is given with Return, and no key meant for the name reaches it; a window that takes the
// keyboard meanwhile (an alert) leaves the name to be finished. The keys come from the X server
// (xdotool), so they go where a user's go.

#include "desktop/menu_preview_fixture.h"
#include "dialogs/alerts.h"
#include "itemviews/outline_view.h"
#include "support/held_job.h"

#include <QLineEdit>
#include <QMessageBox>

namespace {

using menu_preview::progressSheetShown;
using menu_preview::turnEventLoop;
using menu_preview::xdotool;
using window_test::WindowTest;

// The window with its own sheets; its folder as the archive pane shows it, Sample/sub open in the
// workspace.
class BusyWindowActions : public WindowTest {
public:
    void SetUp() override
    {
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("version")}), 0)
            << "xdotool is needed: scripts/install-deps test installs it";
        platform::setProgressSheetPresenter(&sheets);
        WindowTest::SetUp();
        window.resize(1000, 600);
        ASSERT_TRUE(showFolder());
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        platform::setProgressSheetPresenter(nullptr);
    }

    static bool keys(const QString& text) { return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text}); }
    static bool key(const char* name) { return xdotool({QStringLiteral("key"), QString::fromLatin1(name)}); }

    // The name editor open in either pane, with the keyboard.
    QLineEdit* typingEditor() const
    {
        for (ZipOutlineView* table : {archive->m_ctrlArchiveTable, workspace->m_ctrlWorkspaceTable})
            if (QLineEdit* editor = table->nameEditor(); editor && editor->hasFocus())
                return editor;
        return nullptr;
    }
    QModelIndex workspaceRow(const QString& name) const
    {
        QAbstractItemModel* model = workspace->m_ctrlWorkspaceTable->model();
        const QModelIndex top = model->index(0, 0);
        for (int r = 0; r < model->rowCount(top); ++r)
            if (model->index(r, 0, top).data().toString() == name)
                return model->index(r, 0, top);
        return {};
    }

    ProgressSheetDialogPresenter sheets{&window};
};

}  // namespace

// F2 and Edit > New Folder / New Text File in the archive pane, F2 in the workspace: half the name is
// typed, a job of a moment starts, and its sheet does not come while the name is typed; the rest of the
// name follows, Return gives it, and only then the sheet comes.
TEST_F(BusyWindowActions, TheSheetWaitsForTheNameBeingTyped)
{
    struct Road {
        const char* name;
        std::function<void(BusyWindowActions&)> start;
        const char* before;  // the item on disk before, relative to the sample folder
        const char* after;   // and after the name "abcd" was given
    };
    const Road roads[] = {
        {"F2 on a file", [](BusyWindowActions& t) {
             t.select({QStringLiteral("a.txt")});
             t.window.menuItems()->updateStates();
             ASSERT_TRUE(key("F2"));
         }, "a.txt", "abcd.txt"},
        {"Edit > New Folder", [](BusyWindowActions& t) {
             t.select({});
             t.window.menuItems()->updateStates();
             ASSERT_TRUE(key("ctrl+shift+n"));
         }, "new folder", "abcd"},
        {"Edit > New Text File", [](BusyWindowActions& t) {
             t.select({});
             t.window.menuItems()->updateStates();
             t.item("newTextFile")->trigger();
         }, "new file.txt", "abcd.txt"},
        {"F2 in the workspace", [](BusyWindowActions& t) {
             ZipOutlineView* rows = t.workspace->m_ctrlWorkspaceTable;
             rows->expand(rows->model()->index(0, 0));
             ASSERT_TRUE(waitUntil([&] { return t.workspaceRow(QStringLiteral("sub")).isValid(); }));
             rows->setFocus();
             rows->selectionModel()->setCurrentIndex(t.workspaceRow(QStringLiteral("sub")),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
             t.window.menuItems()->updateStates();
             ASSERT_TRUE(key("F2"));
         }, "sub", "abcd"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_TRUE(showFolder());
        road.start(*this);
        ASSERT_TRUE(waitUntil([&] { return typingEditor() != nullptr; })) << "no name opened for typing";
        ASSERT_TRUE(QFileInfo::exists(path(road.before)));
        ASSERT_TRUE(keys(QStringLiteral("ab")));

        brambole::test::HeldJob job;
        ASSERT_TRUE(job.started);
        turnEventLoop(3 * ProgressSheetDialogPresenter::kShowDelayMs);
        EXPECT_FALSE(progressSheetShown()) << "the sheet came over the name being typed";
        QLineEdit* editor = typingEditor();
        ASSERT_TRUE(editor) << "the typing ended";
        EXPECT_TRUE(editor->text().startsWith(QStringLiteral("ab"))) << editor->text().toStdString();
        EXPECT_TRUE(QFileInfo::exists(path(road.before))) << "a name was given before Return";

        ASSERT_TRUE(keys(QStringLiteral("cd")));
        ASSERT_TRUE(key("Return"));
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(path(road.after)); })) << "the name typed was not given";
        EXPECT_FALSE(QFileInfo::exists(path(road.before)));
        // The job still runs: its sheet comes now, and the name is no longer open.
        ASSERT_TRUE(waitUntil([] { return progressSheetShown(); }, 10000)) << "the sheet never came";
        EXPECT_EQ(typingEditor(), nullptr);
        ASSERT_TRUE(job.end());
        ASSERT_TRUE(waitUntil([] { return !progressSheetShown(); }));
        QDir(folder).rename(road.after, road.before);
    }
}

// An alert that takes the keyboard while a name is typed leaves the name half typed, not given: once it
// is closed, the keys go to the name again and Return gives the whole of it.
TEST_F(BusyWindowActions, AnAlertOverTheNameBeingTypedLeavesItToBeFinished)
{
    select({QStringLiteral("a.txt")});
    window.menuItems()->updateStates();
    ASSERT_TRUE(key("F2"));
    ASSERT_TRUE(waitUntil([&] { return typingEditor() != nullptr; })) << "no name opened for typing";
    ASSERT_TRUE(keys(QStringLiteral("ab")));
    ASSERT_TRUE(waitUntil([&] { return typingEditor() && typingEditor()->text() == QStringLiteral("ab.txt"); }));

    const QPointer<QMessageBox> alert =
        globalPopupAlertMessageInSheetModal(&window, QStringLiteral("Something else happened."));
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == alert; }, brambole::test::kWindowWaitMs));
    turnEventLoop(300);
    EXPECT_TRUE(QFileInfo::exists(path("a.txt"))) << "the alert gave the half-typed name";
    EXPECT_FALSE(QFileInfo::exists(path("ab.txt")));
    ASSERT_TRUE(key("Return"));
    ASSERT_TRUE(waitUntil([&] { return !alert || !alert->isVisible(); }, brambole::test::kWindowWaitMs));

    ASSERT_TRUE(waitUntil([&] { return typingEditor() != nullptr; })) << "the name has not the keyboard again";
    ASSERT_TRUE(keys(QStringLiteral("cd")));
    ASSERT_TRUE(key("Return"));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(path("abcd.txt")); })) << "the whole name was not given";
    EXPECT_FALSE(QFileInfo::exists(path("a.txt")));
}

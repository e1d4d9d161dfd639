// What the user chooses in the window while the preview's job of a moment holds the engine (an entry read
// for the preview, an archive row listed for it, either one held here at its password question) waits for
// that job and runs after it, with what was chosen at the click: the user cannot know of that job. A job
// the user sees (its sheet on screen) still refuses, and a refused Refresh or Open leaves the pane as it
// was.

#include "browser/archive_backend.h"
#include "dialogs/alerts.h"
#include "model/strings.h"
#include "operations/extract_launchers.h"
#include "operations/launcher_services.h"
#include "platform/file_revealer.h"
#include "platform/password_prompt.h"
#include "platform/progress_sheet.h"
#include "preview/archive_preview_table.h"
#include "preview/viewer_area.h"
#include "shell/test_archive_action.h"
#include "shell/toolbar_launchers.h"
#include "support/held_job.h"
#include "support/hold_until_cancelled.h"
#include "support/recording_opener.h"
#include "support/reference_7z.h"
#include "support/shown_dialogs.h"
#include "window_fixture.h"

#include <QMessageBox>
#include <QSemaphore>

#include <atomic>

namespace {

using brambole::test::HeldJob;
using brambole::test::shownDialogs;

const QString kPassword = QStringLiteral("Sesame 7");

// Answers every password question with the archives' password, once the test opens its gate: until then
// the job that asks holds the engine.
class GatedPrompt : public platform::PasswordPrompt {
public:
    bool askPassword(QString& password, const QString&) override
    {
        asked.fetch_add(1);
        if (!m_open.load())
            m_gate.acquire();
        password = kPassword;
        return true;
    }
    void open()
    {
        m_open.store(true);
        m_gate.release(100);
    }
    // Holds the next question again (no job asks meanwhile).
    void close()
    {
        m_open.store(false);
        while (m_gate.tryAcquire()) {
        }
        asked.store(0);
    }
    std::atomic<int> asked{0};

private:
    std::atomic<bool> m_open{false};
    QSemaphore m_gate;
};

// The extracted chosen items are revealed in no file manager.
struct NoFileManager : platform::FileRevealer {
    NoFileManager() { platform::setFileRevealer(this); }
    ~NoFileManager() override { platform::setFileRevealer(nullptr); }
    void revealFiles(const QStringList&, platform::DesktopAct) override {}
};

// Picks the folder it is given, and counts the panels asked for.
struct AnsweringPicker : FolderPicker {
    void chooseFolder(const FolderPanelRequest&, std::function<void(const QString&)> onChosen) override
    {
        ++asked;
        onChosen(answer);
    }
    QString answer;
    int asked = 0;
};

// Hands every call on to the window's own backend, and notes the entries each read asks for; the window's
// backend while it lives.
struct CountingBackend : BrowserArchiveBackend {
    explicit CountingBackend(BrowserArchiveBackend& to) : to(to) { setBrowserArchiveBackend(this); }
    ~CountingBackend() override { setBrowserArchiveBackend(&to); }
    bool isArchiveFilePackage(const QString& path) const override { return to.isArchiveFilePackage(path); }
    bool isTarCompressFilePackage(const QString& path) const override { return to.isTarCompressFilePackage(path); }
    QString initialVolumeFile(const QString& path) const override { return to.initialVolumeFile(path); }
    bool listArchive(const QString& path, const QString& title, std::function<void(ArchiveListing)> done) override
    {
        return to.listArchive(path, title, std::move(done));
    }
    bool extractEntries(const UncompressFileInfo& request, std::function<void(const EntryExtraction&)> done) override
    {
        reads << request.sSpecifyFiles;
        return to.extractEntries(request, std::move(done));
    }
    void archiveLeft() override { to.archiveLeft(); }
    BrowserArchiveBackend& to;
    QList<QStringList> reads;
};

// The sample folder with two 7z archives of the same password: locked.7z with plain names (big.txt,
// small.txt; its entries need the password) and secret.7z, whose names need it too (inside.txt). The
// preview is open; the toolbar's launchers are the application's.
class BusyWindowActions : public window_test::HostedWindowTest {
protected:
    void SetUp() override
    {
        platform::setPasswordPrompt(&prompt);
        setFolderPicker(&picker);
        m_launchers = toolbarLaunchers();
        toolbarLaunchers().uncompressAsCustom = [](QWidget* on, const QStringList& paths, const QString& folder,
                                                   bool grant) { globalUncompressAsCustom(on, paths, folder, grant); };
        toolbarLaunchers().testArchive = &globalTestArchiveFile;
        HostedWindowTest::SetUp();
        _G_.sUncompressConfig.bShowInFinder = false;
        _G_.sGeneralConfig.bSuccessNotify = false;
        window_test::writeFile(path(QStringLiteral("plain/big.txt")), QByteArray(64 << 10, 'b'));
        window_test::writeFile(path(QStringLiteral("plain/small.txt")), "small");
        window_test::writeFile(path(QStringLiteral("hidden/inside.txt")), "inside");
        ASSERT_EQ(brambole::test::reference7z({"a", "-t7z", "-p" + kPassword, path(QStringLiteral("locked.7z")),
                                               path(QStringLiteral("plain/big.txt")),
                                               path(QStringLiteral("plain/small.txt"))}),
                  0);
        ASSERT_EQ(brambole::test::reference7z({"a", "-t7z", "-mhe=on", "-p" + kPassword,
                                               path(QStringLiteral("secret.7z")), path(QStringLiteral("hidden/inside.txt"))}),
                  0);
        openPreview();
        ASSERT_TRUE(showFolder());
    }
    void TearDown() override
    {
        // A question still held is answered, so that its job ends before the window goes.
        prompt.open();
        ZipManager::share().waitForWorker();
        HostedWindowTest::TearDown();
        toolbarLaunchers() = m_launchers;
        setFolderPicker(nullptr);
        platform::setPasswordPrompt(nullptr);
    }

    // Clicks the row: the preview follows once the selection has rested, and its job asks for the
    // password; true once it has asked.
    bool previewAsksFor(const QString& name)
    {
        select({name});
        archive->clickArchiveTable();
        return waitUntil([&] { return prompt.asked.load() == 1 && ZipManager::share().isWork(); });
    }
    bool openLocked()
    {
        return waitLoaded([&] { archive->showLocalFileContent(path(QStringLiteral("locked.7z")), {}); });
    }
    // The texts of the alerts up, one per line.
    QString alerts() const
    {
        QStringList texts;
        for (QMessageBox* alert : shownDialogs<QMessageBox>(&window))
            texts << alert->text() + alert->informativeText();
        return texts.join(u'\n');
    }
    void closeAlerts()
    {
        for (QMessageBox* alert : shownDialogs<QMessageBox>(&window))
            alert->close();
    }
    bool allDone()
    {
        return waitUntil([&] { return !ZipManager::share().isWork() && !archive->isPreviewPending(); }, 60000);
    }

    GatedPrompt prompt;
    AnsweringPicker picker;
    NoFileManager fileManager;

private:
    ToolbarLaunchers m_launchers;
};

// Extract To... chosen while the preview's job asks: no refusal, no panel beside the question; once it
// is answered the panel comes, and what was chosen at the click is extracted into the folder picked there.
TEST_F(BusyWindowActions, ExtractToChosenWhileThePreviewReadsRunsAfterIt)
{
    struct Road {
        const char* name;
        const char* archive;  // opened in the pane first, or none: the rows of the folder
        const char* previewed;
        const char* chosen;
        std::function<void(window_test::WindowTest&)> choose;
        const char* extracted;
    };
    const Road roads[] = {
        {"the toolbar's Extract To... of an archive row, its listing asking", nullptr, "secret.7z", "secret.7z",
         [](window_test::WindowTest& t) { t.window.uncompresAsCustomMain(); }, "inside.txt"},
        {"Extract To... of chosen entries, an entry read for the preview asking", "locked.7z", "big.txt", "small.txt",
         [](window_test::WindowTest& t) {
             t.archive->extractChosenItems(ArchiveViewController::ChosenExtractTo::askFolder);
         },
         "small.txt"},
    };
    int round = 0;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        prompt.close();
        picker.asked = 0;
        picker.answer = QString::fromStdString(brambole::test::makeScratchDir("busy-out-" + std::to_string(++round)));
        if (road.archive) {
            ASSERT_TRUE(openLocked());
        }
        ASSERT_TRUE(previewAsksFor(road.previewed));
        select({road.chosen});
        road.choose(*this);
        // The selection moves on before the question is answered: the click's choice holds.
        select({road.previewed});
        QTest::qWait(300);
        EXPECT_EQ(picker.asked, 0) << "a panel came beside the question";
        EXPECT_EQ(alerts().toStdString(), "");

        prompt.open();
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(picker.answer + u'/' + road.extracted); }, 60000));
        ASSERT_TRUE(allDone());
        EXPECT_EQ(picker.asked, 1);
        EXPECT_EQ(QDir(picker.answer).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{road.extracted});
        EXPECT_EQ(alerts().toStdString(), "");
    }
}

// A double-click on an entry while the preview's job reads another (held at its question): the entry
// opens once that job is done, instead of the "operation running" alert.
TEST_F(BusyWindowActions, ADoubleClickWhileThePreviewReadsAnEntryOpensItAfter)
{
    RecordingOpener opener;
    ASSERT_TRUE(openLocked());
    ASSERT_TRUE(previewAsksFor(QStringLiteral("big.txt")));
    select({QStringLiteral("small.txt")});
    archive->doubleClickArchiveTable();
    QTest::qWait(300);
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_EQ(alerts().toStdString(), "");

    prompt.open();
    ASSERT_TRUE(waitUntil([&] { return !opener.opened.isEmpty(); }, 60000));
    ASSERT_TRUE(allDone());
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(opener.opened.first().endsWith(QStringLiteral("/small.txt"))) << opener.opened.first().toStdString();
    EXPECT_EQ(alerts().toStdString(), "");
}

// A double-click on the entry the preview is reading (held at its question): once read, the entry opens
// from the preview's copy, not read a second time.
TEST_F(BusyWindowActions, TheEntryThePreviewReadsOpensFromItsCopy)
{
    RecordingOpener opener;
    CountingBackend counting(backend);
    ASSERT_TRUE(openLocked());
    ASSERT_TRUE(previewAsksFor(QStringLiteral("big.txt")));
    archive->doubleClickArchiveTable();
    QTest::qWait(300);
    EXPECT_TRUE(opener.opened.isEmpty());

    prompt.open();
    ASSERT_TRUE(waitUntil([&] { return !opener.opened.isEmpty(); }, 60000));
    ASSERT_TRUE(allDone());
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(opener.opened.first().endsWith(QStringLiteral("/big.txt"))) << opener.opened.first().toStdString();
    EXPECT_EQ(counting.reads, QList<QStringList>{{QStringLiteral("big.txt")}});
    EXPECT_EQ(alerts().toStdString(), "");
}

// While a job the user sees holds the engine, View > Refresh of the shown archive and File > Open... of
// an archive are refused, told once, and the pane keeps what it showed.
TEST_F(BusyWindowActions, ARefusedRefreshOrOpenLeavesThePaneAsItWas)
{
    struct Case {
        const char* name;
        bool archiveShown;
        std::function<void(BusyWindowActions&)> ask;
        QStringList rows;  // top rows that stay
    };
    const Case cases[] = {
        {"View > Refresh", true,
         [](BusyWindowActions& t) {
             t.window.menuItems()->updateStates();
             ASSERT_TRUE(t.item("refresh")->isEnabled());
             t.item("refresh")->trigger();
         },
         {"docs", "top.txt"}},
        {"File > Open...", false, [](BusyWindowActions& t) { t.archive->didChooseFiles({t.path("entries.zip")}); },
         {"a.txt", "entries.zip"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(showFolder());
        if (c.archiveShown) {
            ASSERT_TRUE(waitLoaded([&] { archive->showLocalFileContent(path(QStringLiteral("entries.zip")), {}); }));
        }
        const QString shown = archive->m_ctrlPathControl->stringValue();
        HeldJob job;
        ASSERT_TRUE(job.started);
        platform::currentProgressSheet()->setOnScreen(true);
        c.ask(*this);
        ASSERT_TRUE(waitUntil([&] { return !alerts().isEmpty(); }, 10000));
        QTest::qWait(300);
        EXPECT_EQ(alerts().toStdString(), localizedString(QStringLiteral("msg.operationIsRunning")).toStdString());
        EXPECT_EQ(archive->m_ctrlPathControl->stringValue().toStdString(), shown.toStdString());
        for (const QString& name : c.rows)
            EXPECT_TRUE(row(name).isValid()) << name.toStdString();
        closeAlerts();
        ASSERT_TRUE(job.end());
    }
}

// The toolbar's Test clicked at once after a click on an archive whose names are encrypted: the test asks
// for the password, and the preview, held back behind it, lists the archive with the password the test
// was given instead of a second window over the test's report.
TEST_F(BusyWindowActions, ATestChosenWithTheClickLendsThePreviewItsPassword)
{
    select({QStringLiteral("secret.7z")});
    archive->clickArchiveTable();
    window.clickTestButton();
    // The test's question is up while the preview comes due, as it is for a user typing the password.
    ASSERT_TRUE(waitUntil([&] { return prompt.asked.load() == 1; }));
    QTest::qWait(3 * ArchiveViewController::kPreviewSettleMs);
    EXPECT_TRUE(archive->isPreviewPending());
    prompt.open();
    ASSERT_TRUE(waitUntil([&] { return !alerts().isEmpty(); }, 60000)) << "no report of the test";
    EXPECT_EQ(prompt.asked.load(), 1);
    closeAlerts();
    ArchivePreviewTable* table = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            table = preview->viewerArea()->archiveTable();
            return table && table->status() && !table->isListing() && !archive->isPreviewPending();
        },
        60000));
    EXPECT_EQ(table->status(), ArchivePreviewStatus::ok);
    EXPECT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(prompt.asked.load(), 1) << "the preview asked for the password again";
}

// View > Refresh of the shown archive, and an archive opened, while a job of a moment holds the engine:
// the rows shown stay until the archive's new rows replace them, and the rows selected before a Refresh
// are selected again.
TEST_F(BusyWindowActions, RefreshOrOpenBehindAJobOfAMomentKeepsTheRowsShown)
{
    const auto refresh = [](BusyWindowActions& t) {
        t.window.menuItems()->updateStates();
        ASSERT_TRUE(t.item("refresh")->isEnabled());
        t.item("refresh")->trigger();
    };
    struct Case {
        const char* name;
        const char* selectedInArchive;  // entries.zip is shown with this entry selected; null: the folder
        std::function<void(BusyWindowActions&)> ask;
        QStringList rowsMeanwhile;
        QStringList rowsAfter;
        QStringList selectedAfter;
    };
    const Case cases[] = {
        {"View > Refresh", "top.txt", refresh, {"docs", "top.txt"}, {"docs", "top.txt"}, {"top.txt"}},
        {"View > Refresh, an entry of an open folder selected", "docs/one.txt", refresh, {"docs", "top.txt"},
         {"docs", "top.txt"}, {"docs/one.txt"}},
        {"a double click on an archive", nullptr,
         [](BusyWindowActions& t) {
             t.select({QStringLiteral("entries.zip")});
             t.archive->doubleClickArchiveTable();
         },
         {"a.txt", "entries.zip"}, {"docs", "top.txt"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(showFolder());
        if (c.selectedInArchive) {
            ASSERT_TRUE(waitLoaded([&] { archive->showLocalFileContent(path(QStringLiteral("entries.zip")), {}); }));
            const QStringList entry = QString::fromLatin1(c.selectedInArchive).split(u'/');
            QModelIndex at = row(entry.first());
            if (entry.size() == 2) {
                archive->m_ctrlArchiveTable->expand(at);
                at = row(entry.last(), at);
            }
            ASSERT_TRUE(at.isValid());
            archive->m_ctrlArchiveTable->setFocus();
            archive->m_ctrlArchiveTable->selectionModel()->setCurrentIndex(
                at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        ASSERT_TRUE(allDone());
        QSignalSpy loaded(archive, &ArchiveViewController::contentLoaded);
        HeldJob job;
        ASSERT_TRUE(job.started);
        c.ask(*this);
        QTest::qWait(300);
        EXPECT_TRUE(loaded.isEmpty());
        for (const QString& name : c.rowsMeanwhile)
            EXPECT_TRUE(row(name).isValid()) << "meanwhile: " << name.toStdString();

        ASSERT_TRUE(job.end());
        ASSERT_TRUE(loaded.count() > 0 || loaded.wait(60000));
        EXPECT_TRUE(loaded.last().value(0).toBool());
        ASSERT_TRUE(allDone());
        for (const QString& name : c.rowsAfter)
            EXPECT_TRUE(row(name).isValid()) << name.toStdString();
        QStringList selected;
        for (const TreeItemPtr& item : archive->selectedRowItems())
            selected << item->getItemData()->m_strFilePath;
        EXPECT_EQ(selected, c.selectedAfter);
        EXPECT_EQ(alerts().toStdString(), "");
    }
}

// View > Refresh while the preview reads an entry (held here at its question): the rows stay and the read
// is not thrown away. Once it ends the preview shows the entry, the archive is listed again with the
// entry still selected, and the entry is not read a second time.
TEST_F(BusyWindowActions, ARefreshWhileThePreviewReadsKeepsTheRowsAndTheRead)
{
    CountingBackend counting(backend);
    ASSERT_TRUE(openLocked());
    ASSERT_TRUE(previewAsksFor(QStringLiteral("big.txt")));
    QSignalSpy loaded(archive, &ArchiveViewController::contentLoaded);
    window.menuItems()->updateStates();
    item("refresh")->trigger();
    QTest::qWait(300);
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_TRUE(row(QStringLiteral("big.txt")).isValid());
    EXPECT_TRUE(row(QStringLiteral("small.txt")).isValid());

    prompt.open();
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(60000));
    EXPECT_TRUE(loaded.last().value(0).toBool());
    ASSERT_TRUE(allDone());
    const QList<TreeItemPtr> selected = archive->selectedRowItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first()->getItemData()->m_strFilePath, QStringLiteral("big.txt"));
    ASSERT_TRUE(waitUntil([&] { return preview->currentFilePath().endsWith(QStringLiteral("/big.txt")); }))
        << preview->currentFilePath().toStdString();
    EXPECT_EQ(counting.reads, QList<QStringList>{{QStringLiteral("big.txt")}});
    EXPECT_EQ(alerts().toStdString(), "");
}

// Up, or the pane closed, while the preview reads an entry (held here until a cancel comes): the read
// stops rather than hold the place the pane went to under its sheet, and nothing is told.
TEST_F(BusyWindowActions, LeavingTheArchiveStopsThePreviewsReadOfItsEntry)
{
    struct Road {
        const char* name;
        std::function<void(ArchiveViewController&)> leave;
    };
    const Road roads[] = {
        {"Up", [](ArchiveViewController& pane) { pane.clickGoUpButton(); }},
        {"the pane closed", [](ArchiveViewController& pane) { pane.closeContentView(); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_TRUE(showFolder());
        ASSERT_TRUE(waitLoaded([&] { archive->showLocalFileContent(path(QStringLiteral("entries.zip")), {}); }));
        ASSERT_TRUE(allDone());
        {
            brambole::test::HoldUntilCancelled hold([] { return true; });
            select({QStringLiteral("top.txt")});
            archive->clickArchiveTable();
            ASSERT_TRUE(waitUntil([&] { return hold.held(); }));
            road.leave(*archive);
            EXPECT_TRUE(waitUntil([&] { return !ZipManager::share().isWork(); }, 20000)) << "the read went on";
        }
        ASSERT_TRUE(allDone());
        EXPECT_FALSE(preview->currentFilePath().endsWith(QStringLiteral("/top.txt")));
        EXPECT_EQ(alerts().toStdString(), "");
    }
}

}  // namespace

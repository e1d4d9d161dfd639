#include "browser/operations_backend.h"
#include "engine/kept_archive.h"
#include "browser/view_content_info.h"
#include "itemviews/path_control.h"
#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/operation_host.h"
#include "operations/operations_startup.h"
#include "operations/zip_manager.h"
#include "platform/notifier.h"
#include "platform/password_prompt.h"
#include "browser_fixtures.h"
#include "services/size_text.h"
#include "support/scripted_password_prompt.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

using namespace browser_test;

namespace {

int reference7z(const QStringList& args, const QString& cwd)
{
    QString line = QStringLiteral("cd '%1' && '%2'").arg(cwd, QStringLiteral(BRAMBOLE_REFERENCE_7Z));
    for (const QString& a : args)
        line += QStringLiteral(" '%1'").arg(a);
    return brambole::test::runCommand((line + " >/dev/null").toStdString());
}

bool waitIdle()
{
    for (int i = 0; i < 6000 && ZipManager::share().isWork(); ++i)
        QTest::qWait(10);
    return !ZipManager::share().isWork();
}

// The panes list through the operations manager, with failure notices on, while this lives.
struct OperationsLoading {
    OperationsLoading()
    {
        initOperations();
        setBrowserArchiveBackend(&backend);
        _G_.sGeneralConfig.bFailNotify = true;
    }
    ~OperationsLoading()
    {
        _G_ = saved;
        setBrowserArchiveBackend(nullptr);
    }
    const GlobalConfig saved = _G_;
    OperationsArchiveBackend backend;
};

// The notices posted while this lives, each as its title and message.
struct RecordedNotices : platform::Notifier {
    RecordedNotices() { platform::setNotifier(this); }
    ~RecordedNotices() override { platform::setNotifier(nullptr); }
    void notify(const QString& title, const QString& message, const std::optional<QString>&,
                platform::NotificationShown told) override
    {
        shown << QStringList{title, message};
        if (told)
            told(true);
    }
    QList<QStringList> shown;
};

}  // namespace

TEST(ArchiveLoading, ListsARealArchiveThroughTheOperationsManager)
{
    initOperations();
    OperationsArchiveBackend backend;
    setBrowserArchiveBackend(&backend);

    const QString root = scratch("load") + u'/';
    writeFile(root + "src/top/b.txt", "bbbb");
    writeFile(root + "src/top/a/deep.txt", "d");
    writeFile(root + "src/top/file10.txt");
    writeFile(root + "src/top/file9.txt");
    ASSERT_EQ(reference7z({"a", "-tzip", root + "Docs/one.zip", "top"}, root + "src"), 0);
    writeFile(root + "Docs/broken.zip", "not a zip at all");

    ArchiveViewController pane;
    pane.m_iSortBy = SortBy::name;
    QAbstractItemModelTester tester(pane.m_model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy spy(&pane, &ArchiveViewController::contentLoaded);
    pane.autoJudgeShowContent(root, "Docs/one.zip", OperateFileType::LocalArchiveFile, ContentSources::workspace);
    ASSERT_TRUE(spy.count() > 0 || spy.wait(60000));
    EXPECT_TRUE(spy.last().at(0).toBool());
    ASSERT_TRUE(waitIdle());

    // One top-level folder: it is shown expanded, its children sorted by name with numbers as numbers.
    ASSERT_EQ(pane.m_model->rowCount(), 1);
    const QModelIndex top = pane.m_model->index(0, 0);
    EXPECT_TRUE(pane.m_ctrlArchiveTable->isExpanded(top));
    QStringList names;
    for (int r = 0; r < pane.m_model->rowCount(top); ++r)
        names << pane.m_model->data(pane.m_model->index(r, 0, top)).toString();
    EXPECT_EQ(names, (QStringList{"a", "b.txt", "file9.txt", "file10.txt"}));
    EXPECT_EQ(pane.m_model->data(pane.m_model->index(1, int(ColumnIdentifier::size), top)).toString(),
              globalConvertSize(4));

    // A damaged archive: the pane does not stay on it, but goes back to its folder, where nothing is
    // selected for the toolbar to act on.
    spy.clear();
    pane.autoJudgeShowContent(root, "Docs/broken.zip", OperateFileType::LocalArchiveFile, ContentSources::workspace);
    ASSERT_TRUE(spy.count() > 0 || spy.wait(60000));
    EXPECT_FALSE(spy.first().at(0).toBool());
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.isLoading() && pane.m_model->rowCount() > 0; }));
    EXPECT_EQ(pane.m_ctrlPathControl->stringValue(), "Docs");
    EXPECT_TRUE(pane.selectedFilePaths().isEmpty());
    setBrowserArchiveBackend(nullptr);
}

TEST(ArchiveLoading, CompressedTarEntriesPreviewFromTheInnerTarIntoThePrivateCopyFolder)
{
    initOperations();
    OperationsArchiveBackend backend;
    setBrowserArchiveBackend(&backend);
    const QString root = scratch("tgz") + u'/';
    writeFile(root + "src/notes/hello.txt", "hello there");
    writeFile(root + "src/notes/two.txt", "2");
    ASSERT_EQ(brambole::test::runCommand(("tar -C '" + root + "src' -czf '" + root + "n.tar.gz' notes").toStdString()), 0);

    ArchiveViewController pane;
    QStringList previewed;
    pane.m_hooks.isPreviewCollapsed = [] { return false; };
    pane.m_hooks.previewFile = [&](const QString& p, OperateFileType, const TreeItemPtr&, bool) { previewed << p; };
    QSignalSpy spy(&pane, &ArchiveViewController::contentLoaded);
    pane.autoJudgeShowContent(root, "n.tar.gz", OperateFileType::LocalArchiveFile, ContentSources::workspace);
    ASSERT_TRUE(spy.count() > 0 || spy.wait(60000));
    ASSERT_TRUE(spy.last().at(0).toBool());
    ASSERT_TRUE(waitIdle());
    const QString innerTar = pane.m_sViewContentInfo.getTempTarPath();
    ASSERT_FALSE(innerTar.isEmpty());
    EXPECT_TRUE(QFileInfo(innerTar).isFile());

    const QModelIndex notes = pane.m_model->index(0, 0);
    ASSERT_EQ(pane.m_model->data(notes).toString(), "notes");
    QModelIndex hello;
    for (int r = 0; r < pane.m_model->rowCount(notes); ++r)
        if (pane.m_model->data(pane.m_model->index(r, 0, notes)).toString() == "hello.txt")
            hello = pane.m_model->index(r, 0, notes);
    ASSERT_TRUE(hello.isValid());
    pane.m_ctrlArchiveTable->selectionModel()->setCurrentIndex(
        hello, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    pane.clickArchiveTable();
    ASSERT_TRUE(waitPreviewSettled(pane));
    ASSERT_TRUE(waitIdle());
    QCoreApplication::processEvents();
    ASSERT_EQ(previewed.size(), 1);
    EXPECT_TRUE(previewed.first().startsWith(g_strTempViewPath() + u'/'));
    QFile copy(previewed.first());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "hello there");

    // Other content deletes the inner tar with its folder, and so does closing the content.
    pane.autoJudgeShowContent(root, "src", OperateFileType::LocalDirectory, ContentSources::workspace);
    EXPECT_FALSE(QFileInfo::exists(innerTar));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(innerTar).path()));
    spy.clear();
    pane.autoJudgeShowContent(root, "n.tar.gz", OperateFileType::LocalArchiveFile, ContentSources::workspace);
    ASSERT_TRUE(spy.count() > 0 || spy.wait(60000));
    ASSERT_TRUE(waitIdle());
    const QString second = pane.m_sViewContentInfo.getTempTarPath();
    ASSERT_TRUE(QFileInfo(second).isFile());
    pane.closeContentView();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(second).path()));
    setBrowserArchiveBackend(nullptr);
}

// The engine keeps the shown archive open between its listing and the previews, but a preview reads the
// archive as it is now: renamed in place by another program, its entries are found under their new names
// once the pane is refreshed. Closing the archive leaves nothing open on it.
TEST(ArchiveLoading, PreviewsReadTheArchiveAsItIsNow)
{
    OperationsLoading loading;
    brambole::engine::setKeptArchiveTimes(std::chrono::milliseconds(20), std::chrono::milliseconds(-1));
    const QString root = scratch("kept") + u'/';
    writeFile(root + "src/top/a.txt", "one");
    writeFile(root + "src/top/b.txt", "bee");
    ASSERT_EQ(reference7z({"a", "-tzip", root + "arc.zip", "top"}, root + "src"), 0);
    QTest::qWait(100);

    ArchiveViewController pane;
    QStringList previewed;
    pane.m_hooks.isPreviewCollapsed = [] { return false; };
    pane.m_hooks.previewFile = [&](const QString& p, OperateFileType, const TreeItemPtr&, bool) { previewed << p; };
    QSignalSpy spy(&pane, &ArchiveViewController::contentLoaded);
    const auto preview = [&](const QString& name) -> QByteArray {
        const QModelIndex top = pane.m_model->index(0, 0);
        for (int r = 0; r < pane.m_model->rowCount(top); ++r) {
            const QModelIndex row = pane.m_model->index(r, 0, top);
            if (pane.m_model->data(row).toString() != name)
                continue;
            previewed.clear();
            pane.m_ctrlArchiveTable->selectionModel()->setCurrentIndex(
                row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            pane.clickArchiveTable();
            if (!waitPreviewSettled(pane) || !waitIdle())
                return "<not settled>";
            QCoreApplication::processEvents();
            QFile copy(previewed.value(0));
            return copy.open(QIODevice::ReadOnly) ? copy.readAll() : QByteArray("<not shown>");
        }
        return "<no row>";
    };
    pane.autoJudgeShowContent(root, "arc.zip", OperateFileType::LocalArchiveFile, ContentSources::workspace);
    ASSERT_TRUE(spy.count() > 0 || spy.wait(60000));
    ASSERT_TRUE(spy.last().at(0).toBool());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(preview("a.txt"), "one");
    EXPECT_TRUE(brambole::engine::hasKeptArchive());

    ASSERT_EQ(reference7z({"rn", root + "arc.zip", "top/a.txt", "top/c.txt"}, root), 0);
    spy.clear();
    pane.m_ctrlArchiveTable->clearSelection();
    pane.refreshAtMenu();
    ASSERT_TRUE(spy.count() > 0 || spy.wait(60000));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(preview("c.txt"), "one");
    EXPECT_EQ(preview("b.txt"), "bee");

    pane.closeContentView();
    ASSERT_TRUE(waitIdle());
    ZipManager::share().waitForWorker();
    EXPECT_FALSE(brambole::engine::hasKeptArchive());
    int open = 0;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        open += fd.symLinkTarget() == root + "arc.zip" ? 1 : 0;
    EXPECT_EQ(open, 0);
    brambole::engine::setKeptArchiveTimes(std::chrono::milliseconds(-1), std::chrono::milliseconds(-1));
}

// Giving up at the password prompt while an archive loads ends the load as a failure: the pane shows
// nothing, the listing's failure notice is posted, and the window says that no password was given.
TEST(ArchiveLoading, CancelAtThePasswordPromptPostsTheFailureNotice)
{
    struct CancellingPrompt : platform::PasswordPrompt {
        bool askPassword(QString& password, const QString&) override
        {
            ++asked;
            password.clear();
            return false;
        }
        std::atomic<int> asked{0};
    } prompt;
    struct Host : OperationHost {
        void revealFiles(const QStringList&) override {}
        void showMessage(const QString& text) override { messages << text; }
        QStringList messages;
    } host;

    OperationsLoading loading;
    RecordedNotices notices;
    platform::setPasswordPrompt(&prompt);
    ZipManager::share().setHost(&host);

    const QString root = scratch("locked") + u'/';
    writeFile(root + "src/secret.txt", "hidden");
    ASSERT_EQ(reference7z({"a", "-t7z", "-mhe=on", "-pwhisper", root + "Docs/locked.7z", "secret.txt"}, root + "src"), 0);
    ArchiveViewController pane;
    QSignalSpy spy(&pane, &ArchiveViewController::contentLoaded);
    pane.autoJudgeShowContent(root, "Docs/locked.7z", OperateFileType::LocalArchiveFile, ContentSources::workspace);
    ASSERT_TRUE(spy.count() > 0 || spy.wait(60000));
    EXPECT_FALSE(spy.first().at(0).toBool());
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notices.shown.isEmpty(); }, 5000));

    EXPECT_EQ(prompt.asked.load(), 1);
    EXPECT_EQ(notices.shown, (QList<QStringList>{{"locked.7z", localizedString("msg.analyzeFileFail")}}));
    EXPECT_EQ(host.messages, QStringList{localizedString("msg.openArchiveNoPassword").arg("locked.7z")});

    ZipManager::share().setHost(nullptr);
    platform::setPasswordPrompt(nullptr);
}

// A later volume of a set is opened from the first volume: the sheet names the volume the user opened,
// the rows are the set's entries, and a set that cannot be listed is reported under the first volume.
TEST(ArchiveLoading, ALaterVolumeIsListedFromTheFirstUnderItsOwnName)
{
    struct Sheets : platform::ProgressSheetPresenter {
        Sheets() { platform::setProgressSheetPresenter(this); }
        ~Sheets() override { platform::setProgressSheetPresenter(nullptr); }
        void present(const std::shared_ptr<GlobalProgressBarController>& sheet) override
        {
            titles << sheet->snapshot().title;
        }
        void dismiss(const std::shared_ptr<GlobalProgressBarController>&) override {}
        QStringList titles;
    } sheets;
    OperationsLoading loading;
    RecordedNotices notices;

    const QString root = scratch("volumes") + u'/';
    QByteArray noise;
    for (int i = 0; i < 6000; ++i)
        noise.append(char((i * 7919) % 251));
    writeFile(root + "src/big.bin", noise);
    ASSERT_EQ(reference7z({"a", "-t7z", "-mx0", "-v2k", root + "Docs/set.7z", "big.bin"}, root + "src"), 0);
    ASSERT_TRUE(QFileInfo::exists(root + "Docs/set.7z.003"));
    for (const char* name : {"bad.zip.001", "bad.zip.002", "bad.zip.003"})
        writeFile(root + "Docs/" + name, "no zip here");

    struct Case {
        const char* opened;
        bool listed;
        QStringList rows;
        QList<QStringList> notices;
    };
    const Case cases[] = {
        {"set.7z.003", true, {"big.bin"}, {}},
        {"bad.zip.003", false, {}, {{"bad.zip.001", localizedString("msg.analyzeFileFail")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        sheets.titles.clear();
        notices.shown.clear();
        ArchiveViewController pane;
        QSignalSpy spy(&pane, &ArchiveViewController::contentLoaded);
        pane.autoJudgeShowContent(root, QStringLiteral("Docs/") + c.opened, OperateFileType::LocalArchiveFile,
                                  ContentSources::workspace);
        ASSERT_TRUE(spy.count() > 0 || spy.wait(60000));
        EXPECT_EQ(spy.first().at(0).toBool(), c.listed);
        ASSERT_TRUE(waitIdle());
        // A set that is not listed leaves the pane on its folder, whose own sheet may follow.
        ASSERT_FALSE(sheets.titles.isEmpty());
        EXPECT_EQ(sheets.titles.first(), c.opened);
        if (c.listed) {
            QStringList rows;
            for (int r = 0; r < pane.m_model->rowCount(); ++r)
                rows << pane.m_model->data(pane.m_model->index(r, 0)).toString();
            EXPECT_EQ(rows, c.rows);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return notices.shown.size() >= c.notices.size(); }, 5000));
        EXPECT_EQ(notices.shown, c.notices);
    }
}

namespace {

// The pane's host, recording what the window is told: plain messages, and failures with the engine's
// reasons (as "message | line | ...").
struct ToldHost : OperationHost {
    ToldHost() { ZipManager::share().setHost(this); }
    ~ToldHost() override { ZipManager::share().setHost(nullptr); }
    void revealFiles(const QStringList&) override {}
    void showMessage(const QString& text) override { told << text; }
    void showItemProblems(const QString&, const QString& message, const QStringList& lines, bool failed) override
    {
        told << (QStringList{message} + lines).join(" | ");
        EXPECT_TRUE(failed);
    }
    QStringList told;
};

}  // namespace

// A compressed tar whose stream is cut short or damaged in the middle is not opened: the load ends as a
// failure, the window says the archive is damaged, and the pane goes back to its folder with no rows
// of the archive and no inner tar kept.
TEST(ArchiveLoading, ADamagedCompressedTarIsNotOpened)
{
    OperationsLoading loading;
    RecordedNotices notices;
    ToldHost host;
    const QString root = scratch("tgz-damaged") + u'/';
    QDir().mkpath(root + "Docs");
    // Varied text, so that the gzip stream is long and its middle is deflated data.
    const std::string script =
        "import io,sys,tarfile,gzip\n"
        "buf = io.BytesIO()\n"
        "with tarfile.open(fileobj=buf, mode='w') as t:\n"
        "    for name in ('notes/a.txt', 'notes/b.txt'):\n"
        "        data = ''.join('%d %s\\n' % (i, ('alpha','beta','gamma')[i * i % 3]) for i in range(20000)).encode()\n"
        "        info = tarfile.TarInfo(name); info.size = len(data)\n"
        "        t.addfile(info, io.BytesIO(data))\n"
        "gz = bytearray(gzip.compress(buf.getvalue(), mtime=0))\n"
        "d = sys.argv[1]\n"
        "open(d + '/sound.tar.gz', 'wb').write(gz)\n"
        "open(d + '/cut.tar.gz', 'wb').write(gz[:len(gz) // 2])\n"
        "m = len(gz) // 2\n"
        "gz[m:m + 64] = bytes(b ^ 0xFF for b in gz[m:m + 64])\n"
        "open(d + '/flipped.tar.gz', 'wb').write(gz)\n";
    writeFile(root + "make.py", QByteArray::fromStdString(script));
    ASSERT_EQ(brambole::test::runCommand(("python3 '" + root + "make.py' '" + root + "Docs'").toStdString()), 0);
    const QStringList folder{"cut.tar.gz", "flipped.tar.gz", "sound.tar.gz"};

    struct Case {
        const char* opened;
        bool listed;
    };
    const Case cases[] = {{"sound.tar.gz", true}, {"cut.tar.gz", false}, {"flipped.tar.gz", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        notices.shown.clear();
        host.told.clear();
        ArchiveViewController pane;
        pane.m_iSortBy = SortBy::name;
        QSignalSpy spy(&pane, &ArchiveViewController::contentLoaded);
        pane.autoJudgeShowContent(root, QStringLiteral("Docs/") + c.opened, OperateFileType::LocalArchiveFile,
                                  ContentSources::workspace);
        ASSERT_TRUE(spy.count() > 0 || spy.wait(60000));
        EXPECT_EQ(spy.first().at(0).toBool(), c.listed);
        ASSERT_TRUE(waitIdle());
        QStringList rows;
        if (c.listed) {
            for (int r = 0; r < pane.m_model->rowCount(); ++r)
                rows << pane.m_model->data(pane.m_model->index(r, 0)).toString();
            EXPECT_EQ(rows, QStringList{"notes"});
            EXPECT_TRUE(QFileInfo(pane.m_sViewContentInfo.getTempTarPath()).isFile());
            EXPECT_TRUE(notices.shown.isEmpty());
            EXPECT_TRUE(host.told.isEmpty());
            pane.closeContentView();
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.isLoading() && pane.m_model->rowCount() > 0; }));
        for (int r = 0; r < pane.m_model->rowCount(); ++r)
            rows << pane.m_model->data(pane.m_model->index(r, 0)).toString();
        EXPECT_EQ(rows, folder);
        EXPECT_EQ(pane.m_ctrlPathControl->stringValue(), "Docs");
        EXPECT_TRUE(pane.m_sViewContentInfo.getTempTarPath().isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !notices.shown.isEmpty() && !host.told.isEmpty(); }, 5000));
        EXPECT_EQ(notices.shown, (QList<QStringList>{{c.opened, localizedString("msg.analyzeFileFail")}}));
        ASSERT_EQ(host.told.size(), 1);
        EXPECT_TRUE(host.told.first().startsWith(localizedString("msg.openArchiveDamaged").arg(c.opened)))
            << host.told.first().toStdString();
    }
}

// The same wrong password given twice for an archive whose names are encrypted ends the asking: the
// listing fails, and the window says the archive could not be opened because the password is wrong
// (not that it is damaged).
TEST(ArchiveLoading, TheSameWrongPasswordTwiceEndsTheAsking)
{
    OperationsLoading loading;
    RecordedNotices notices;
    ToldHost host;
    brambole::test::ScriptedPrompt prompt;
    platform::setPasswordPrompt(&prompt);
    const QString root = scratch("locked-twice") + u'/';
    writeFile(root + "src/secret.txt", "hidden");
    ASSERT_EQ(reference7z({"a", "-t7z", "-mhe=on", "-pwhisper", root + "Docs/locked.7z", "secret.txt"}, root + "src"), 0);

    // More answers than the listing may use: the third is never asked for.
    prompt.script({{true, "shout"}, {true, "shout"}, {true, "shout"}});
    ArchiveViewController pane;
    QSignalSpy spy(&pane, &ArchiveViewController::contentLoaded);
    pane.autoJudgeShowContent(root, "Docs/locked.7z", OperateFileType::LocalArchiveFile, ContentSources::workspace);
    ASSERT_TRUE(spy.count() > 0 || spy.wait(60000));
    EXPECT_FALSE(spy.first().at(0).toBool());
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notices.shown.isEmpty() && !host.told.isEmpty(); }, 5000));

    // The first question names the archive; the second says the password was wrong.
    EXPECT_EQ(prompt.asked(), 2);
    EXPECT_EQ(prompt.messages(), (QStringList{localizedString("msg.inputPasswordFor").arg("locked.7z"),
                                           localizedString("msg.wrongPasswordFor").arg("locked.7z")}));
    EXPECT_EQ(notices.shown, (QList<QStringList>{{"locked.7z", localizedString("msg.analyzeFileFail")}}));
    EXPECT_EQ(host.told, QStringList{localizedString("msg.openArchiveWrongPassword").arg("locked.7z")});
    // The pane goes back to the archive's folder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.isLoading() && pane.m_model->rowCount() > 0; }));
    EXPECT_EQ(pane.m_ctrlPathControl->stringValue(), "Docs");
    EXPECT_EQ(pane.m_model->rowCount(), 1);
    platform::setPasswordPrompt(nullptr);
}

// The archive table of the preview pane with the real engine, on archives made at test time by the
// reference 7z command and python3.

#include "engine/zip_engine.h"
#include "itemviews/outline_model.h"
#include "operations/engine_callbacks.h"
#include "operations/operation_host.h"
#include "operations/password_store.h"
#include "operations/zip_manager.h"
#include "preview/archive_preview_table.h"
#include "preview/preview_controller.h"
#include "preview/viewer_area.h"
#include "support/reference_7z.h"
#include "support/scratch_mount.h"
#include "support/scripted_password_prompt.h"
#include "preview_fixtures.h"

#include <QHeaderView>
#include <QProcess>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

using namespace preview_test;
using brambole::test::reference7z;

namespace {

int python(const QString& script)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), script});
    p.waitForFinished(120000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The names of the table's rows under `parent`, in the order shown.
QStringList rowNames(const OutlineModel& model, const QModelIndex& parent = {})
{
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names << model.index(row, 0, parent).data().toString();
    return names;
}

QModelIndex rowNamed(const OutlineModel& model, const QString& name, const QModelIndex& parent = {})
{
    for (int row = 0; row < model.rowCount(parent); ++row)
        if (model.index(row, 0, parent).data().toString() == name)
            return model.index(row, 0, parent);
    return {};
}

// Shows the archive in the pane and waits until its table has ended the listing (or refused it);
// the table, or null when none came.
ArchivePreviewTable* showInPane(PreviewController& pane, const QString& path)
{
    QSignalSpy ready(pane.viewerArea(), &ViewerArea::viewerReady);
    pane.previewFile(path, OperateFileType::LocalArchiveFile);
    if (!ready.wait(20000))
        return nullptr;
    ArchivePreviewTable* table = pane.viewerArea()->archiveTable();
    if (!table || !QTest::qWaitFor([table] { return table->status().has_value(); }, 60000))
        return nullptr;
    return table;
}

class ArchivePreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZipManager::share().setHost(&host);
        platform::setPasswordPrompt(&prompt);
        installEngineCallbacks();
        g_sFilePasswordDictionary().wipe();
        dir = scratchDir("archive-preview");
    }
    void TearDown() override
    {
        EXPECT_TRUE(QTest::qWaitFor([] { return !ZipManager::share().isWork(); }, 60000));
        platform::setPasswordPrompt(nullptr);
        ZipManager::share().setHost(nullptr);
        g_sFilePasswordDictionary().wipe();
    }

    // Lists the archive in a table of its own and waits for the end.
    ArchivePreviewStatus list(ArchivePreviewTable& table, const QString& path)
    {
        QSignalSpy finished(&table, &ArchivePreviewTable::listingFinished);
        table.previewlocalArchiveFile(path);
        EXPECT_TRUE(!finished.isEmpty() || finished.wait(120000)) << path.toStdString();
        return table.status().value_or(ArchivePreviewStatus::busy);
    }

    ArchivePreviewScratch scratchWith(std::function<qint64(const QString&)> freeBytes = {})
    {
        ArchivePreviewScratch scratch;
        scratch.strFolder = dir + "/preview-scratch";
        scratch.freeBytes = std::move(freeBytes);
        return scratch;
    }

    // big.bin (5000 bytes), small.txt (3), Notes/ (readme.md, Zed/x.c, alpha.txt).
    QString makeMixedArchive()
    {
        writeBytes(dir + "/big.bin", QByteArray(5000, 'b'));
        writeBytes(dir + "/small.txt", "abc");
        QDir().mkpath(dir + "/Notes/Zed");
        writeBytes(dir + "/Notes/readme.md", "# r\n");
        writeBytes(dir + "/Notes/Zed/x.c", "int x;\n");
        writeBytes(dir + "/Notes/alpha.txt", "a\n");
        const QString archive = dir + "/mixed.7z";
        EXPECT_EQ(reference7z({"a", "-bd", archive, dir + "/big.bin", dir + "/small.txt", dir + "/Notes"}), 0);
        return archive;
    }

    QuietHost host;
    brambole::test::ScriptedPrompt prompt;
    QString dir;
};

}  // namespace

TEST_F(ArchivePreviewTest, PaneListsTheArchiveSortedByKindAndHeaderClicksResortEveryLevel)
{
    const QString archive = makeMixedArchive();
    PreviewController pane;
    ArchivePreviewTable* table = showInPane(pane, archive);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(pane.nameText(), "mixed.7z");
    EXPECT_EQ(table->status(), ArchivePreviewStatus::ok);
    EXPECT_TRUE(table->noticeText().isEmpty());

    OutlineModel& model = *table->model();
    // Kind, ascending: folders first. Three rows on top, so none is expanded.
    EXPECT_EQ(rowNames(model).value(0), "Notes");
    EXPECT_EQ(rowNames(model).size(), 3);
    const QModelIndex notes = rowNamed(model, "Notes");
    EXPECT_FALSE(table->table()->isExpanded(notes));
    EXPECT_EQ(model.index(notes.row(), int(ColumnIdentifier::size)).data().toString(), "--");
    EXPECT_EQ(model.index(notes.row(), int(ColumnIdentifier::kind)).data().toString(), g_strFolderLocalizedString());
    EXPECT_EQ(rowNames(model, notes).value(0), "Zed");
    EXPECT_TRUE(table->table()->isColumnHidden(int(ColumnIdentifier::comment)));

    struct Click {
        int column;
        Qt::SortOrder order;
        QStringList top;
        QStringList inNotes;
    };
    const Click clicks[] = {
        {2, Qt::DescendingOrder, {"big.bin", "small.txt", "Notes"}, {"readme.md", "alpha.txt", "Zed"}},
        {2, Qt::AscendingOrder, {"Notes", "small.txt", "big.bin"}, {"Zed", "alpha.txt", "readme.md"}},
        {0, Qt::AscendingOrder, {"big.bin", "Notes", "small.txt"}, {"alpha.txt", "readme.md", "Zed"}},
        {0, Qt::DescendingOrder, {"small.txt", "Notes", "big.bin"}, {"Zed", "readme.md", "alpha.txt"}},
    };
    for (const Click& click : clicks) {
        table->table()->header()->setSortIndicator(click.column, click.order);
        EXPECT_EQ(rowNames(model), click.top) << click.column;
        EXPECT_EQ(rowNames(model, rowNamed(model, "Notes")), click.inNotes) << click.column;
        EXPECT_EQ(table->table()->header()->sortIndicatorSection(), click.column);
    }
    // The comment column sorts nothing: the order stays.
    model.sort(int(ColumnIdentifier::comment), Qt::AscendingOrder);
    EXPECT_EQ(rowNames(model), (QStringList{"small.txt", "Notes", "big.bin"}));

    // The order chosen holds for the next archive shown.
    ArchivePreviewTable* next = showInPane(pane, archive);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(rowNames(*next->model()), (QStringList{"small.txt", "Notes", "big.bin"}));

    pane.clearup();
    EXPECT_EQ(pane.viewerArea()->archiveTable(), nullptr);
}

TEST_F(ArchivePreviewTest, ASingleTopFolderIsExpandedOneLevel)
{
    QDir().mkpath(dir + "/project/src/deep");
    writeBytes(dir + "/project/src/deep/main.c", "int main;\n");
    writeBytes(dir + "/project/readme.txt", "read me\n");
    const QString archive = dir + "/project.zip";
    ASSERT_EQ(reference7z({"a", "-bd", "-tzip", archive, dir + "/project"}), 0);

    ArchiveTableOrder order;
    ArchivePreviewTable table(order);
    ASSERT_EQ(list(table, archive), ArchivePreviewStatus::ok);
    const OutlineModel& model = *table.model();
    ASSERT_EQ(rowNames(model), (QStringList{"project"}));
    const QModelIndex project = model.index(0, 0);
    EXPECT_TRUE(table.table()->isExpanded(project));
    EXPECT_EQ(rowNames(model, project), (QStringList{"src", "readme.txt"}));
    EXPECT_FALSE(table.table()->isExpanded(rowNamed(model, "src", project)));

    // The third volume of a set lists the whole set from its first volume.
    writeBytes(dir + "/project/noise.bin", QByteArray::number(qint64(0x9E3779B97F4A7C15), 16).repeated(800));
    ASSERT_EQ(reference7z({"a", "-bd", "-mx=0", "-v4k", dir + "/set.7z", dir + "/project"}), 0);
    ASSERT_TRUE(QFileInfo::exists(dir + "/set.7z.003"));
    ArchivePreviewTable volume(order);
    ASSERT_EQ(list(volume, dir + "/set.7z.003"), ArchivePreviewStatus::ok);
    EXPECT_EQ(rowNames(*volume.model()), (QStringList{"project"}));
    EXPECT_EQ(rowNames(*volume.model(), volume.model()->index(0, 0)), (QStringList{"src", "noise.bin", "readme.txt"}));
}

TEST_F(ArchivePreviewTest, CompressedFilesListWhatTheyHold)
{
    writeBytes(dir + "/notes.txt", "hello\n");
    ASSERT_EQ(python(QStringLiteral("import tarfile, gzip, lzma, shutil, os\n"
                                    "os.chdir(%1)\n"
                                    "with tarfile.open('data.tar', 'w') as t: t.add('notes.txt', 'inner/notes.txt')\n"
                                    "raw = open('data.tar', 'rb').read()\n"
                                    "open('data.tar.gz', 'wb').write(gzip.compress(raw))\n"
                                    "open('data.txz', 'wb').write(lzma.compress(raw))\n"
                                    "with open('renamed.gz', 'wb') as f:\n"
                                    "    with gzip.GzipFile('data.tar', 'wb', fileobj=f) as g: g.write(raw)\n"
                                    "open('notes.txt.gz', 'wb').write(gzip.compress(b'hello\\n'))\n"
                                    "open('notes.tar.xz', 'wb').write(lzma.compress(b'no tar\\n'))\n"
                                    "open('nameless.tar.gz', 'wb').write(gzip.compress(b'no tar\\n'))\n")
                         .arg(QLatin1Char('\'') + dir + QLatin1Char('\''))),
              0);
    ASSERT_EQ(brambole::test::runCommand("lzip -k -c '" + (dir + "/data.tar").toStdString() + "' > '"
                                         + (dir + "/data.tar.lz").toStdString() + "'"),
              0);
    ASSERT_EQ(brambole::test::runCommand("lzip -c '" + (dir + "/notes.txt").toStdString() + "' > '"
                                         + (dir + "/text.tar.lz").toStdString() + "'"),
              0);

    struct Case {
        const char* file;
        QStringList top;
        bool unpacked;
    };
    const Case cases[] = {
        {"data.tar.gz", {"inner"}, true},
        {"data.txz", {"inner"}, true},
        {"data.tar.lz", {"inner"}, true},
        // The stream records the name of the tar it holds.
        {"renamed.gz", {"inner"}, true},
        // A compressed text file is not unpacked: its one entry is shown.
        {"notes.txt.gz", {"notes.txt"}, false},
        // Named as a tar, holding none: the one entry, as the archive browser and the reference show it.
        {"notes.tar.xz", {"notes.tar"}, true},
        {"text.tar.lz", {"text.tar"}, true},
        {"nameless.tar.gz", {"nameless.tar"}, true},
    };
    ArchiveTableOrder order;
    for (const Case& c : cases) {
        ArchivePreviewTable table(order);
        auto spaceChecks = std::make_shared<std::atomic_int>(0);
        table.setScratch(scratchWith([spaceChecks](const QString&) {
            ++*spaceChecks;
            return qint64(1) << 40;
        }));
        EXPECT_EQ(list(table, dir + "/" + c.file), ArchivePreviewStatus::ok) << c.file;
        EXPECT_EQ(rowNames(*table.model()), c.top) << c.file;
        EXPECT_EQ(spaceChecks->load(), c.unpacked ? 1 : 0) << c.file;
        // The unpacked tar never stays behind.
        EXPECT_FALSE(QFileInfo::exists(dir + "/preview-scratch")) << c.file;
    }

    // Too little room: nothing is unpacked and the table stays empty.
    ArchivePreviewTable tight(order);
    tight.setScratch(scratchWith([](const QString&) { return qint64(100); }));
    EXPECT_EQ(list(tight, dir + "/data.tar.gz"), ArchivePreviewStatus::noSpace);
    EXPECT_EQ(tight.model()->rowCount(), 0);
    EXPECT_FALSE(tight.noticeText().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir + "/preview-scratch"));

    // The sheet's Cancel pressed as the unpacking starts: no rows, the scratch folder removed.
    ArchivePreviewTable cancelled(order);
    cancelled.setScratch(scratchWith([](const QString&) {
        ZipManager::share().userCancelWork();
        return qint64(1) << 40;
    }));
    EXPECT_EQ(list(cancelled, dir + "/data.tar.gz"), ArchivePreviewStatus::cancelled);
    EXPECT_EQ(cancelled.model()->rowCount(), 0);
    EXPECT_EQ(cancelled.noticeText(), localizedString("msg.previewArchiveCancelled").arg("data.tar.gz"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/preview-scratch"));
}

// A locked archive asks for its password, again after a wrong one; the window's Cancel leaves the
// table empty without a word. A password the archive was opened with before is used unasked.
TEST_F(ArchivePreviewTest, APasswordIsAskedForAgainAfterAWrongOneAndCancelLeavesTheTableEmpty)
{
    writeBytes(dir + "/secret.txt", "s\n");
    const QString archive = dir + "/locked.7z";
    ASSERT_EQ(reference7z({"a", "-bd", "-pRight one", "-mhe=on", archive, dir + "/secret.txt"}), 0);
    const QString wrongFor = localizedString("msg.wrongPasswordFor").arg("locked.7z");
    const QString asking = localizedString("msg.inputPasswordFor").arg("locked.7z");

    struct Case {
        const char* name;
        const char* remembered;
        std::vector<std::pair<bool, QString>> answers;
        ArchivePreviewStatus status;
        QStringList prompts;  // what each window said
    };
    const Case cases[] = {
        {"right", "", {{true, "Right one"}}, ArchivePreviewStatus::ok, {asking}},
        {"wrong then right", "", {{true, "guess"}, {true, "Right one"}}, ArchivePreviewStatus::ok, {asking, wrongFor}},
        {"cancel", "", {{false, ""}}, ArchivePreviewStatus::passwordDeclined, {asking}},
        {"wrong then cancel", "", {{true, "guess"}, {false, ""}}, ArchivePreviewStatus::passwordDeclined, {asking, wrongFor}},
        {"remembered", "Right one", {}, ArchivePreviewStatus::ok, {}},
        {"remembered wrong", "stale", {{true, "Right one"}}, ArchivePreviewStatus::ok, {wrongFor}},
    };
    ArchiveTableOrder order;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_sFilePasswordDictionary().wipe();
        if (*c.remembered)
            g_sFilePasswordDictionary().remember(archive, QString::fromUtf8(c.remembered));
        prompt.script(c.answers);
        ArchivePreviewTable table(order);
        EXPECT_EQ(list(table, archive), c.status);
        EXPECT_EQ(prompt.messages(), c.prompts);
        EXPECT_TRUE(table.noticeText().isEmpty());
        if (c.status == ArchivePreviewStatus::ok)
            EXPECT_EQ(rowNames(*table.model()), (QStringList{"secret.txt"}));
        else
            EXPECT_EQ(table.model()->rowCount(), 0);
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

// A file that cannot be read leaves an empty table and a line that says why, in the words the archive
// pane's alert uses for the same file.
TEST_F(ArchivePreviewTest, ADamagedArchiveLeavesAnEmptyTableAndANotice)
{
    for (int i = 0; i < 40; ++i)
        writeBytes(dir + QStringLiteral("/f%1.txt").arg(i), QByteArray(2000, char('a' + i % 26)));
    const QString whole = dir + "/whole.7z";
    ASSERT_EQ(reference7z({"a", "-bd", "-mx=0", whole, dir + "/f*.txt"}), 0);
    QFile source(whole);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    writeBytes(dir + "/cut.7z", bytes.left(bytes.size() / 2));
    writeBytes(dir + "/junk.zip", "this is not an archive at all");
    ASSERT_TRUE(QDir().mkpath(dir + "/folder.zip"));

    struct Case {
        const char* file;
        ArchivePreviewStatus status;
        const char* reasonKey;
    };
    const Case cases[] = {
        {"cut.7z", ArchivePreviewStatus::unreadable, "msg.openArchiveDamaged"},
        {"junk.zip", ArchivePreviewStatus::notArchive, "msg.openArchiveNotArchive"},
        {"missing.zip", ArchivePreviewStatus::unreadable, "msg.openArchiveMissing"},
        {"folder.zip", ArchivePreviewStatus::unreadable, "msg.openArchiveIsFolder"},
    };
    ArchiveTableOrder order;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ArchivePreviewTable table(order);
        const ArchivePreviewStatus status = list(table, dir + "/" + c.file);
        EXPECT_NE(status, ArchivePreviewStatus::ok);
        EXPECT_NE(status, ArchivePreviewStatus::busy);
        EXPECT_EQ(table.model()->rowCount(), 0);
        EXPECT_EQ(table.noticeText(), localizedString(c.reasonKey).arg(c.file));
        if (QFileInfo(dir + "/" + c.file).isFile()) {
            EXPECT_EQ(status, c.status);
        }
    }

    // A set whose second volume is there but is no file to read: that volume and why, not a damage.
    ASSERT_EQ(reference7z({"a", "-bd", "-mx=0", "-v20k", dir + "/set.7z", dir + "/f*.txt"}), 0);
    ASSERT_TRUE(QFile::remove(dir + "/set.7z.002"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/set.7z.002").constData(), 0644), 0);
    ArchivePreviewTable table(order);
    EXPECT_EQ(list(table, dir + "/set.7z.001"), ArchivePreviewStatus::unreadable);
    EXPECT_EQ(table.noticeText(), localizedString("msg.openArchiveVolumeUnreadable")
                                      .arg("set.7z.001", "set.7z.002", "Not a regular file"));
}

TEST_F(ArchivePreviewTest, ABusyEngineShowsTheInformationLinesAndListsNothing)
{
    const QString archive = makeMixedArchive();
    auto release = std::make_shared<std::atomic_bool>(false);
    ZipManager::JobFrame frame;
    frame.bShowProgress = false;
    ASSERT_TRUE(ZipManager::share().runJob(
        frame, [release] { EXPECT_TRUE(QTest::qWaitFor([release] { return release->load(); }, 120000)) << "never released"; },
        {}));

    PreviewController pane;
    ArchivePreviewTable* table = showInPane(pane, archive);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->status(), ArchivePreviewStatus::busy);
    EXPECT_FALSE(table->isListing());
    EXPECT_EQ(table->model()->rowCount(), 0);
    EXPECT_EQ(table->noticeText(), localizedString("msg.previewArchiveBusy").arg("mixed.7z"));
    EXPECT_EQ(pane.nameText(), "mixed.7z");
    EXPECT_FALSE(pane.kindText().isEmpty());
    // The running job is left alone and nobody is told that a job was refused.
    EXPECT_TRUE(ZipManager::share().isWork());
    EXPECT_TRUE(host.messages.isEmpty());
    *release = true;
}

// Pictures for a person to look at, from a real window. Runs only when asked:
//   BRAMBOLE_SCREENSHOT_DIR=/tmp/shots tests/support/with_x_server.py build/tests/test_preview -platform xcb
//       --gtest_filter='ArchivePreviewTest.Screenshots'
TEST_F(ArchivePreviewTest, Screenshots)
{
    const QString shots = qEnvironmentVariable("BRAMBOLE_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "screenshots only: set BRAMBOLE_SCREENSHOT_DIR to a folder for the pictures";
    QDir().mkpath(shots);
    const QString archive = makeMixedArchive();
    const QString junk = writeBytes(dir + "/Quarterly figures (damaged copy).zip", "not an archive");
    // A compressed text whose name says tar: one row, as the archive browser shows it.
    writeBytes(dir + "/notes.txt", "Meeting notes\n");
    const QString notTar = dir + "/notes.tar.xz";
    ASSERT_EQ(brambole::test::runCommand("xz -c '" + (dir + "/notes.txt").toStdString() + "' > '" + notTar.toStdString() + "'"), 0);
    PreviewController pane;
    pane.resize(460, 640);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    for (const auto& [path, name] :
         {std::pair{archive, "archive"}, std::pair{junk, "archive-damaged"}, std::pair{notTar, "notes-tar-xz"}}) {
        ArchivePreviewTable* table = showInPane(pane, path);
        ASSERT_NE(table, nullptr);
        if (table->model()->rowCount() > 0)
            table->table()->expand(rowNamed(*table->model(), "Notes"));
        QTest::qWait(500);
        EXPECT_TRUE(pane.screen()->grabWindow(pane.winId()).save(shots + QStringLiteral("/preview-%1.png").arg(QLatin1String(name))));
    }
}

namespace {

class ArchiveChanged : public ArchivePreviewTest {};

}  // namespace

// A gzip whose trailer records far less than its tar holds passes the check made before unpacking; the
// free space watched while the tar is written stops it before the file system fills, and the table
// says there is not enough free space. The small file system is a tmpfs (mounting one needs root).
TEST_F(ArchiveChanged, ATarLargerThanItsGzipRecordsStopsBeforeTheScratchFolderFills)
{
    brambole::test::ScratchMount small((dir + "/small").toStdString(), "16m");
    if (!small.mounted())
        GTEST_SKIP() << "mounting a file system needs root";
    const int64_t emptyFree = small.freeBytes();
    ASSERT_EQ(brambole::test::runCommand("python3 '" BRAMBOLE_FIXTURE_SCRIPTS "/oversized_tars.py' '" +
                                         dir.toStdString() + "' " + std::to_string(24 << 20)),
              0);
    ArchiveTableOrder order;
    ArchivePreviewTable table(order);
    ArchivePreviewScratch scratch = defaultArchivePreviewScratch();
    scratch.strFolder = dir + "/small/scratch";
    table.setScratch(scratch);
    EXPECT_EQ(list(table, dir + "/lying.tar.gz"), ArchivePreviewStatus::noSpace);
    EXPECT_EQ(table.noticeText(), localizedString("msg.previewArchiveNoSpace").arg("lying.tar.gz"));
    EXPECT_EQ(table.model()->rowCount(), 0);
    // Stopped before a write was refused, and nothing of it stays.
    const std::string full = std::strerror(ENOSPC);
    EXPECT_EQ(ZipCommandErrorText().find(full), std::string::npos) << ZipCommandErrorText();
    for (const ZipItemProblem& problem : ZipCommandItemProblems().items)
        EXPECT_EQ(problem.reason.find(full), std::string::npos) << problem.reason;
    EXPECT_FALSE(QFileInfo::exists(scratch.strFolder));
    EXPECT_EQ(small.freeBytes(), emptyFree);
}

// An archive that cannot be opened: the window says which file and why, and the pane does not stay on it.

#include "browser/operations_backend.h"
#include "browser/view_content_info.h"
#include "browser_fixtures.h"
#include "itemviews/path_control.h"
#include "operations/operation_host.h"
#include "operations/operations_startup.h"
#include "operations/zip_manager.h"
#include "support/reference_7z.h"

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

using namespace browser_test;

namespace {

QString reason(const char* key, const QString& name)
{
    return localizedString(QString::fromLatin1(key)).arg(name);
}

// Lists the archive as the archive pane does, until what a failure tells the window has been told;
// whether it listed.
bool listedInWindow(const QString& path)
{
    OperationsArchiveBackend backend;
    bool done = false;
    bool success = false;
    EXPECT_TRUE(backend.listArchive(path, QFileInfo(path).fileName(), [&](ArchiveListing listing) {
        done = true;
        success = listing.bSuccess;
    }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return done && !ZipManager::share().isWork(); }, 30000));
    // What the failure posted to the window comes in a later turn of the event loop.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return success;
}

}  // namespace

TEST(OpenFailure, AFileThatIsNoArchiveIsToldInTheWindowOnce)
{
    TellingHost host;
    const QString file = scratch("openfail") + "/notes.zip";
    writeFile(file, "this is plain text, not a zip");
    EXPECT_FALSE(listedInWindow(file));
    ASSERT_EQ(host.told.size(), 1) << host.told.join(u'|').toStdString();
    EXPECT_EQ(host.told.first(), reason("msg.openArchiveNotArchive", "notes.zip"));
}

// A set whose middle volume is there but is no file to read (a FIFO in its place): the window names that
// volume and the reason, once, and does not call the set damaged.
TEST(OpenFailure, AVolumeThatCannotBeOpenedIsNamedWithItsReason)
{
    TellingHost host;
    const QString dir = scratch("openfail-volume");
    writeFile(dir + "/src/a.txt", QByteArray("a line of text\n").repeated(300));
    ASSERT_EQ(brambole::test::reference7z({"a", "-bd", "-mx0", "-v1k", dir + "/set.7z", dir + "/src/a.txt"}), 0);
    ASSERT_TRUE(QFile::remove(dir + "/set.7z.003"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/set.7z.003").constData(), 0644), 0);
    EXPECT_FALSE(listedInWindow(dir + "/set.7z.001"));
    ASSERT_EQ(host.told.size(), 1) << host.told.join(u'|').toStdString();
    EXPECT_EQ(host.told.first(), localizedString("msg.openArchiveVolumeUnreadable")
                                     .arg("set.7z.001", "set.7z.003", "Not a regular file"));
}

// Opened from its folder, by a double click on its row: the reason is told and the pane shows the folder,
// with nothing inside the file to act on.
TEST(OpenFailure, ThePaneTellsWhyAndStaysOnTheFolder)
{
    initOperations();
    TellingHost host;
    const QString root = scratch("openfail-pane") + u'/';
    const QString docs = root + "Docs";
    writeFile(root + "src/a.txt", "a");
    for (const char* zip : {"/gone.zip", "/folder.zip"})
        ASSERT_EQ(brambole::test::reference7z({"a", "-bd", "-tzip", docs + zip, root + "src/a.txt"}), 0);
    writeFile(docs + "/notes.zip", "plain text, not a zip");
    OperationsArchiveBackend backend;
    setBrowserArchiveBackend(&backend);
    ArchiveViewController pane;
    pane.resize(800, 600);
    pane.autoJudgeShowContent(root, "Docs", OperateFileType::LocalDirectory, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));

    struct Case {
        const char* name;
        std::function<void()> change;  // what happened to the file after its row was read
        const char* reasonKey;
    };
    const Case cases[] = {
        {"gone.zip", [&] { QFile::remove(docs + "/gone.zip"); }, "msg.openArchiveMissing"},
        {"folder.zip",
         [&] {
             QFile::remove(docs + "/folder.zip");
             QDir().mkpath(docs + "/folder.zip");
         },
         "msg.openArchiveIsFolder"},
        {"notes.zip", [] {}, "msg.openArchiveNotArchive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.told.clear();
        QModelIndex index;
        for (int r = 0; r < pane.m_model->rowCount(); ++r)
            if (pane.m_model->index(r, 0).data().toString() == c.name)
                index = pane.m_model->index(r, 0);
        ASSERT_TRUE(index.isValid());
        pane.m_ctrlArchiveTable->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        c.change();
        pane.doubleClickArchiveTable();
        ASSERT_TRUE(QTest::qWaitFor([&] { return visibleAlert(pane) || !host.told.isEmpty(); }, 30000));
        const QString told = host.told.isEmpty() ? alertText(*visibleAlert(pane)) : host.told.first();
        EXPECT_EQ(told, reason(c.reasonKey, c.name));
        if (QMessageBox* alert = visibleAlert(pane))
            alert->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.isLoading() && !ZipManager::share().isWork(); }, 30000));
        QCoreApplication::processEvents();
        EXPECT_EQ(pane.m_ctrlPathControl->stringValue(), "Docs");
        EXPECT_EQ(pane.getCurrentArchiveFilePath(), QString());
    }
    setBrowserArchiveBackend(nullptr);
}

// A ".tar.gz" made of two ".tar.gz" one after the other: the tar inside ends after the first part's
// items. The browser shows the items it read and says, in the engine's words that Test uses, that there
// are data after the end of the archive.
TEST(OpenFailure, AnOpenWarningIsToldAndTheItemsReadAreShown)
{
    initOperations();
    struct WarnedHost : TellingHost {
        void showItemProblems(const QString& title, const QString& message, const QStringList& lines,
                              bool failed) override
        {
            titles << title;
            told << message;
            warnings << lines;
            failures << failed;
        }
        QStringList titles;
        QStringList warnings;
        QList<bool> failures;
    } host;
    const QString root = scratch("openwarn") + u'/';
    writeFile(root + "one/first.txt", "first");
    writeFile(root + "two/second.txt", "second");
    QByteArray joined;
    for (const char* part : {"one", "two"}) {
        const QString tar = root + part + ".tar";
        const QString gz = tar + ".gz";
        ASSERT_EQ(brambole::test::reference7z({"a", "-bd", "-ttar", tar, root + part}), 0);
        ASSERT_EQ(brambole::test::reference7z({"a", "-bd", "-tgzip", gz, tar}), 0);
        QFile file(gz);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        joined += file.readAll();
    }
    const QString joinedPath = root + "joined.tar.gz";
    writeFile(joinedPath, joined);

    struct Case {
        const char* why;
        QString path;
        QStringList rows;
        bool warned;
    };
    const Case cases[] = {
        {"one part: no warning", root + "one.tar.gz", {"one", "one/first.txt"}, false},
        {"two parts: the first part's items, and the warning", joinedPath, {"one", "one/first.txt"}, true},
    };
    OperationsArchiveBackend backend;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        host.told.clear();
        host.warnings.clear();
        bool done = false;
        ArchiveListing shown;
        ASSERT_TRUE(backend.listArchive(c.path, globalGetNameOfFilePath(c.path), [&](ArchiveListing listing) {
            done = true;
            shown = std::move(listing);
        }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return done && !ZipManager::share().isWork(); }, 30000));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ASSERT_TRUE(shown.bSuccess);
        QStringList rows;
        std::function<void(const TreeItemPtr&)> collect = [&](const TreeItemPtr& item) {
            for (const TreeItemPtr& child : item->m_sChildItems) {
                rows << child->getItemData()->m_strFilePath;
                collect(child);
            }
        };
        collect(shown.sTree->getRootItem());
        rows.sort();
        EXPECT_EQ(rows, c.rows);
        if (!c.warned) {
            EXPECT_TRUE(host.told.isEmpty()) << host.told.join(u'|').toStdString();
        } else {
            ASSERT_EQ(host.told.size(), 1) << host.told.join(u'|').toStdString();
            EXPECT_EQ(host.titles.last(), "joined.tar.gz");
            EXPECT_EQ(host.told.first(), localizedString("msg.openWarnings") + u'\n' + localizedString("msg.archiveWarnings"));
            EXPECT_EQ(host.warnings, QStringList{"There are data after the end of archive"});
            EXPECT_FALSE(host.failures.last());
        }
        removeTempTar(shown.strTempTarPath);
    }
}

// Double-clicked in its folder, a file that does not open is told for what it is (a pipe is no file, a
// cut 7z is damaged). A pipe is refused before the pane leaves its folder, so its row stays selected; the
// 7z is left for its folder with nothing selected, and the toolbar is told so rather than still offering
// the file that failed.
TEST(ShownArchiveRoads, AFailedOpenIsToldForWhatTheFileIsAndTheToolbarFollowsTheEmptySelection)
{
    initOperations();
    TellingHost host;
    const QString root = scratch("openfail-roads") + u'/';
    const QString docs = root + "Docs";
    writeFile(root + "src/a.txt", QByteArray(4096, 'a'));
    ASSERT_EQ(brambole::test::reference7z({"a", "-bd", "-t7z", "-mx0", root + "whole.7z", root + "src/a.txt"}), 0);
    QFile whole(root + "whole.7z");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    writeFile(docs + "/t.7z", whole.read(whole.size() / 2));
    ASSERT_EQ(::mkfifo(QFile::encodeName(docs + "/p.zip").constData(), 0600), 0);
    OperationsArchiveBackend backend;
    setBrowserArchiveBackend(&backend);
    ArchiveViewController pane;
    pane.resize(800, 600);
    std::optional<QList<TreeItemPtr>> toolbar;
    pane.m_hooks.selectionChanged = [&](const QList<TreeItemPtr>& items) { toolbar = items; };
    pane.autoJudgeShowContent(root, "Docs", OperateFileType::LocalDirectory, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));

    struct Case {
        const char* name;
        const char* key;
        bool left;  // the folder was listed again, with no row selected
    };
    const Case cases[] = {
        {"p.zip", "msg.openArchiveNotRegular", false},
        {"t.7z", "msg.openArchiveDamaged", true},
    };
    for (const auto& [name, key, left] : cases) {
        SCOPED_TRACE(name);
        host.told.clear();
        const QModelIndex index = topRowNamed(pane, name);
        ASSERT_TRUE(index.isValid());
        pane.m_ctrlArchiveTable->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        toolbar.reset();
        pane.doubleClickArchiveTable();
        ASSERT_TRUE(QTest::qWaitFor([&] { return visibleAlert(pane) || !host.told.isEmpty(); }, 30000));
        const QString told = host.told.isEmpty() ? alertText(*visibleAlert(pane)) : host.told.first();
        EXPECT_EQ(told, reason(key, name));
        if (QMessageBox* alert = visibleAlert(pane))
            alert->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.isLoading() && !ZipManager::share().isWork(); }, 30000));
        QCoreApplication::processEvents();
        EXPECT_EQ(pane.m_ctrlPathControl->stringValue(), "Docs");
        if (!left)
            continue;
        EXPECT_TRUE(pane.m_ctrlArchiveTable->selectionModel()->selectedRows().isEmpty());
        ASSERT_TRUE(toolbar.has_value());
        EXPECT_TRUE(toolbar->isEmpty());
    }
    setBrowserArchiveBackend(nullptr);
}

// An archive that cannot be opened: the window says which file and why, and the pane does not stay on it.

#include "browser/operations_backend.h"
#include "browser_fixtures.h"
#include "itemviews/path_control.h"
#include "operations/operation_host.h"
#include "operations/operations_startup.h"
#include "operations/zip_manager.h"
#include "support/reference_7z.h"

#include <gtest/gtest.h>

using namespace browser_test;

namespace {

struct TellingHost : OperationHost {
    TellingHost() { ZipManager::share().setHost(this); }
    ~TellingHost() override { ZipManager::share().setHost(nullptr); }
    void revealFiles(const QStringList&) override {}
    void showMessage(const QString& text) override { told << text; }
    void showItemProblems(const QString&, const QString& message, const QStringList&, bool) override { told << message; }
    // The notice strip: a failure the alert tells must not come there as well.
    void showNotice(const QString&, const QString& message, const QString&) override { told << message; }
    QStringList told;
};

QString reason(const char* key, const QString& name)
{
    return localizedString(QString::fromLatin1(key)).arg(name);
}

}  // namespace

TEST(OpenFailure, AFileThatIsNoArchiveIsToldInTheWindowOnce)
{
    TellingHost host;
    const QString file = scratch("openfail") + "/notes.zip";
    writeFile(file, "this is plain text, not a zip");
    OperationsArchiveBackend backend;
    bool done = false;
    bool success = true;
    ASSERT_TRUE(backend.listArchive(file, "notes.zip", [&](ArchiveListing listing) {
        done = true;
        success = listing.bSuccess;
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && !ZipManager::share().isWork(); }, 30000));
    // What the failure posted to the window comes in a later turn of the event loop.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(success);
    ASSERT_EQ(host.told.size(), 1) << host.told.join(u'|').toStdString();
    EXPECT_EQ(host.told.first(), reason("msg.openArchiveNotArchive", "notes.zip"));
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

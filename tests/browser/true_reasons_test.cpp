// Why an archive, or an entry of one, could not be read is told as it is on every road: a password
// refused twice is a wrong password, not a damaged archive; an item stored with a method not decoded here
// is not damaged either; what the desktop could not do names the file as the user knows it.

#include "browser/operations_backend.h"
#include "browser_fixtures.h"
#include "dialogs/item_problems_alert.h"
#include "itemviews/share_services.h"
#include "operations/archive_open_failure.h"
#include "operations/operations_startup.h"
#include "operations/password_store.h"
#include "platform/desktop_launch.h"
#include "services/file_opening.h"
#include "services/standard_folders.h"
#include "preview/archive_preview_table.h"
#include "shell/test_archive_action.h"
#include "support/reference_7z.h"
#include "support/scripted_password_prompt.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace browser_test;

namespace {

// What the operations tell the window, each message with the lines under it.
struct ReasonHost : OperationHost {
    ReasonHost() { ZipManager::share().setHost(this); }
    ~ReasonHost() override { ZipManager::share().setHost(nullptr); }
    void revealFiles(const QStringList&) override {}
    void showMessage(const QString& text) override { told << text; }
    void showItemProblems(const QString&, const QString& message, const QStringList& items, bool) override
    {
        told << message;
        lines << items;
    }
    QStringList told;
    QStringList lines;
};

// Waits until the engine is free and what the job posted to the window has come.
bool settled()
{
    const bool idle = QTest::qWaitFor([] { return !ZipManager::share().isWork(); }, 60000);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return idle;
}

class TrueReasons : public ::testing::Test {
protected:
    void SetUp() override
    {
        initOperations();
        platform::setPasswordPrompt(&prompt);
        g_sFilePasswordDictionary().wipe();
    }
    void TearDown() override
    {
        platform::setPasswordPrompt(nullptr);
        g_sFilePasswordDictionary().wipe();
    }
    ReasonHost host;
    brambole::test::ScriptedPrompt prompt;
};

}  // namespace

// A 7z whose names are encrypted opens with nothing until its password is right: the same wrong password
// twice ends the asking, and the archive pane and the preview's table both say the password is wrong.
TEST_F(TrueReasons, AHeaderPasswordRefusedTwiceIsToldAsAWrongPassword)
{
    const QString dir = scratch("true-reasons-password");
    writeFile(dir + "/secret.txt", "s\n");
    const QString archive = dir + "/locked.7z";
    ASSERT_EQ(brambole::test::reference7z({"a", "-bd", "-pRight one", "-mhe=on", archive, dir + "/secret.txt"}), 0);

    ArchiveTableOrder order;
    ArchivePreviewTable table(order);
    struct Road {
        const char* name;
        std::function<QString()> tell;  // reads the archive as that road does; what it then says
    };
    const Road roads[] = {
        {"File > Open",
         [&] {
             OperationsArchiveBackend backend;
             bool listed = true;
             EXPECT_TRUE(backend.listArchive(archive, "locked.7z", [&](ArchiveListing l) { listed = l.bSuccess; }));
             EXPECT_TRUE(settled());
             EXPECT_FALSE(listed);
             return host.told.join(u'|');
         }},
        {"the preview's table",
         [&] {
             QSignalSpy finished(&table, &ArchivePreviewTable::listingFinished);
             table.previewlocalArchiveFile(archive);
             EXPECT_TRUE(finished.wait(60000));
             EXPECT_EQ(table.status(), ArchivePreviewStatus::wrongPassword);
             EXPECT_EQ(table.model()->rowCount(), 0);
             return table.noticeText();
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        host.told.clear();
        prompt.script({{true, "guess"}, {true, "guess"}, {true, "guess"}});
        EXPECT_EQ(road.tell(), localizedString("msg.openArchiveWrongPassword").arg("locked.7z"));
        EXPECT_EQ(prompt.asked(), 2);
    }
}

// A sound zip with one item stored with Reduce, which no codec here decodes: it opens; Test, Extract and
// the copy of that item say that the method is not available, and none says the archive is damaged.
TEST_F(TrueReasons, AMethodNotDecodedHereIsNotCalledDamage)
{
    const QString dir = scratch("true-reasons-method");
    ASSERT_EQ(brambole::test::runCommand("python3 '" BRAMBOLE_FIXTURE_SCRIPTS "/unavailable_method_archives.py' '" +
                                         dir.toStdString() + "'"),
              0);
    const QString archive = dir + "/reduce.zip";
    const QString item = "packed.txt: Unsupported Method";
    QWidget window;
    window.resize(600, 400);
    window.show();

    struct Told {
        QString message;
        QStringList lines;
    };
    struct Road {
        const char* name;
        std::function<Told()> tell;
        Told expected;
    };
    const Road roads[] = {
        {"Test",
         [&] {
             globalTestArchiveFile(&window, archive);
             ItemProblemsAlert* alert = nullptr;
             EXPECT_TRUE(QTest::qWaitFor(
                 [&] {
                     for (ItemProblemsAlert* shown : window.findChildren<ItemProblemsAlert*>())
                         if (shown->isVisible())
                             alert = shown;
                     return alert && !ZipManager::share().isWork();
                 },
                 60000));
             if (!alert)
                 return Told{};
             const Told told{alert->message(), alert->lines()};
             alert->close();
             return told;
         },
         {localizedString("msg.testMethodUnavailable"), {item}}},
        {"Extract",
         [&] {
             UncompressFileInfo request;
             request.strArchiveFilePath = archive;
             request.strStorePath = dir + "/out";
             EXPECT_TRUE(ZipManager::share().executeUncompressOperate({request}, false, {}));
             EXPECT_TRUE(settled());
             return Told{host.told.join(u'|'), host.lines};
         },
         {localizedString("msg.extractFail") + u'\n' + localizedString("msg.extractMethodUnavailable") + u'\n'
              + localizedString("msg.extractFailedItems"),
          {item}}},
        {"the item's copy for viewing",
         [&] {
             UncompressFileInfo request;
             request.strArchiveFilePath = archive;
             request.strStorePath = dir + "/copies";
             request.sSpecifyFiles = {"packed.txt"};
             request.bEnableNotify = false;
             request.bFixStoreName = true;
             request.bViewingCopy = true;
             OperationsArchiveBackend backend;
             EntryExtraction outcome;
             EXPECT_TRUE(backend.extractEntries(request, [&](const EntryExtraction& o) { outcome = o; }));
             EXPECT_TRUE(settled());
             EXPECT_NE(outcome.iResultCode, AppResultCode::SUCCESS);
             return Told{entryReadFailureText("packed.txt", outcome.sProblems, outcome.strNote), {}};
         },
         {localizedString("msg.entryMethodUnavailable").arg("packed.txt"), {}}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        host.told.clear();
        host.lines.clear();
        const Told told = road.tell();
        EXPECT_EQ(told.message, road.expected.message);
        EXPECT_EQ(told.lines, road.expected.lines);
    }

    // It opens: the method is a matter of the item's data alone.
    OperationsArchiveBackend backend;
    bool listed = false;
    ASSERT_TRUE(backend.listArchive(archive, "reduce.zip", [&](ArchiveListing l) { listed = l.bSuccess; }));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(listed);
}

// What the desktop could not do is told with the file's own name: an entry opened from the program's
// copy under its cache, and an e-mail that no mail program took.
TEST_F(TrueReasons, TheDesktopsRefusalsNameTheFile)
{
    const QString dir = scratch("true-reasons-desktop");
    const QString copy = globalGetTemporaryPath() + "TempView/bins/blob2.bin";
    writeFile(copy, QByteArray(64, '\1'));
    // The desktop's helpers, as they end where nothing takes the file.
    for (const char* helper : {"xdg-open", "xdg-email"}) {
        const QString path = dir + "/bin/" + helper;
        writeFile(path, "#!/bin/sh\nexit 3\n");
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir + "/bin") + ':' + path);
    QStringList told;
    platform::setDesktopFailureTeller([&](const QString& sentence, platform::DesktopAct) { told << sentence; });

    struct Road {
        const char* name;
        std::function<bool()> start;
        QString expected;
    };
    const Road roads[] = {
        {"an entry opened",
         [&] {
             globalOpenLocalFile(copy);
             return true;
         },
         localizedString("msg.openFailed").arg("blob2.bin")},
        {"Share > Email…",
         [&] {
             for (const ShareService& service : globalShareServicesForItems({QUrl::fromLocalFile(copy)}))
                 if (service.strTitle == localizedString("msg.shareEmail"))
                     return globalShare({copy}, service);
             ADD_FAILURE() << "no Email… service";
             return false;
         },
         localizedString("msg.shareEmailFailed").arg("blob2.bin")},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        told.clear();
        EXPECT_TRUE(road.start());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 10000));
        QTest::qWait(300);
        EXPECT_EQ(told, QStringList{road.expected});
    }
    platform::setDesktopFailureTeller({});
    qputenv("PATH", path);
}

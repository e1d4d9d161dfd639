#include "browser/operations_backend.h"
#include "browser_fixtures.h"
#include "operations/operation_host.h"
#include "operations/zip_manager.h"

#include <gtest/gtest.h>

using namespace browser_test;

TEST(OpenFailure, AFileThatIsNoArchiveIsToldInTheWindow)
{
    struct Host : OperationHost {
        void revealFiles(const QStringList&) override {}
        void showMessage(const QString& text) override { told << text; }
        QStringList told;
    } host;
    ZipManager::share().setHost(&host);
    const QString file = scratch("openfail") + "/notes.zip";
    writeFile(file, "this is plain text, not a zip");
    OperationsArchiveBackend backend;
    bool done = false;
    bool success = true;
    ASSERT_TRUE(backend.listArchive(file, [&](ArchiveListing listing) {
        done = true;
        success = listing.bSuccess;
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && !ZipManager::share().isWork(); }, 30000));
    ZipManager::share().setHost(nullptr);
    EXPECT_FALSE(success);
    ASSERT_EQ(host.told.size(), 1);
    EXPECT_TRUE(host.told.first().contains("notes.zip")) << host.told.first().toStdString();
    EXPECT_TRUE(host.told.first().contains("could not be opened"));
}

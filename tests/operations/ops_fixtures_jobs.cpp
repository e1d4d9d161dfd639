/*
 * Runs jobs of the shared ZipManager from a test and blocks until each ends. JobTest's constructor
 * installs the fake host, the scripted password prompt and the engine callbacks, and its
 * destructor waits for the manager to go idle before removing host and prompt. Each job method
 * starts a job whose completion callback stores the result in a local and sets a local flag.
 * waitUntil then processes GUI-thread events until that flag is set and the manager reports no
 * work.
 */
#include "ops_fixtures_jobs.h"

#include "operations/engine_callbacks.h"
#include "operations/extract_chosen_items.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace opstest {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return brambole::test::waitUntil(condition, timeoutMs);
}

JobTest::JobTest()
{
    ZipManager::share().setHost(&host);
    platform::setPasswordPrompt(&prompt);
    installEngineCallbacks();
}

JobTest::~JobTest()
{
    // Waits up to the default 60 s for the manager to go idle before host and prompt are unhooked,
    // so a job still finishing is not left with a removed host.
    EXPECT_TRUE(waitUntil([] { return !ZipManager::share().isWork(); }));
    platform::setPasswordPrompt(nullptr);
    ZipManager::share().setHost(nullptr);
}

std::shared_ptr<CompressResult> JobTest::compress(const CompressFileInfo& info)
{
    std::shared_ptr<CompressResult> result;
    bool done = false;
    // A refused job (false) returns null at once, with no wait.
    if (!ZipManager::share().executeCompressOperate(info, [&](std::shared_ptr<CompressResult> r) {
            result = std::move(r);
            done = true;
        }))
        return nullptr;
    // Requires both the callback and an idle manager, so the next call starts with no job running;
    // the limit is 300000 ms, 5 minutes.
    EXPECT_TRUE(waitUntil([&] { return done && !ZipManager::share().isWork(); }, 300000));
    return result;
}

std::shared_ptr<UncompressResult> JobTest::extract(const QList<UncompressFileInfo>& requests, bool deleteTempFile)
{
    std::shared_ptr<UncompressResult> result;
    bool done = false;
    // Unlike compress, a refusal here is only recorded as a failure; the wait still runs and, with
    // done never set, ends at its limit with a null result.
    EXPECT_TRUE(ZipManager::share().executeUncompressOperate(requests, deleteTempFile,
                                                             [&](std::shared_ptr<UncompressResult> r) {
                                                                 result = std::move(r);
                                                                 done = true;
                                                             }));
    EXPECT_TRUE(waitUntil([&] { return done && !ZipManager::share().isWork(); }, 300000));
    return result;
}

FileInfoPtr chosenRow(const QString& path, bool folder)
{
    auto info = std::make_shared<FileInfo>();
    info->m_strFilePath = path;
    // The folder flag picks ArchiveSubDir, otherwise ArchiveSubFile.
    info->m_iType = folder ? OperateFileType::ArchiveSubDir : OperateFileType::ArchiveSubFile;
    return info;
}

QStringList JobTest::extractChosen(const QString& archive, const QList<FileInfoPtr>& rows, const QString& destination)
{
    QStringList newPaths;
    bool done = false;
    EXPECT_TRUE(uncompressChooseFileFromArchiveTable(rows, destination, archive, QString(), [&](const QStringList& p) {
        newPaths = p;
        done = true;
    }));
    EXPECT_TRUE(waitUntil([&] { return done && !ZipManager::share().isWork(); }, 300000));
    return newPaths;
}

ListOutcome JobTest::list(const QString& archive, const QString& password)
{
    UncompressFileInfo info;
    info.strArchiveFilePath = archive;
    // isNull, not isEmpty: the default QString() means no password, while an empty non-null string
    // still sets bNeedPassword with an empty password.
    if (!password.isNull()) {
        info.bNeedPassword = true;
        info.strPassword = password;
    }
    ListOutcome outcome;
    bool done = false;
    EXPECT_TRUE(ZipManager::share().executeListOperate(info, ArchiveCallbackType::main, [&](const ListOutcome& o) {
        outcome = o;
        done = true;
    }));
    EXPECT_TRUE(waitUntil([&] { return done && !ZipManager::share().isWork(); }));
    return outcome;
}

TestOutcome JobTest::test(const QString& archive)
{
    UncompressFileInfo info;
    info.strArchiveFilePath = archive;
    TestOutcome outcome;
    bool done = false;
    EXPECT_TRUE(ZipManager::share().executeTestOperate(info, [&](const TestOutcome& o) {
        outcome = o;
        done = true;
    }));
    EXPECT_TRUE(waitUntil([&] { return done && !ZipManager::share().isWork(); }));
    return outcome;
}

void JobTest::onEngine(const std::function<void()>& work)
{
    bool done = false;
    ZipManager::JobFrame frame;
    // Progress is hidden; the completion callback only sets the flag the wait checks.
    frame.bShowProgress = false;
    EXPECT_TRUE(ZipManager::share().runJob(frame, work, [&] { done = true; }));
    EXPECT_TRUE(waitUntil([&] { return done && !ZipManager::share().isWork(); }));
}

}  // namespace opstest

// The frame every job shares: accepted on the GUI thread once the engine is free (what is asked for
// behind a job out of the user's sight waits for it), run on the one engine worker, ended on the GUI
// thread.

#include "operations/zip_manager.h"

#include "engine/zip_engine.h"
#include "model/strings.h"
#include "operations/declined_passwords.h"
#include "operations/engine_problems.h"
#include "operations/operation_host.h"
#include "operations/password_store.h"
#include "platform/progress_sheet.h"
#include "services/dispatch.h"

#include <QThreadPool>

#include <cstdio>

bool ZipManager::claimEngine()
{
    bool expected = false;
    return !m_bQuitting.load() && m_bIsWork.compare_exchange_strong(expected, true);
}

void ZipManager::readyToWork()
{
    m_bUserCancelWork.store(false);
    m_iCurOperate.store(ZipOperate::none);
    clearEngineProgress();
}

void ZipManager::startWork(ZipOperate iOperate)
{
    m_iCurOperate.store(iOperate);
    {
        std::lock_guard lock(m_startMutex);
        m_dwStartWorkTick = QDateTime::currentDateTime();
    }
}

void ZipManager::stopWork()
{
    // The cancel flag keeps its value until the next job resets it.
    m_iCurOperate.store(ZipOperate::none);
    m_bIsWork.store(false);
}

bool ZipManager::isWorkOnScreen() const
{
    if (!isWork())
        return false;
    const std::shared_ptr<GlobalProgressBarController> sheet = platform::currentProgressSheet();
    return sheet && sheet->isOnScreen();
}

bool ZipManager::isWorkToAskAbout() const
{
    return isWork() && m_bAskBeforeQuit.load();
}

void ZipManager::afterWork(std::function<void()> act)
{
    if (!isWork() && m_iActHolds == 0 && m_waitingActs.empty()) {
        act();
        return;
    }
    m_waitingActs.push_back(std::move(act));
}

void ZipManager::runWaitingActs()
{
    if (m_bQuitting.load() || isApplicationQuitting()) {
        m_waitingActs.clear();
        return;
    }
    // One after the other while the engine stays free: a job that one starts holds the rest back until
    // its own end, a panel that one opens until it closes.
    while (!m_waitingActs.empty() && !isWork() && m_iActHolds == 0) {
        std::function<void()> act = std::move(m_waitingActs.front());
        m_waitingActs.pop_front();
        act();
    }
}

std::shared_ptr<void> ZipManager::holdWaitingActs()
{
    ++m_iActHolds;
    return std::shared_ptr<void>(this, [](ZipManager* manager) {
        --manager->m_iActHolds;
        // After what the holder does as it closes (a folder chosen starts its job), which comes first.
        mainTaskAsync([manager] { manager->runWaitingActs(); });
    });
}

bool ZipManager::runJob(const JobFrame& frame, std::function<void()> work, std::function<void()> finished)
{
    if (!claimEngine()) {
        // The user cannot know of a job of a moment, and asked for this one: it waits and then runs,
        // with the request as it stands now.
        if (!m_bQuitting.load() && !isApplicationQuitting() && !isWorkOnScreen()) {
            afterWork([this, frame, work = std::move(work), finished = std::move(finished)]() mutable {
                runJob(frame, std::move(work), std::move(finished));
            });
            return true;
        }
        // A second job never runs beside the first, and it leaves the first one's state alone.
        const QString text = localizedString(QStringLiteral("msg.operationIsRunning"));
        if (m_pHost)
            m_pHost->showMessage(text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(text));
        return false;
    }
    readyToWork();
    m_bAskBeforeQuit.store(frame.bAskBeforeQuit);

    ProgressToken token = 0;
    if (frame.bShowProgress)
        token = globalPopupProgressBar(frame.strTitle, frame.strMessage, frame.bSupportCancel);

    const ZipOperate op = frame.iOperate;
    m_pEngineQueue->start([this, op, token, work = std::move(work), finished = std::move(finished)] {
        startWork(op);
        work();
        mainTaskAsync([this, token, finished] {
            if (finished)
                finished();
            stopWork();
            if (token != 0)
                globalHideProgressBar(token);
            runWaitingActs();
        });
    });
    return true;
}

void ZipManager::waitForWorker()
{
    m_pEngineQueue->waitForDone();
    ZipWaitForReleases();
}

void ZipManager::releaseKeptArchive()
{
    // Behind any command already queued, which may still read it; the engine closes it on its release
    // thread.
    m_pEngineQueue->start([] { ZipReleaseKeptArchive(); });
}

void ZipManager::shutdown()
{
    m_bQuitting.store(true);
    m_waitingActs.clear();
    if (isWork())
        userCancelWork();
    m_pEngineQueue->waitForDone();
    ZipSetKeepArchivesOpen(0);
    // Nothing is left being freed on the release thread when the process ends.
    ZipWaitForReleases();
    g_sFilePasswordDictionary().wipe();
    g_sDeclinedPasswords().wipe();
}


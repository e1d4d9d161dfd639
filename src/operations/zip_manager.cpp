#include "operations/zip_manager.h"

#include "engine/zip_engine.h"
#include "services/engine_arguments.h"

#include <QThreadPool>

#include <algorithm>

ZipManager& ZipManager::share()
{
    // Created on first use (thread-safe static initialisation) and never destroyed: the worker and
    // the engine's hooks may still refer to it while the process exits.
    static ZipManager* const instance = new ZipManager;
    return *instance;
}

ZipManager::ZipManager()
    : m_dwStartWorkTick(QDateTime::currentDateTime())
    , m_pEngineQueue(std::make_unique<QThreadPool>())
{
    // One engine worker: every engine and lzip command of the process runs on this one thread,
    // because the engine keeps its result record, cancel flag and hooks in process-wide globals.
    m_pEngineQueue->setMaxThreadCount(1);
    m_pEngineQueue->setExpiryTimeout(-1);
    initData();
}

void ZipManager::initData()
{
    // Every field has its value from its declaration; the engine's hooks are installed by the main
    // view, which knows the pane that lists.
}

bool ZipManager::isWork() const
{
    return m_bIsWork.load();
}

ZipOperate ZipManager::currentOperate() const
{
    return m_iCurOperate.load();
}

QDateTime ZipManager::getStartWorkTime() const
{
    std::lock_guard lock(m_startMutex);
    return m_dwStartWorkTick;
}

bool ZipManager::isUserCancelWork() const
{
    return m_bUserCancelWork.load();
}

uint32_t ZipManager::completedPercent(uint64_t completed, uint64_t total)
{
    if (total == 0)
        return 0;
    // 128-bit product: a done count beyond 2^64 / 100 must not wrap around to a small percentage.
    const auto share = static_cast<uint64_t>(static_cast<unsigned __int128>(completed) * 100 / total);
    return static_cast<uint32_t>(std::min<uint64_t>(share + 10, 90));
}

uint32_t ZipManager::getCompletedPercent() const
{
    // The total is read once and used both for the test and for the division.
    const uint64_t total = g_sZipResult.dwTotalSize.load(std::memory_order_relaxed);
    const uint64_t completed = g_sZipResult.dwCompletedSize.load(std::memory_order_relaxed);
    return completedPercent(completed, total);
}

void ZipManager::userCancelWork()
{
    m_bUserCancelWork.store(true);
    ZipSetCancelProcess();
}

AppResultCode ZipManager::convertZipResultCode(uint32_t iZipResultCode)
{
    switch (iZipResultCode) {
    case 0:
        return AppResultCode::SUCCESS;
    case 1:
        return AppResultCode::E_USER_CANCEL;
    case 10:
        return AppResultCode::E_PASSWORD;
    case 7:
        return AppResultCode::E_NOT_ARCHIVE;
    case 8:
        return AppResultCode::E_MEMORY;
    default:
        return AppResultCode::E_FAILED;
    }
}

void ZipManager::setHost(OperationHost* host)
{
    m_pHost = host;
}

OperationHost* ZipManager::host() const
{
    return m_pHost;
}

// ---- engine runs --------------------------------------------------------------------------------------

AppResultCode ZipManager::runEngineEntry(const QStringList& args, int32_t (*entry)(int32_t, char**))
{
    // The engine clears its own cancel flag when a command starts, so a cancel that came between two
    // commands of a job would be lost: the job's flag stops the next command before it begins.
    if (isWork() && m_bUserCancelWork.load())
        return AppResultCode::E_USER_CANCEL;
    // Fresh copies for this call alone: the engine masks a password argument in place.
    ArgumentVector argv;
    convertToUnsafeMutablePointer(args, argv);
    const int32_t code = entry(argv.count(), argv.data());
    freeUnsafeMutablePointer(argv);
    return convertZipResultCode(static_cast<uint32_t>(code));
}

AppResultCode ZipManager::executeCommand(const QStringList& args)
{
    // The engine's console text (listings, progress, its own error reports) is for its command-line
    // tool: the application tells the user in its window and keeps its own output streams clean.
    QStringList quiet = args;
    if (quiet.size() >= 2)
        for (const char* silent : {"-bsp0", "-bse0", "-bso0"})
            quiet.insert(2, QString::fromLatin1(silent));
    return runEngineEntry(quiet, &ZipExecuteCommand);
}

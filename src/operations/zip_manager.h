#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "model/app_result_code.h"
#include "model/operation_requests.h"
#include "model/operation_results.h"
#include "model/zip_operate.h"
#include "operations/archive_identity.h"
#include "operations/engine_problems.h"
#include "platform/progress_sheet.h"

class OperationHost;
class QThreadPool;
class ZipTree;

// Which list handler receives a listing: the archive browser's tree, the preview pane's tree, or the
// content check of an extraction.
enum class ArchiveCallbackType { main, preview, check };

// Outcome of a listing job, handed to the caller on the GUI thread.
struct ListOutcome {
    AppResultCode iResultCode = AppResultCode::E_FAILED;
    // The request as the last attempt used it: a remembered or typed password is in it.
    UncompressFileInfo sFileInfo;
    // The entries, filled on the engine worker; the caller swaps it into its pane. Always present.
    std::shared_ptr<ZipTree> sTree;
    // For a compressed tar (".tar.gz", ".txz", ...): the inner tar that was unpacked under the private
    // scratch root and listed in its place; the caller keeps it to extract items from and removes its
    // folder when done. Empty for other archives.
    QString strTempTarPath;
    // The archive as it stood before it was read: what the rows, and every copy made for them, belong to.
    ArchiveIdentity sIdentity;
    // Why a listing failed (the archive's own errors), when the engine said.
    ItemProblems sProblems;
    // A volume of the set that is there and could not be opened, when that is why.
    UnreadableVolume sUnreadableVolume;
};

// Outcome of a test job, handed to the caller on the GUI thread.
struct TestOutcome {
    AppResultCode iResultCode = AppResultCode::E_FAILED;
    // Format name of the tested archive as the engine or the lzip tool reported it ("7z", "lz", ...);
    // empty when nothing could be opened.
    QString strArchiveType;
    bool bIsSplitArchive = false;
    // The engine opened a set of volumes (a split set, a split zip, a RAR set), whatever part was given:
    // each part is named as its set names it.
    bool bIsVolumeSet = false;
    // The items that failed the test, with the reasons, and the archive's own errors.
    ItemProblems sProblems;
    // What the archive warned of as it was opened ("Headers Error") in a test that passed: items may
    // be missing.
    QStringList sWarnings;
    // A volume of the set that is there and could not be opened or read, when that is why it failed.
    UnreadableVolume sUnreadableVolume;
};

using CompressCompletion = std::function<void(std::shared_ptr<CompressResult>)>;
using ListCompletion = std::function<void(const ListOutcome&)>;
using TestCompletion = std::function<void(const TestOutcome&)>;
using UncompressCompletion = std::function<void(std::shared_ptr<UncompressResult>)>;

// The operations manager: turns requests into engine and lzip commands and runs them, one job at a
// time, on its own single engine worker thread.
//
// A job is accepted on the GUI thread only while no other job holds the engine, and never runs beside
// one. A request made while a job the user sees holds it (its progress sheet is on screen) is refused:
// the host shows a message and the call returns false. One made while the job is out of the user's
// sight (a job of a moment, whose sheet has not come up yet, or which asks a question) waits for that
// job and starts once it has ended. The job that holds the engine owns it until its end has been
// handed back to the GUI thread, and only it clears the busy state.
//
// Within a job the frame is always: on the GUI thread reset the state and show the progress sheet;
// on the worker mark the kind of work and run the commands one after another; back on the GUI thread
// call the caller's completion, mark the manager idle and hide the sheet, in this order.
class ZipManager {
public:
    static ZipManager& share();

    ZipManager(const ZipManager&) = delete;
    ZipManager& operator=(const ZipManager&) = delete;

    // ---- state ----------------------------------------------------------------------------------------

    // True from the moment a job is accepted until its end has run on the GUI thread.
    bool isWork() const;
    // A job holds the engine and the user sees it: its progress sheet is on screen. A job of a moment
    // is out of sight: its sheet waits a moment before it comes up, and waits for a question (a
    // password) to be answered; the window takes keys and clicks meanwhile.
    bool isWorkOnScreen() const;
    // A job holds the engine whose stop would lose the user something: quitting asks first. The reads
    // the window makes for itself (the preview's listing, copies of entries made for viewing) are not
    // such jobs: quitting stops them without a question.
    bool isWorkToAskAbout() const;
    // GUI thread. Runs `act` once no job holds the engine: at once when none does, else right after the
    // end of the job that holds it, before anything else can take the engine, in the order asked. A
    // job that `act` starts is waited for in turn by the acts after it. Dropped when the application
    // quits first.
    void afterWork(std::function<void()> act);
    // GUI thread. Held by a panel or dialog while it is up (a folder panel, the compress dialog): what
    // waits for the engine waits for it too, so that two acts that waited, each opening one, never put
    // two up at once. Let go when the holder is dropped.
    std::shared_ptr<void> holdWaitingActs();
    ZipOperate currentOperate() const;
    QDateTime getStartWorkTime() const;
    bool isUserCancelWork() const;

    // The percentage for the progress sheet: 0 until the engine has counted the work, then 10 plus
    // the share done, never above 90 (the sheet disappears when the job ends).
    uint32_t getCompletedPercent() const;
    // The same formula on given counters.
    static uint32_t completedPercent(uint64_t completed, uint64_t total);

    // The user's cancel: sets the manager's flag and the engine's. A cancel that arrives between two
    // commands of a job stops the job before its next command. The shell's progress timer calls it
    // when the sheet's Cancel was pressed, and feeds the sheet `getCompletedPercent` otherwise.
    void userCancelWork();

    // Engine result code (also the lzip tool's) to the application's result.
    static AppResultCode convertZipResultCode(uint32_t iZipResultCode);

    void setHost(OperationHost* host);
    OperationHost* host() const;

    // ---- jobs (GUI thread) ------------------------------------------------------------------------------

    // Writes archives. Returns false when refused (nothing else happens then: the completion is not
    // called). Otherwise the completion runs exactly once on the GUI thread, after every notice of the
    // job.
    bool executeCompressOperate(const CompressFileInfo& sCompressInfo, CompressCompletion completionHandler);

    // Lists an archive into a private tree on the worker, with the handler of `iCallbackType`
    // (`main` or `preview`); the completion receives the filled tree. A compressed tar is listed as the
    // tar inside it (see ListOutcome and inner_tar_listing.h). Shows the "msg.loading" sheet, titled
    // strTitle, or the archive's name when that is empty; it has a cancel button for a
    // compressed tar, whose stream is unpacked first and can take long. Only a listing that succeeded
    // hands over an inner tar. Returns false when refused.
    bool executeListOperate(const UncompressFileInfo& sFileInfo, ArchiveCallbackType iCallbackType,
                            ListCompletion completionHandler, const QString& strTitle = {});

    // Tests an archive under a "msg.testingFile" sheet with a cancel button; a compressed tar with the
    // tar inside (inner_tar_test.h). Returns false when refused.
    bool executeTestOperate(const UncompressFileInfo& sFileInfo, TestCompletion completionHandler);

    // The frame every job shares, for jobs defined elsewhere (extraction). `work` runs on the engine
    // worker; `finished` then runs on the GUI thread, before the manager turns idle and the sheet is
    // hidden. Returns false, and runs neither, when refused: another job holds the engine and its sheet
    // is on screen, or the application quits. Behind a job out of sight the job waits (see afterWork)
    // and true is returned.
    struct JobFrame {
        ZipOperate iOperate = ZipOperate::none;
        bool bShowProgress = true;
        QString strTitle;
        QString strMessage;  // already localized
        bool bSupportCancel = true;
        // False for a read the window makes for itself (see isWorkToAskAbout).
        bool bAskBeforeQuit = true;
    };
    bool runJob(const JobFrame& frame, std::function<void()> work, std::function<void()> finished);

    // ---- synchronous operations (engine worker only) ----------------------------------------------------

    // Lists with remembered passwords and the password prompt (see listing.cpp). The request comes
    // back with the password state of the last attempt. `pPasswordRejected`, when given, becomes true
    // once the engine has refused a password that an attempt carried (a wrong one, not a missing one).
    // With `bAskPassword` false a listing that a password is missing for ends with E_PASSWORD instead
    // of asking: for a look the user did not ask for (the preview of a selected archive). It ends so as
    // well when the same password failed the same way twice (see refused_passwords.h).
    static AppResultCode listArchiveFile(UncompressFileInfo& sFileInfo, bool* pPasswordRejected = nullptr,
                                         bool bAskPassword = true);
    // Asks the user for the archive's password through the password prompt, which names the archive:
    // "Wrong password for NAME" when `wrongPassword` (the attempt carried one that the engine refused).
    // False when the user cancelled the window.
    bool askPassword(QString& password, const QString& archivePath, bool wrongPassword);
    // Tests with the request's own password state and the password prompt; a password remembered by a
    // listing is neither offered nor stored. The caller's request is not changed. `pOutcome`, when
    // given, receives what the last test found wrong, the format and split flag of what the run whose
    // result is returned opened (a failed engine test keeps its own, also after the lzip tool's second
    // opinion has cleared the result record), and whether the test ended because the user cancelled
    // the password question; its result code is left to the caller. E_PASSWORD when the same password
    // failed the same way twice: the password is wrong or the archive is damaged.
    AppResultCode executeTestArchiveFile(UncompressFileInfo sFileInfo, TestOutcome* pOutcome = nullptr);
    // Extracts an lzip or lzma file into `strStorePath` with the lzip tool.
    static AppResultCode uncompressLZipArchiveFile(const UncompressFileInfo& sFileInfo);

    // Runs one engine command built fresh for this call. Refuses (E_USER_CANCEL) without running when
    // the running job was cancelled before it: the engine clears its own flag when a command starts.
    AppResultCode executeCommand(const QStringList& args);
    // The same for the lzip tool.
    AppResultCode executeLunzipCommand(const QStringList& args);

    // ---- archive kinds (any thread; archive_kinds.cpp) --------------------------------------------------

    static bool isArchiveFilePackage(const QString& strFilePath);
    static bool isArchiveFilePackageAnalyseExtension(const QString& strExtension);
    static bool isTarCompressFilePackage(const QString& strFilePath);
    static bool isTarFilePackage(const QString& strFilePath);
    static bool isLZipFilePackage(const QString& strFilePath);
    static bool isLzmaFilePackage(const QString& strFilePath);

    // ---- volume sets (any thread; volume_sets.cpp) ------------------------------------------------------

    // Whether an existing archive is a volume of a set whose first volume and every volume up to it
    // exist; `strInitialVolumeFile` receives the path to open (the first volume, the path itself, or
    // empty for a path that is no archive). Returns `bIsVolumeFile`.
    static bool analyseArchiveVolumeInfo(const QString& strArchiveFile, bool& bIsVolumeFile,
                                         QString& strInitialVolumeFile);
    // The set name + ".001"; empty for an empty path.
    static QString getArchiveStartVolumeFile(const QString& strArchiveVolumeFile);
    // The part a set named by its own handler's scheme is read from, when the existing file is a part of
    // one and every part before it exists: the '.zip' of a split zip's 'x.z02' (case as 'X.Z02' gives
    // it: 'X.ZIP'), 'x.rar' of 'x.r01', 'x.part1.rar' of 'x.part3.rar', 'x.aa' of 'x.ac'; the path
    // itself when it is that part and the next part exists. Empty otherwise.
    static QString firstPartOfNamedSet(const QString& strPath);
    // Reduces extract requests so that every volume set is extracted once, from its first volume.
    void analyseUncompressFileAboutVolumeFile(const QList<UncompressFileInfo>& sInitialUncompressFiles,
                                              QList<UncompressFileInfo>& sDstUncompressFiles) const;

    // ---- notices (result_notices.cpp) -----------------------------------------------------------------

    // Announces one written archive; callable from any thread, does its work on the GUI thread. A
    // failure with a reason (what the engine said) is also told in the window with that reason.
    void executeCompressOverOperate(const QStringList& strSourceFilePath, const QString& strArchiveFilePath,
                                    AppResultCode iResultCode, bool bShowInFinder, bool bIsCompress,
                                    const QString& strReason = QString());

    // ---- extraction (extract_job.cpp, extract_notices.cpp) -------------------------------------------

    // Extracts the archives one after the other (volume sets once, from their first volume), each into
    // the place the content check chooses. Returns false when refused (the completion is not called
    // then); an empty list calls the completion with an empty result without a sheet. The completion
    // runs on the GUI thread after every notice of the job. bDeleteTempFile: the inner tar of an archive
    // that holds only a tar is deleted after its second pass.
    bool executeUncompressOperate(const QList<UncompressFileInfo>& sFileInfos, bool bDeleteTempFile,
                                  UncompressCompletion completionHandler);
    // One engine (or lzip tool) extraction of the request into its strStorePath (engine worker only).
    static AppResultCode uncompressArchiveFile(const UncompressFileInfo& sFileInfo);

    // Announces one extracted archive; callable from any thread, does its work on the GUI thread.
    // strDestinationFilePath is the extraction root (revealed after a success when bShowInFinder). A
    // failure, items left out, and a success with the archive's warnings (sWarnings: items may be
    // missing) are also told in the window with the items, the warnings and their reasons. strNote,
    // when given, says more of what happened, after the outcome (a namesake of the user's moved aside,
    // items kept where they could not be moved).
    void UncompressOverOperate(const QString& strSourceFilePath, const QString& strDestinationFilePath,
                               AppResultCode iResultCode, bool bShowInFinder,
                               const ItemProblems& sProblems = ItemProblems(), const QString& strNote = QString(),
                               const QStringList& sWarnings = QStringList());
    // Announces a listing that an archive pane made; nothing for an empty path.
    static void analyseArchiveFileOverOperate(const QString& strArchiveFilePath, AppResultCode iResultCode);

    // ---- lifetime ---------------------------------------------------------------------------------------

    // The engine keeps the archive its last command read open for the next command on it (turned on by
    // initOperations). The archive browser lets it go when it leaves the archive; this queues the release
    // behind the commands already queued and returns at once.
    void releaseKeptArchive();
    // For quitting: cancels a running job, waits for the worker, closes the archive the engine kept
    // and whatever else its release thread has to free, and wipes remembered passwords.
    void shutdown();
    // Waits until the worker is idle and the release thread has freed what it was given (tests).
    void waitForWorker();

private:
    ZipManager();
    void initData();

    bool claimEngine();
    // Runs one C entry (the engine's or the lzip tool's) with a fresh argument vector.
    AppResultCode runEngineEntry(const QStringList& args, int32_t (*entry)(int32_t, char**));
    void readyToWork();
    void startWork(ZipOperate iOperate);
    void stopWork();
    // Runs what waits for the engine, once a job's end has made it free or a panel that held the waiting
    // acts has closed (see afterWork, holdWaitingActs).
    void runWaitingActs();
    void runCompressJob(const CompressFileInfo& info, bool reveal, CompressResult& result);
    AppResultCode packageToTemporaryTar(const QStringList& sSourceFiles, const QString& strCompressStoreName,
                                        QString& strTarFilePath);

    std::atomic<bool> m_bUserCancelWork{false};
    std::atomic<bool> m_bIsWork{false};
    std::atomic<ZipOperate> m_iCurOperate{ZipOperate::none};
    std::atomic<bool> m_bQuitting{false};
    std::atomic<bool> m_bAskBeforeQuit{true};  // of the job that holds the engine
    mutable std::mutex m_startMutex;
    QDateTime m_dwStartWorkTick;
    OperationHost* m_pHost = nullptr;
    std::unique_ptr<QThreadPool> m_pEngineQueue;
    // What waits for the engine (GUI thread only).
    std::deque<std::function<void()>> m_waitingActs;
    // Panels and dialogs up that the waiting acts wait for (GUI thread only).
    int m_iActHolds = 0;
};

// The extraction scratch folder ("TempUncompress" under the private temporary folder), made and emptied
// at start-up and emptied by every extract job; empty when that folder cannot be made.
QString g_strTempUncompressPath();

#include "dragdrop/drag_out_data.h"

#include "dragdrop/drag_sets.h"

#include "dragdrop/drag_folders.h"
#include "model/operation_results.h"
#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/compress_launchers.h"
#include "operations/extract_chosen_items.h"
#include "operations/launcher_services.h"
#include "operations/operation_host.h"
#include "operations/operation_results.h"
#include "operations/zip_manager.h"
#include "services/file_queries.h"
#include "services/pasteboard_types.h"
#include "services/path_strings.h"

#include <QDirIterator>
#include <QEventLoop>
#include <QFileInfo>

namespace {

LargeDragLimits g_limits;

// An archive the drag could not extract for its receiver is told as any failed extraction is, with
// what failed; only a success stays unannounced (its files are the receiver's).
void tellNotExtracted(const ArchiveFileInfo& state)
{
    // The staging found no room in the cache: nothing failed in the archive, and the drag is told so once.
    if (state.iResultCode == AppResultCode::E_HDD_FULL) {
        if (OperationHost* host = ZipManager::share().host())
            host->showMessage(localizedString(QStringLiteral("msg.previewArchiveNoSpace"))
                                  .arg(globalGetNameOfFilePath(state.strArchivePath)));
        return;
    }
    ZipManager::share().UncompressOverOperate(state.strArchivePath, QString(), state.iResultCode, false,
                                              state.sProblems, state.strNote);
}

}  // namespace

LargeDragLimits largeDragLimits()
{
    return g_limits;
}

void setLargeDragLimits(const LargeDragLimits& limits)
{
    g_limits = limits;
}

bool globalIsLargeDrag(const DragOutPlan& plan)
{
    return plan.makesFiles() && (plan.dwTotalSize >= g_limits.dwBytes || plan.iItemCount >= g_limits.iItems);
}

void globalMeasureDragSources(const QStringList& sSources, qint64& dwTotalSize, qint64& iItemCount)
{
    dwTotalSize = 0;
    iItemCount = 0;
    auto enough = [&] { return dwTotalSize >= g_limits.dwBytes && iItemCount >= g_limits.iItems; };
    for (const QString& source : sSources) {
        const QFileInfo info(source);
        ++iItemCount;
        if (!info.isDir() || info.isSymLink()) {
            dwTotalSize += globalGetFileSize(source);
            continue;
        }
        QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext() && !enough()) {
            it.next();
            ++iItemCount;
            const QFileInfo entry = it.fileInfo();
            if (entry.isFile() && !entry.isSymLink())
                dwTotalSize += entry.size();
        }
        if (enough())
            return;
    }
}

bool uncompressFilesForDragToOutside(const QStringList& sSrcFiles, const QString& strDragDstPath,
                                     std::function<void(std::shared_ptr<UncompressResult>)> done)
{
    if (sSrcFiles.isEmpty() || strDragDstPath.isEmpty())
        return false;
    // The files are the receiver's: the private folder is neither announced nor revealed. It lies in the
    // cache, so the staging is a copy of the program's own, held to the room there.
    QList<UncompressFileInfo> requests = globalWholeArchiveRequests(sSrcFiles, strDragDstPath, false);
    for (UncompressFileInfo& request : requests)
        request.dwScratchBytes = 0;
    return launcherServices().executeUncompressOperate(requests, true, std::move(done));
}

bool extractFileItemFromArchiveFile(const QList<FileInfoPtr>& sDragFiles, const QString& strStorePath,
                                    const QString& strArchive, const QString& strTempTar,
                                    std::function<void(const QStringList& sMadePaths)> done)
{
    if (sDragFiles.isEmpty() || strArchive.isEmpty() || strStorePath.isEmpty())
        return false;
    return uncompressChooseFileFromArchiveTable(sDragFiles, strStorePath, strArchive, strTempTar, std::move(done), false);
}

QString globalDragOutArchiveName(const QStringList& sSources, CompressFormat iFormat)
{
    if (sSources.isEmpty())
        return {};
    if (globalGetNameOfFilePath(sSources.first()).isEmpty())
        return kRootArchiveName + fileExtension(iFormat);
    return globalDefaultArchiveName({sSources.first()}, iFormat, _G_.sGeneralConfig.bSaveIgnoreExtension);
}

ArchiveDragMimeData::ArchiveDragMimeData(DragOutRequest request, DragOutPlan plan)
    : m_request(std::move(request)), m_plan(std::move(plan))
{
    if (m_plan.iWay == DragExecution::move || m_plan.iWay == DragExecution::ask)
        m_actions = Qt::CopyAction | Qt::MoveAction;
}

void ArchiveDragMimeData::setKnownSize(qint64 dwTotalSize, qint64 iItemCount)
{
    m_plan.dwTotalSize = dwTotalSize;
    m_plan.iItemCount = iItemCount;
}

ArchiveDragMimeData::~ArchiveDragMimeData()
{
    m_made->dataGone = true;
    // Files still in the making are left to makeFiles, which finds the drag ended. Made ones: the
    // receiver may still be copying from the folder, so it goes after its grace, like any other.
    if (!m_made->making && !m_made->handedOver && !m_made->folder.isEmpty())
        drag_folders::release(m_made->folder);
}

QStringList ArchiveDragMimeData::formats() const
{
    return {PasteboardType::filenamesNewType()};
}

bool ArchiveDragMimeData::hasFormat(const QString& mimeType) const
{
    return mimeType == PasteboardType::filenamesNewType();
}

bool ArchiveDragMimeData::prepare()
{
    if (!m_plan.makesFiles())
        return true;
    const std::shared_ptr<MadeFiles> made = m_made;
    makeFiles();
    return !made->dataGone && !made->urls.isEmpty();
}

QVariant ArchiveDragMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (mimeType != PasteboardType::filenamesNewType())
        return {};
    QList<QUrl> urls;
    if (m_plan.iWay == DragExecution::ask || m_plan.iWay == DragExecution::none) {
        // Nothing is handed over before the user chose the way.
    } else if (m_plan.makesFiles()) {
        const std::shared_ptr<MadeFiles> made = m_made;
        // Files are made for a drag that runs or was taken, never for one nobody took.
        if (m_end != End::refused)
            makeFiles();
        if (made->dataGone)
            return {};
        urls = made->urls;
    } else {
        for (const QString& source : m_plan.sSources)
            urls << QUrl::fromLocalFile(source);
    }
    if (urls.isEmpty())
        return {};
    if (type.id() == QMetaType::QByteArray || type.id() == QMetaType::QString) {
        const QByteArray list = PasteboardType::urlListData(urls);
        return type.id() == QMetaType::QString ? QVariant(QString::fromUtf8(list)) : QVariant(list);
    }
    QVariantList list;
    for (const QUrl& url : urls)
        list << url;
    return list;
}

void ArchiveDragMimeData::makeFiles() const
{
    const std::shared_ptr<MadeFiles> made = m_made;
    if (made->tried)
        return;
    made->tried = true;
    // One private folder per drag (mode 0700), so drags never see each other's files.
    made->folder = drag_folders::create();
    if (made->folder.isEmpty())
        return;
    QEventLoop loop;
    bool done = false;
    QStringList paths;
    const bool started = dragTableItemsFromAppToOutside(made->folder, made, [&](const QStringList& madePaths) {
        paths = madePaths;
        done = true;
        loop.quit();
    });
    // The receiver (or the user, for a large drag) waits; the engine works on its own thread meanwhile.
    if (started && !done) {
        made->making = true;
        loop.exec();
        made->making = false;
    }
    // Only what the job made is handed over, and only to a drag that is still there: a cancelled or
    // failed job leaves nothing behind, nor does a drag that ended while its files were made (nobody
    // can read them now, and its sources stay as they are). From here on `this` may be gone.
    if (paths.isEmpty() || made->dataGone) {
        drag_folders::discard(made->folder);
        made->folder.clear();
        made->compressed.reset();
        made->uncompressed.reset();
        OperationHost* host = ZipManager::share().host();
        if (!paths.isEmpty() && host)
            host->showMessage(localizedString(QStringLiteral("msg.dragReceiverGone")));
        return;
    }
    for (const QString& path : paths)
        made->urls << QUrl::fromLocalFile(path);
    if (m_end == End::taken)
        handOver();
}

bool ArchiveDragMimeData::dragTableItemsFromAppToOutside(const QString& strDropDesPath,
                                                         const std::shared_ptr<MadeFiles>& made,
                                                         std::function<void(const QStringList& sMadePaths)> done) const
{
    const DragOutPlan& plan = m_plan;
    if (!plan.sEntries.isEmpty()) {
        // Entries the pane holds whole copies of (the one its preview shows) are handed over as those
        // copies: never extracted a second time, nor refused for the room their own copy takes.
        QStringList copies;
        for (const FileInfoPtr& entry : plan.sEntries)
            if (const QString copy = m_request.sArchivePane ? m_request.sArchivePane->wholeCopyOf(*entry) : QString();
                !copy.isEmpty())
                copies << copy;
        if (const QStringList linked = copies.size() == plan.sEntries.size()
                                           ? drag_folders::linkCopies(strDropDesPath, copies) : QStringList();
            !linked.isEmpty()) {
            done(linked);
            return true;
        }
        return extractFileItemFromArchiveFile(plan.sEntries, strDropDesPath, plan.strArchive, plan.strTempTar,
                                              std::move(done));
    }
    if (plan.iWay == DragExecution::extract) {
        return uncompressFilesForDragToOutside(
            plan.sSources, strDropDesPath, [made, done](std::shared_ptr<UncompressResult> r) {
                made->uncompressed = r;
                QStringList paths;
                for (const auto& state : r ? r->sFileStates : decltype(r->sFileStates){}) {
                    if (!state)
                        continue;
                    if (state->iResultCode == AppResultCode::SUCCESS && !state->strStorePath.isEmpty())
                        paths << state->strStorePath;
                    else
                        tellNotExtracted(*state);
                }
                done(paths);
            });
    }
    if (plan.iWay != DragExecution::compress && plan.iWay != DragExecution::package)
        return false;
    const bool compress = plan.iWay == DragExecution::compress;
    CompressFileInfo info;
    info.bIsCompress = compress;
    info.sSourcePaths = plan.sSources;
    info.bSingleFile = true;
    info.iStoreWay = SaveWay::custom;
    info.strStorePath = strDropDesPath;
    info.iFormat = compress ? _G_.sCompressConfig.iFormat : _G_.sPackageConfig.iFormat;
    info.iModel = compress ? _G_.sCompressConfig.iModel : CompressModel::none;
    info.strStoreName = globalDragOutArchiveName(plan.sSources, info.iFormat);
    // The archive is the receiver's: the private folder it is made in is neither announced nor revealed.
    info.bEnableNotify = false;
    // That folder lies in the cache: the archive is a copy of the program's own, held to the room there.
    info.dwScratchBytes = 0;
    return launcherServices().executeCompressOperate(info, [made, done](std::shared_ptr<CompressResult> r) {
        made->compressed = r;
        QStringList paths;
        for (const CompressFileState& state : r ? r->sFileStates : std::vector<CompressFileState>{})
            if (state.iResultCode == AppResultCode::SUCCESS && !state.strDstPath.isEmpty())
                paths << state.strDstPath;
        done(paths);
    });
}

void ArchiveDragMimeData::handOver() const
{
    MadeFiles& made = *m_made;
    if (made.handedOver || made.folder.isEmpty())
        return;
    made.handedOver = true;
    // A finished operation like any other: rows where their folder is shown, sources to the Trash when
    // the settings ask for it.
    if (made.compressed)
        globalProcessCompressResult(made.compressed, m_plan.iWay == DragExecution::compress);
    if (made.uncompressed)
        globalProcessUncompressResultInTable(made.uncompressed);
    drag_folders::release(made.folder);
}

void ArchiveDragMimeData::finish(Qt::DropAction action)
{
    if (m_end != End::running)
        return;
    if (action == Qt::IgnoreAction) {
        m_end = End::refused;
        // Nobody took what was made before the drag: it goes at once, and the sources stay.
        if (!m_made->folder.isEmpty())
            drag_folders::discard(m_made->folder);
        m_made->folder.clear();
        m_made->urls.clear();
        return;
    }
    m_end = End::taken;
    // Files still in the making are handed over by makeFiles once they are made.
    if (m_made->tried && !m_made->making)
        handOver();
}

bool globalIsPromisedDragData(const QMimeData* data)
{
    const auto* drag = qobject_cast<const ArchiveDragMimeData*>(data);
    return drag && drag->plan().makesFiles();
}

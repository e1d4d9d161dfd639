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
    // The receiver may still be copying from the folder: it goes after its grace, like any other.
    if (!m_handedOver && !m_folder.isEmpty())
        drag_folders::release(m_folder);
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
    makeFiles();
    return !m_extracted.isEmpty();
}

QVariant ArchiveDragMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (mimeType != PasteboardType::filenamesNewType())
        return {};
    QList<QUrl> urls;
    if (m_plan.iWay == DragExecution::ask || m_plan.iWay == DragExecution::none) {
        // Nothing is handed over before the user chose the way.
    } else if (m_plan.makesFiles()) {
        // Files are made for a drag that runs or was taken, never for one nobody took.
        if (m_end != End::refused)
            makeFiles();
        urls = m_extracted;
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
    if (m_tried)
        return;
    m_tried = true;
    // One private folder per drag (mode 0700), so drags never see each other's files.
    m_folder = drag_folders::create();
    if (m_folder.isEmpty())
        return;
    QEventLoop loop;
    bool done = false;
    QStringList made;
    const bool started = dragTableItemsFromAppToOutside(m_folder, [&](const QStringList& paths) {
        made = paths;
        done = true;
        loop.quit();
    });
    // The receiver (or the user, for a large drag) waits; the engine works on its own thread meanwhile.
    if (started && !done)
        loop.exec();
    // Only what the job made is handed over: a cancelled or failed job leaves nothing behind.
    if (made.isEmpty()) {
        drag_folders::discard(m_folder);
        m_folder.clear();
        m_compressed.reset();
        m_uncompressed.reset();
        return;
    }
    for (const QString& path : made)
        m_extracted << QUrl::fromLocalFile(path);
    if (m_end == End::taken)
        handOver();
}

bool ArchiveDragMimeData::dragTableItemsFromAppToOutside(
    const QString& strDropDesPath, std::function<void(const QStringList& sMadePaths)> done) const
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
            plan.sSources, strDropDesPath, [this, done](std::shared_ptr<UncompressResult> r) {
                m_uncompressed = r;
                QStringList made;
                for (const auto& state : r ? r->sFileStates : decltype(r->sFileStates){}) {
                    if (!state)
                        continue;
                    if (state->iResultCode == AppResultCode::SUCCESS && !state->strStorePath.isEmpty())
                        made << state->strStorePath;
                    else
                        tellNotExtracted(*state);
                }
                done(made);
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
    return launcherServices().executeCompressOperate(info, [this, done](std::shared_ptr<CompressResult> r) {
        m_compressed = r;
        QStringList made;
        for (const CompressFileState& state : r ? r->sFileStates : std::vector<CompressFileState>{})
            if (state.iResultCode == AppResultCode::SUCCESS && !state.strDstPath.isEmpty())
                made << state.strDstPath;
        done(made);
    });
}

void ArchiveDragMimeData::handOver() const
{
    if (m_handedOver || m_folder.isEmpty())
        return;
    m_handedOver = true;
    // A finished operation like any other: rows where their folder is shown, sources to the Trash when
    // the settings ask for it.
    if (m_compressed)
        globalProcessCompressResult(m_compressed, m_plan.iWay == DragExecution::compress);
    if (m_uncompressed)
        globalProcessUncompressResultInTable(m_uncompressed);
    drag_folders::release(m_folder);
}

void ArchiveDragMimeData::finish(Qt::DropAction action)
{
    if (m_end != End::running)
        return;
    if (action == Qt::IgnoreAction) {
        m_end = End::refused;
        // Nobody took what was made before the drag: it goes at once, and the sources stay.
        if (!m_folder.isEmpty())
            drag_folders::discard(m_folder);
        m_folder.clear();
        m_extracted.clear();
        return;
    }
    m_end = End::taken;
    if (m_tried)
        handOver();
}

bool globalIsPromisedDragData(const QMimeData* data)
{
    const auto* drag = qobject_cast<const ArchiveDragMimeData*>(data);
    return drag && drag->plan().makesFiles();
}

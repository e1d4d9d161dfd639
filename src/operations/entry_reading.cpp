/*
 * Lists the archive without a password prompt, lets the caller's picker choose among the listed
 * files, and extracts only those into the scratch folder to read them into memory. The recorded
 * sizes of the picked entries are checked against the limit before extraction, and the bytes read
 * from disk are checked against it afterwards. Once extraction has run, the scratch folder is
 * removed again.
 */
#include "operations/entry_reading.h"

#include "model/zip_tree.h"
#include "operations/engine_callbacks.h"
#include "operations/engine_commands.h"
#include "operations/entry_paths.h"
#include "operations/zip_manager.h"
#include "services/file_removal.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace {

// The listed files with their recorded sizes, by path.
QMap<QString, qint64> listedFiles(const ZipTree& tree)
{
    QMap<QString, qint64> files;
    // Depth-first over the whole tree: a node counts as a file only when it has data, is not a
    // directory and has no children. A path listed twice keeps its last size.
    std::function<void(const TreeItemPtr&)> walk = [&](const TreeItemPtr& item) {
        for (const TreeItemPtr& child : item->m_sChildItems) {
            const FileInfoPtr& info = child->getItemData();
            if (info && !info->isDirectory() && child->m_sChildItems.empty())
                files.insert(info->m_strFilePath, info->m_dwSize);
            walk(child);
        }
    };
    walk(tree.getRootItem());
    return files;
}

}  // namespace

EntryReading readArchiveEntries(const QString& strArchivePath, const EntryPicker& pick, qint64 dwLimit,
                                const QString& strScratchFolder)
{
    EntryReading reading;
    // This return leaves iResultCode at E_FAILED and sEntries empty.
    if (strArchivePath.isEmpty() || strScratchFolder.isEmpty() || !pick)
        return reading;
    ZipManager& manager = ZipManager::share();
    UncompressFileInfo request;
    request.strArchiveFilePath = strArchivePath;

    // Listed without the password window: a document behind a password is not worth interrupting
    // the user for in a preview.
    ZipTree tree;
    {
        ListingTreeScope scope(&tree);
        // The preview callback is in place only for the listing, and the main one is restored
        // before any later command runs.
        globalSetArchiveFileCallback(ArchiveCallbackType::preview);
        reading.iResultCode = manager.executeCommand(buildListCommand(request));
        globalSetArchiveFileCallback(ArchiveCallbackType::main);
    }
    if (reading.iResultCode != AppResultCode::SUCCESS)
        return reading;
    const QMap<QString, qint64> files = listedFiles(tree);
    const QStringList wanted = pick(files.keys());
    if (wanted.isEmpty())
        return reading;
    qint64 total = 0;
    // Picked paths that are not in the listing, and negative sizes, count as 0. Sizes 300 and 500
    // against a limit of 700 give 800, so nothing is extracted.
    for (const QString& path : wanted)
        total += std::max<qint64>(files.value(path, 0), 0);
    if (total > dwLimit) {
        reading.bTooLarge = true;
        return reading;
    }

    globalRemoveItem(strScratchFolder);
    if (!globalCreateDirectory(strScratchFolder)) {
        reading.iResultCode = AppResultCode::E_FAILED;
        return reading;
    }
    request.strStorePath = strScratchFolder;
    request.sSpecifyFiles = wanted;
    reading.iResultCode = manager.executeCommand(buildExtractCommand(request));
    if (reading.iResultCode == AppResultCode::SUCCESS) {
        qint64 read = 0;
        for (const QString& path : wanted) {
            const QString onDisk = confinedEntryPath(strScratchFolder, safeEntryComponents(path));
            const QFileInfo info(onDisk);
            // What the engine wrote is measured again: a recorded size may understate the contents.
            if (onDisk.isEmpty() || !info.isFile() || info.isSymLink())
                continue;
            // Entries already read stay in sEntries. With a limit of 1000, 600 bytes read and a
            // 500-byte file, the loop stops here.
            if (read + info.size() > dwLimit) {
                reading.bTooLarge = true;
                break;
            }
            QFile file(onDisk);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // The read is capped at the room left, so a file that grew after it was measured
            // cannot push the total past the limit.
            const QByteArray bytes = file.read(dwLimit - read);
            read += bytes.size();
            reading.sEntries.insert(path, bytes);
        }
    }
    globalRemoveItem(strScratchFolder);
    return reading;
}

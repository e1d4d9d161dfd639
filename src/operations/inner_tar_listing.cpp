/*
 * Decides whether a compressed single file lists as itself or as the tar inside it.
 * listArchiveOrInnerTar lists once through the caller's InnerTarListing, then uses singleFileEntry
 * to read the tree that listing left in the ListingTreeScope. Only when that tree has a single
 * file whose names point to a tar does it unpack the stream and list the result instead. A failed
 * unpack returns its code. A failed tar listing, other than a cancel, falls back to listing the
 * original file again.
 */
#include "operations/inner_tar_listing.h"

#include "model/zip_tree.h"
#include "operations/engine_callbacks.h"
#include "operations/zip_manager.h"
#include "services/path_strings.h"

#include <QStringList>

namespace {

// The one file entry of the listing in progress; null when it has another shape.
FileInfoPtr singleFileEntry()
{
    // Reads the tree of the listing just run, so it only makes sense after how.list. More or fewer
    // than one row, or a directory row, gives null.
    const ZipTree* tree = ListingTreeScope::current();
    if (!tree)
        return nullptr;
    const auto& rows = tree->getRootItem()->m_sChildItems;
    if (rows.size() != 1 || !rows[0]->getItemData() || rows[0]->getItemData()->isDirectory())
        return nullptr;
    return rows[0]->getItemData();
}

}  // namespace

bool compressedFileHoldsTar(const QString& strArchivePath, const QString& strInnerName)
{
    static const QStringList tarOnly{QStringLiteral(".tgz"), QStringLiteral(".tbz"), QStringLiteral(".tbz2"),
                                     QStringLiteral(".txz"), QStringLiteral(".tlz"), QStringLiteral(".taz")};
    const QString extension = fileExtension(strArchivePath);
    // An archive extension in the tar-only list (".TGZ" matches too, since case is ignored) or
    // beginning ".tar." decides at once. Otherwise the inner name decides: an entry "notes.tar"
    // says yes, "notes.txt" says no.
    if (tarOnly.contains(extension, Qt::CaseInsensitive)
        || extension.startsWith(QLatin1String(".tar."), Qt::CaseInsensitive))
        return true;
    return lastExtension(strInnerName).compare(QLatin1String(".tar"), Qt::CaseInsensitive) == 0;
}

AppResultCode listArchiveOrInnerTar(UncompressFileInfo& sFileInfo, const InnerTarListing& how, QString& strInnerTar)
{
    // Cleared first so that every early return reports no inner tar.
    strInnerTar.clear();
    const AppResultCode listed = how.list(sFileInfo);
    if (listed != AppResultCode::SUCCESS || !ZipManager::isTarCompressFilePackage(sFileInfo.strArchiveFilePath))
        return listed;
    const FileInfoPtr entry = singleFileEntry();
    if (!entry || !compressedFileHoldsTar(sFileInfo.strArchiveFilePath, entry->m_strFilePath))
        return listed;
    QString unpacked;
    const AppResultCode code = how.unpack(*entry, unpacked);
    if (code != AppResultCode::SUCCESS)
        return code;
    // A copy of the request pointing at the unpacked file, with the password flag cleared so that
    // the tar listing asks for no password.
    UncompressFileInfo tar = sFileInfo;
    tar.strArchiveFilePath = unpacked;
    tar.bNeedPassword = false;
    const AppResultCode inner = how.list(tar);
    if (inner == AppResultCode::SUCCESS) {
        strInnerTar = unpacked;
        return inner;
    }
    // A cancel during the tar listing is returned as it is, without listing the original again.
    if (inner == AppResultCode::E_USER_CANCEL)
        return inner;
    // No tar after all, or a damaged one: the compressed file shows as itself again.
    return how.list(sFileInfo);
}

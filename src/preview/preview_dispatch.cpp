/*
 * Picks the preview viewer for a row. choosePreviewViewer filters by row type and rejects anything
 * that is not a regular file. chooseViewerForRegularFile then applies the kind rules in order:
 * office formats, the file kind, the extension's type, and last the probe's text verdict.
 */
#include "preview/preview_dispatch.h"

#include "preview/file_kind_rules.h"
#include "services/file_kind.h"
#include "services/office_text.h"
#include "services/text_file_attributes.h"

#include <QFile>
#include <QUrl>

#include <sys/stat.h>

// stat follows links, so a link to a regular file passes and a dangling link fails; encodeName
// gives stat the path in the file system's encoding.
bool isPreviewableRegularFile(const QString& strPath)
{
    struct stat info {};
    return !strPath.isEmpty() && ::stat(QFile::encodeName(strPath).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

PreviewViewer chooseViewerForRegularFile(const QString& strPath)
{
    if (officeFormatOfPath(strPath) != OfficeFormat::none)
        return PreviewViewer::office;
    // Kinds with no content viewer fall through to the extension check below.
    switch (globalGetFileKind(strPath)) {
    case FileType::image:
        return PreviewViewer::image;
    case FileType::text:
        return PreviewViewer::text;
    case FileType::doc:
        return PreviewViewer::doc;
    case FileType::pdf:
        return PreviewViewer::pdf;
    case FileType::audiovisual:
        return PreviewViewer::audiovisual;
    case FileType::unknow:
    case FileType::script:
    case FileType::floder:
    case FileType::exe:
    case FileType::library:
        break;
    }
    // Only text, library and exe extensions decide here; any other type goes on to the probe.
    switch (judgeFileTypeByExtension(strPath)) {
    case FileType::text:
        return PreviewViewer::text;
    case FileType::library:
    case FileType::exe:
        return PreviewViewer::programIcon;
    default:
        break;
    }
    // The last word is the file's contents, as the file-type probe reads them.
    const auto attributes = QLSFileAttributes::attributesForItemAtURL(QUrl::fromLocalFile(strPath));
    if (attributes && attributes->isTextFile)
        return PreviewViewer::text;
    return PreviewViewer::fileIcon;
}

PreviewViewer choosePreviewViewer(const QString& strPath, OperateFileType iType)
{
    if (strPath.isEmpty())
        return PreviewViewer::none;
    // Folders and unknown rows never reach stat, and a local archive is listed whatever its
    // contents.
    switch (iType) {
    case OperateFileType::Unknow:
    case OperateFileType::LocalDirectory:
    case OperateFileType::ArchiveSubDir:
        return PreviewViewer::none;
    case OperateFileType::LocalArchiveFile:
        return PreviewViewer::archiveTable;
    case OperateFileType::LocalNormalFile:
    case OperateFileType::ArchiveSubFile:
        break;
    }
    // A FIFO would block the reader, a device could be endless: they show what is known about them.
    if (!isPreviewableRegularFile(strPath))
        return PreviewViewer::none;
    return chooseViewerForRegularFile(strPath);
}

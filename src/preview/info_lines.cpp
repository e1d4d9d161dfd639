/*
 * Formats the preview's information lines and sums folder sizes: local folders through a
 * cancellable walk of open directory descriptors, archive folders from the sizes recorded in their
 * tree items. It also reads a medium's orientation as degrees and swaps a picture's sides for
 * quarter turns.
 */
#include "preview/info_lines.h"

#include "posix/folder_walk.h"
#include "services/size_text.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cmath>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString convertSecondsToString(qint64 iSeconds)
{
    if (iSeconds <= 0)
        return QStringLiteral("00:00:00");
    // 3725 seconds gives 01:02:05; hours beyond 99 widen their field.
    return QString::asprintf("%02lld:%02lld:%02lld", iSeconds / 3600, (iSeconds % 3600) / 60, iSeconds % 60);
}

QString mediaInfoLine(double durationSeconds, std::optional<QSize> pictureSize)
{
    // An endless stream or a broken header gives no length worth printing.
    const qint64 seconds = std::isfinite(durationSeconds) && durationSeconds > 0 && durationSeconds < 9.0e15
        ? qint64(durationSeconds) : 0;
    QString line;
    // Without a picture size the line is the length alone.
    if (pictureSize)
        line = QString::asprintf("%dx%d | ", pictureSize->width(), pictureSize->height());
    return line + convertSecondsToString(seconds);
}

QString imageInfoLine(const ImageAttribute& attribute, qint64 fileSize)
{
    QString line;
    if (attribute.iWidth > 0 && attribute.iHeight > 0)
        line += QString::asprintf("%lldx%lld | ", qint64(attribute.iWidth), qint64(attribute.iHeight));
    if (!attribute.strColorModel.isEmpty())
        line += attribute.strColorModel + QStringLiteral(" | ");
    if (!attribute.strProfileName.isEmpty())
        line += attribute.strProfileName + QStringLiteral(" | ");
    if (fileSize > 0)
        line += globalConvertSize(fileSize);
    return line;
}

qint64 calculateSizeForLocalDirectory(const QString& strDirPath, const std::atomic_bool* cancel)
{
    // O_DIRECTORY makes opening a plain file fail, which gives 0.
    const int fd = ::open(QFile::encodeName(strDirPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    qint64 total = 0;
    posix::walkFolderTree(
        fd,
        [&total](int dirFd, const char* name, int* folder) {
            // Not following links counts a link as itself and never enters a linked folder.
            struct stat info {};
            // A failed stat passes its errno back and adds nothing.
            if (::fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                return errno;
            // A folder is handed back open through `folder` instead of adding a size, so a
            // folder's own size is never counted.
            if (S_ISDIR(info.st_mode))
                *folder = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            else
                total += info.st_size;
            return 0;
        },
        {}, cancel);
    ::close(fd);
    return total;
}

qint64 calculateSizeForArchiveDirectory(const TreeItemPtr& sArchiveItem)
{
    if (!sArchiveItem || !sArchiveItem->getItemData())
        return 0;
    if (sArchiveItem->getChildItemCount() == 0)
        return sArchiveItem->getItemData()->m_dwSize;
    // Iterative: archive trees can be far deeper than the stack allows.
    qint64 total = 0;
    std::vector<const TreeItem*> pending{sArchiveItem.get()};
    while (!pending.empty()) {
        const TreeItem* item = pending.back();
        pending.pop_back();
        for (const auto& child : item->m_sChildItems) {
            if (!child || !child->getItemData())
                continue;
            // Items with children are pushed for later, not added, so only leaves contribute.
            if (child->getChildItemCount() < 1)
                total += child->getItemData()->m_dwSize;
            else
                pending.push_back(child.get());
        }
    }
    return total;
}

QSize shownPictureSize(QSize storedSize, int orientationDegrees)
{
    // Brings either sign into 0..359: -90 gives ((-90 % 360) + 360) % 360 = 270, a quarter turn.
    const int quarter = ((orientationDegrees % 360) + 360) % 360;
    return quarter == 90 || quarter == 270 ? storedSize.transposed() : storedSize;
}

int orientationDegrees(const QVariant& orientation)
{
    if (orientation.typeId() == QMetaType::QString) {
        // Only a trailing number counts: "flip-rotate-270" gives 270.
        static const QRegularExpression rotated(QStringLiteral("rotate-(\\d+)$"));
        const QRegularExpressionMatch match = rotated.match(orientation.toString());
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    }
    // A variant that is not a number gives 0.
    return orientation.toInt();
}

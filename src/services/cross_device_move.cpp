#include "services/cross_device_move.h"

#include "services/file_system_calls.h"
#include "services/item_copy.h"
#include "services/renaming.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>

namespace services {
namespace {

// The hidden name the copy is made under, beside the destination: ".<name>.moving-<random>". A name
// may have at most NAME_MAX bytes, so a long name is shortened (never inside a character) until the
// whole fits; the random part alone keeps it apart from the destination.
QString temporaryNameFor(const QString& name)
{
    const QString suffix = QStringLiteral(".moving-") + QString::number(QRandomGenerator::system()->generate64(), 36);
    QString kept = name;
    while (!kept.isEmpty() && fs::nativePath(QLatin1Char('.') + kept + suffix).size() > NAME_MAX)
        kept.chop(kept.size() >= 2 && kept.back().isLowSurrogate() && kept[kept.size() - 2].isHighSurrogate() ? 2 : 1);
    return QLatin1Char('.') + kept + suffix;
}

}  // namespace

int moveAcrossDevices(const QString& from, const QString& to)
{
    const QFileInfo source(fs::cleanPath(from));
    const QFileInfo target(fs::cleanPath(to));
    if (fs::entryExists(target.filePath()))
        return EEXIST;
    const fs::UniqueFd srcDir(::open(fs::nativePath(source.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const fs::UniqueFd dstDir(::open(fs::nativePath(target.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (srcDir.get() < 0 || dstDir.get() < 0)
        return errno;
    // A fresh hidden name beside the destination, so that a half-made copy never bears it.
    const QString temporary = target.path() + QLatin1Char('/') + temporaryNameFor(target.fileName());
    const QByteArray sourceName = fs::nativePath(source.fileName());
    const QByteArray temporaryName = fs::nativePath(QFileInfo(temporary).fileName());
    ItemCopyOptions options;
    options.verify = true;
    int err = copyEntryAt(srcDir.get(), sourceName.constData(), dstDir.get(), temporaryName.constData(), options);
    if (err == 0)
        err = renameNoReplace(temporary, target.filePath());
    if (err != 0) {
        fs::removeItem(temporary);
        return err;
    }
    return fs::removeItem(source.filePath());
}

}  // namespace services

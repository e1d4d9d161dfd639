#include "platform/trash.h"

#include "platform/replaceable.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace platform {
namespace {

// Creates the missing folders of an absolute path with mode 0700, as the XDG base directory
// rules ask for folders an application makes on the user's behalf.
bool makePrivatePath(const QString& path, QString* errorText)
{
    const QString clean = QDir::cleanPath(path);
    QString partial;
    for (const QString& part : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        partial += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(partial);
        if (::mkdir(native.constData(), 0700) == 0 || errno == EEXIST)
            continue;
        if (errorText)
            *errorText = QStringLiteral("Cannot create %1: %2").arg(partial, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

class FreedesktopTrash final : public Trash {
public:
    bool moveToTrash(const QString& path, QString* errorText) override
    {
        // Qt 6.4 looks for the home Trash under the data folder and, when that folder is
        // missing, puts the item into a "Trash" beside the current folder instead. So the data
        // folder must exist before Qt is asked.
        const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome)) {
            if (errorText)
                *errorText = QStringLiteral("No data folder for the Trash");
            return false;
        }
        if (!makePrivatePath(dataHome, errorText))
            return false;
        QFile item(path);
        if (item.moveToTrash())
            return true;
        if (errorText)
            *errorText = QStringLiteral("Cannot move %1 to the Trash: %2").arg(path, item.errorString());
        return false;
    }
};

FreedesktopTrash g_freedesktopTrash;
Replaceable<Trash> g_trash{g_freedesktopTrash};

}  // namespace

Trash& trash()
{
    return g_trash.get();
}

void setTrash(Trash* replacement)
{
    g_trash.replace(replacement);
}

}  // namespace platform

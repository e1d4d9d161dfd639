#include "platform/trash.h"

#include "platform/private_folders.h"
#include "platform/replaceable.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace platform {
namespace {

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
        if (!makePrivateFolders(dataHome, errorText))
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

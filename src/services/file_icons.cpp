#include "services/file_icons.h"

#include <QMimeDatabase>
#include <QStandardPaths>

void globalUseDesktopIconTheme()
{
    static const bool themed = [] {
        // Without a desktop session (offscreen, minimal window managers) Qt knows neither the
        // theme folders nor a theme, and hicolor alone holds almost no file-type icons.
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& dir :
             QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                       QStandardPaths::LocateDirectory)) {
            if (!paths.contains(dir))
                paths.append(dir);
        }
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    Q_UNUSED(themed);
}

namespace {

QIcon iconFor(const QMimeType& type)
{
    globalUseDesktopIconTheme();
    const QIcon generic = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    if (!type.isValid())
        return generic;
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), generic));
}

}  // namespace

QIcon globalGetFileIcon(const QString& strPath)
{
    const QMimeDatabase db;
    if (strPath.isEmpty())
        return iconFor(QMimeType());
    // The contents of an existing file decide where its name does not; a missing path goes by name.
    return iconFor(db.mimeTypeForFile(strPath));
}

QIcon globalGetIconForFileType(const QString& strFileType)
{
    const QMimeDatabase db;
    if (strFileType.isEmpty())
        return iconFor(QMimeType());
    const QMimeType byName = db.mimeTypeForName(strFileType);
    if (byName.isValid())
        return iconFor(byName);
    const QString extension = strFileType.startsWith(QLatin1Char('.')) ? strFileType.mid(1) : strFileType;
    const QList<QMimeType> byExtension = db.mimeTypesForFileName(QStringLiteral("x.") + extension);
    return iconFor(byExtension.isEmpty() ? QMimeType() : byExtension.first());
}

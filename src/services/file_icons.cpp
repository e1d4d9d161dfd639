#include "services/file_icons.h"

#include <QHash>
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

QIcon lookUpIcon(const QMimeType& type)
{
    const QIcon generic = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    if (!type.isValid())
        return generic;
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), generic));
}

// Kept per type for the theme it was found in. The theme loader keeps the icons it found, but looks a
// name the theme lacks ("text-plain") up again on every call, through every folder of the theme on disk,
// and an outline asks for the icon of every row it paints, on every paint.
QIcon iconFor(const QMimeType& type)
{
    globalUseDesktopIconTheme();
    static QHash<QString, QIcon> icons;
    static QString iconsTheme;
    const QString theme = QIcon::themeName() + u'\n' + QIcon::fallbackThemeName();
    if (theme != iconsTheme) {
        icons.clear();
        iconsTheme = theme;
    }
    const QString key = type.isValid() ? type.name() : QString();
    auto it = icons.constFind(key);
    if (it == icons.constEnd())
        it = icons.insert(key, lookUpIcon(type));
    return it.value();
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

QIcon globalGetIconForType(const QMimeType& type)
{
    return iconFor(type);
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

const QIcon& g_sFolderImage()
{
    static const QIcon image = [] {
        globalUseDesktopIconTheme();
        return QIcon::fromTheme(QStringLiteral("folder"));
    }();
    return image;
}

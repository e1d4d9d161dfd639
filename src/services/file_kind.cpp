#include "services/file_kind.h"

#include "model/strings.h"
#include "services/path_strings.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace {

// The existing item's type; invalid when nothing exists at the path (a dangling link counts as
// nothing, like a link whose target cannot be asked).
QMimeType typeOfLocalItem(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    return QMimeDatabase().mimeTypeForFile(path);
}

QMimeType preferredTypeForExtension(const QString& path)
{
    const QString extension = fileExtensionNoDot(path);
    // "/" is an ordinary character to the extension rule; a "suffix" holding one is no file-name suffix.
    if (extension.isEmpty() || extension.contains(QLatin1Char('/')))
        return {};
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("x.") + extension);
    return types.isEmpty() ? QMimeType() : types.first();
}

// The type's description as a kind shown beside the application's own kinds ("Folder", "File"):
// the shared MIME database writes them in lower case ("folder", "plain text document").
QString kindOf(const QMimeType& type)
{
    QString text = type.comment();
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

}  // namespace

const QString& g_strFileLocalizedString()
{
    static const QString text = localizedString(QStringLiteral("msg.file"));
    return text;
}

const QString& g_strFolderLocalizedString()
{
    static const QString text = localizedString(QStringLiteral("msg.folder"));
    return text;
}

QString globalGetUTIIdentifier(const QString& strPath)
{
    const QMimeType type = typeOfLocalItem(strPath);
    return type.isValid() ? type.name() : QString();
}

QString globalGetUTIIdentifierByFileType(const QString& strPath)
{
    const QMimeType type = preferredTypeForExtension(strPath);
    return type.isValid() ? type.name() : QString();
}

QString globalGetUTIIdentifierDescription(const QString& strUTIIdentifier)
{
    const QString unknown = QStringLiteral("Unknown");
    if (strUTIIdentifier.isEmpty())
        return unknown;
    const QMimeType type = QMimeDatabase().mimeTypeForName(strUTIIdentifier);
    if (!type.isValid() || type.comment().isEmpty())
        return unknown;
    return kindOf(type);
}

QString globalGetTypeDescriptionByFileType(const QString& strPath)
{
    if (strPath.isEmpty())
        return {};
    const QMimeType type = preferredTypeForExtension(strPath);
    if (!type.isValid() || type.comment().isEmpty())
        return g_strFileLocalizedString();
    return kindOf(type);
}

QString globalGetTypeDescription(const QString& strPath)
{
    const QMimeType type = typeOfLocalItem(strPath);
    return type.isValid() ? kindOf(type) : QString();
}

FileType globalGetPathType(const QString& strPath)
{
    // The last extension of the name: "a.tar.gz" is judged as "gz", ".profile" has none.
    const QString name = globalGetNameOfFilePath(strPath);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 ? name.mid(dot + 1) : QString();
    if (extension.isEmpty())
        return FileType::unknow;
    // Playlists of streamed media are named by the extension before any type is looked up.
    if (extension.compare(QLatin1String("m3u8"), Qt::CaseInsensitive) == 0)
        return FileType::audiovisual;
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("x.") + extension);
    if (types.isEmpty())
        return FileType::unknow;
    const QMimeType& type = types.first();
    const QString mime = type.name();
    // Scripts, markup and source code are text first, whatever else they are.
    if (type.inherits(QStringLiteral("text/plain")) || mime.startsWith(QLatin1String("text/")))
        return FileType::text;
    if (type.inherits(QStringLiteral("application/msword")))
        return FileType::doc;
    if (mime.startsWith(QLatin1String("image/")))
        return FileType::image;
    if (mime.startsWith(QLatin1String("audio/")) || mime.startsWith(QLatin1String("video/")))
        return FileType::audiovisual;
    if (type.inherits(QStringLiteral("application/pdf")))
        return FileType::pdf;
    return FileType::unknow;
}

#include "services/file_kind.h"

#include "model/strings.h"
#include "services/path_strings.h"

#include <QFile>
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
    return globalGetTypeDescriptionOfType(typeOfLocalItem(strPath));
}

QString globalGetTypeDescriptionOfType(const QMimeType& type)
{
    return type.isValid() ? kindOf(type) : QString();
}

namespace {

// The kind of one type. Scripts, markup and source code are text first, whatever else they are, but
// a scalable picture is a picture although it is written in XML.
FileType kindOfType(const QMimeType& type)
{
    const QString mime = type.name();
    if (mime == QLatin1String("image/svg+xml") || mime == QLatin1String("image/svg+xml-compressed"))
        return FileType::image;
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

// The last extension of the name: "a.tar.gz" is judged as "gz", ".profile" has none.
QString lastExtensionOf(const QString& strPath)
{
    const QString name = globalGetNameOfFilePath(strPath);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

bool isPlaylistExtension(const QString& extension)
{
    // Playlists of streamed media are named by the extension before any type is looked up.
    return extension.compare(QLatin1String("m3u8"), Qt::CaseInsensitive) == 0;
}

// The kind by the extension's preferred type; the playlist test comes before any type is looked up.
FileType getPathType(const QString& strPath)
{
    const QString extension = lastExtensionOf(strPath);
    if (extension.isEmpty())
        return FileType::unknow;
    if (isPlaylistExtension(extension))
        return FileType::audiovisual;
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("x.") + extension);
    return types.isEmpty() ? FileType::unknow : kindOfType(types.first());
}

}  // namespace

FileType globalGetPathType(const QString& strPath)
{
    return getPathType(strPath);
}

FileType globalGetFileKind(const QString& strPath)
{
    const QString extension = lastExtensionOf(strPath);
    if (extension.isEmpty() || isPlaylistExtension(extension))
        return getPathType(strPath);
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("x.") + extension);
    bool ambiguous = false;
    for (const QMimeType& type : types)
        ambiguous = ambiguous || kindOfType(type) != kindOfType(types.first());
    if (!ambiguous)
        return getPathType(strPath);
    // The types the name allows, told apart by the file's first bytes: the database's content rules
    // where one matches, else text when the bytes read as text, else the first kind that is not text.
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return kindOfType(types.first());
    const QByteArray head = file.read(16 * 1024);
    const QMimeDatabase database;
    const QMimeType byContent = database.mimeTypeForData(head);
    for (const QMimeType& type : types)
        if (byContent == type || byContent.inherits(type.name()))
            return kindOfType(type);
    const bool text = byContent.inherits(QStringLiteral("text/plain"));
    for (const QMimeType& type : types)
        if ((kindOfType(type) == FileType::text) == text)
            return kindOfType(type);
    return kindOfType(types.first());
}

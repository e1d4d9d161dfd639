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
    return type.comment();
}

QString globalGetTypeDescriptionByFileType(const QString& strPath)
{
    if (strPath.isEmpty())
        return {};
    const QMimeType type = preferredTypeForExtension(strPath);
    if (!type.isValid() || type.comment().isEmpty())
        return g_strFileLocalizedString();
    return type.comment();
}

QString globalGetTypeDescription(const QString& strPath)
{
    const QMimeType type = typeOfLocalItem(strPath);
    return type.isValid() ? type.comment() : QString();
}

#pragma once

// Kind texts and type identifiers of files, from the shared MIME database: the MIME type name is the
// type identifier, its comment the kind text. Local items are asked about by their contents and name;
// entries inside an archive, which exist nowhere on disk, by their extension alone.
//
// None of these report errors: each has a fixed fallback, as below. Safe on any thread.

#include <QMimeType>
#include <QString>

// The localized generic kind text of a file ("msg.file") and of a folder ("msg.folder"), looked up once.
const QString& g_strFileLocalizedString();
const QString& g_strFolderLocalizedString();

// The type identifier of an existing local item; "" for an empty path or a path where nothing exists.
QString globalGetUTIIdentifier(const QString& strPath);
// The preferred type identifier for the name's extension (`fileExtensionNoDot`); "" for an empty path,
// a name without extension, or an extension the database does not know.
QString globalGetUTIIdentifierByFileType(const QString& strPath);
// The description of a type identifier; "Unknown" for an empty or unknown identifier.
QString globalGetUTIIdentifierDescription(const QString& strUTIIdentifier);
// The kind text for the name's extension; "" for an empty path, the generic file text when the name has
// no extension or the extension no known type or description.
QString globalGetTypeDescriptionByFileType(const QString& strPath);
// The kind text of an existing local item; "" for an empty path or a path where nothing exists.
QString globalGetTypeDescription(const QString& strPath);
// The kind text of a type already found (for a row that needs its icon too); "" for an invalid type.
QString globalGetTypeDescriptionOfType(const QMimeType& type);

// What a file is, judged by the extension of its name alone (the file need not exist). The preview
// picks its viewer by it; the browser's View command opens Word documents in their application.
// `exe` and `library` come only from the preview's rules by name (Windows programs, code libraries);
// no rule gives `script` or `floder` (scripts count as text, folders are told by the rows' own kind).
enum class FileType { unknow, image, text, doc, script, pdf, audiovisual, floder, exe, library };
// A scalable picture (SVG) is an image, not the XML text it is written in.
FileType globalGetPathType(const QString& strPath);
// The kind of an existing file: as above, but where the extension belongs to types of different kinds
// (".ts" an MPEG transport stream or a Qt translation source, ".dot" a Word template or a Graphviz
// graph) the file's first bytes decide. Reads the file: call it on a worker.
FileType globalGetFileKind(const QString& strPath);

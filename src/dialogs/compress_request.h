#pragma once

#include "model/compress_format.h"
#include "model/operation_requests.h"
#include "operations/compress_launchers.h"  // CompressViewSetModel, shared with the launchers

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// ---- names ----------------------------------------------------------------------------------------------

// The archive name the dialog proposes (without extension) for its sources: the first source's name,
// without its extension when there are several sources, or when the one source is a file and the
// general setting says to drop extensions. An extension that is all digits ("data.001") is kept.
QString proposeArchiveBaseName(const QStringList& sSources, bool bSaveIgnoreExtension);

// The name after a change of format: the text before its last "." with the format's extension
// ("x.tgz" -> "x.zip", "x.tar.gz" -> "x.tar.7z"); an empty name stays empty.
QString nameForFormat(const QString& strName, CompressFormat iFormat);

// The name of a single archive as it is written: the format's extension is appended unless the name's
// extension is it already, in any case, or another form of it ("backup.7Z" stays, and so does
// "x.tar.gz" for gzip). A volume number is seen through as the name rules see it: "vv.7z.001" for 7z
// stays.
QString nameWithFormatExtension(const QString& strName, CompressFormat iFormat);

// ---- confirming -------------------------------------------------------------------------------------------

// Everything the dialog's controls hold when the user confirms.
struct CompressDialogInput {
    CompressViewSetModel iSetModel = CompressViewSetModel::compress;
    QStringList sSourcePaths;
    bool bMultiFiles = false;  // one archive per item
    QString strName;
    QString strPosition;
    int iFormatIndex = 1;
    int iModelIndex = 3;
    bool bVolume = false;
    QString strVolumeSize;
    int iVolumeUnit = 0;  // 0 kilobytes, 1 megabytes, 2 gigabytes
    bool bPassword = false;
    QString strPassword;  // the visible password field's text
    bool bEncryptNames = false;
};

// Why a confirm was refused. Every refusal but folderUnreadable leaves the dialog open.
enum class CompressRefusal {
    none,
    folderNotExist,    // the destination is not an existing folder given by its full path
    noAccess,          // no read and write access, and the user did not grant it (already told)
    nameEmpty,
    nameInvalid,       // holds "/" or NUL, or is "." or ".."
    folderUnreadable,  // the one folder to compress item by item cannot be listed (the dialog closes)
    folderEmpty,       // the one folder to compress item by item holds nothing to compress
    volumeSize,        // volumes on and no size, or 0, or not a number
    volumeTooLarge,    // the size in bytes does not fit 64 bits
    passwordEmpty,
};

struct CompressCheck {
    CompressRefusal refusal = CompressRefusal::none;
    // The alert that tells a refusal: its text, or for folderUnreadable the title and the text.
    QString strAlertTitle;
    QString strAlertText;
    // The request, when nothing was refused.
    CompressFileInfo request;
};

// What checking needs of the system; empty members use the real services.
struct CompressCheckServices {
    // Read and write access to the folder, asking the user to grant it where needed.
    std::function<bool(const QString& strFolder)> verifyAccess;
    // The folder's direct items that are not hidden, as full paths in listing order; none when it
    // cannot be read.
    std::function<std::optional<QStringList>(const QString& strFolder)> listFolder;
};

// Checks the input in the dialog's fixed order (destination, access, name or folder items, volumes,
// password) and builds the compress or package request. Package requests never compress.
CompressCheck checkCompressInput(const CompressDialogInput& input, const CompressCheckServices& services = {});

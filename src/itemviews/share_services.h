#pragma once

// Handing selected files to another application: the entries of a pane's "Share" submenu. On this
// desktop they are: copy the files (for pasting into a file manager), attach them to a new e-mail
// (when the desktop's mail helper is installed), and open them with each application that the desktop
// entries give for the files' common type. Every program is started with an argument list.

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

struct ShareService {
    QString strTitle;  // plain text, as the user reads it
    QIcon icon;
    std::function<bool(const QList<QUrl>& sUrls)> perform;
    // The files go onto the clipboard (read whenever a paste comes) rather than to a program started now.
    bool bClipboard = false;
};

// The services for the files (local file URLs), in menu order; empty when there is no file.
QList<ShareService> globalShareServicesForItems(const QList<QUrl>& sUrls);

// The MIME type that all the files share: their own when they have one type, else the nearest type that
// every one inherits from ("application/octet-stream" for unrelated files, "inode/directory" for folders).
QString globalCommonMimeType(const QList<QUrl>& sUrls);

// Puts the files on the clipboard as a copy, for the file managers and for text fields.
bool globalCopyFilesToClipboard(const QList<QUrl>& sUrls);

// Shares the files: nothing happens for no paths. True when the service was started.
bool globalShare(const QStringList& sSelectFiles, const ShareService& sShareServer);

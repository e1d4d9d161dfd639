#pragma once

#include "operations/archive_identity.h"

#include <QSet>
#include <QString>

// Where the shown content came from.
enum class ContentSources { unknow, workspace, userSelect };

// What the archive pane shows. Paths are absolute unless said otherwise; empty means none.
class ViewContentInfo {
public:
    QString strRootPath;     // the folder every location of this content is expressed under
    QString strSubPath;      // the shown folder or archive below strRootPath
    QString strContentPath;  // the full path of the shown folder or archive (a title for a user list)
    ContentSources iContentSources = ContentSources::unknow;
    // The folder under which the shown archive's entries were last extracted for viewing.
    QString strTempViewRootPath;
    // The copies extracted for viewing whose extraction succeeded: only these stand for their entries.
    QSet<QString> sWholeCopies;
    // The inner tar of a shown compressed tar.
    QString strTempTarPath;
    // The shown archive as it stood when it was listed: what the rows, the inner tar and every copy
    // extracted for viewing belong to. Empty while no archive is shown.
    ArchiveIdentity sArchiveIdentity;

    // True when the content path is an existing archive file.
    bool isArchiveFile() const;
    const QString& getTempTarPath() const { return strTempTarPath; }
    // Replaces the inner tar; the previous file, when another, is deleted.
    void setTempTarPath(const QString& strPath);
    // Empties every field and forgets the inner tar without deleting it.
    void clearup();
};

// The private scratch folders of the pane, under the application's private temporary root: extracted
// entries for viewing and inner tars of compressed tars. Empty when that root cannot be made.
QString g_strTempViewPath();
// Deletes an inner tar that a listing unpacked, with the folder the listing made for it.
void removeTempTar(const QString& strPath);
QString g_strTempTarPath();

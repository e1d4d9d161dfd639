#pragma once

// The grants the settings show and change, as folder paths. The application's store is the
// bookmark store of the services; tests install one of their own.

#include <QString>
#include <QStringList>

class FolderGrantStore {
public:
    virtual ~FolderGrantStore() = default;

    // The granted folders, in the order they were granted.
    virtual QStringList grantedFolders() const = 0;
    virtual bool hasGrant(const QString& folder) const = 0;
    // Records a grant for an existing folder; the store may refuse (check hasGrant after).
    virtual void storeGrant(const QString& folder) = 0;
    // Drops the folder's grant; nothing when there is none.
    virtual void removeGrant(const QString& folder) = 0;
};

// The store in use: the bookmark store of the run unless a replacement is installed.
FolderGrantStore& folderGrantStore();

// Installs a replacement (tests); nullptr restores the bookmark store. The caller keeps ownership.
void setFolderGrantStore(FolderGrantStore* replacement);

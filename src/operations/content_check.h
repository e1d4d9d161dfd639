#pragma once

#include "model/app_result_code.h"

#include <QList>
#include <QString>

#include <cstdint>

struct UncompressFileInfo;

// One distinct top-level item of an archive, as the first entry that introduced it showed it.
struct ArchiveItemInfo {
    QString m_strTopDirName;  // the top-level folder the entry lies in or is; empty for a top-level file
    QString m_strFullPath;    // the entry's path, reduced to its plain components
    bool m_bDir = false;      // the entry itself was a folder entry
};

// Watches the listing that precedes an extraction, entry by entry, and answers what the archive holds
// at its top level: several items (the archive gets a folder of its own), one folder or file (its
// name is freed in the destination), or exactly one entry that is a tar (extracted a second time).
//
// Entry paths are read the way the extraction writer places them: empty, "." and ".." components are
// dropped and an absolute path counts as relative, so a top-level name is always one plain name that
// the extraction really creates inside the destination. Names are compared exactly, as the file
// system does.
//
// Used only by the thread that runs the extraction; the engine calls the list handler on that thread.
class CheckArchiveFile {
public:
    // Forgets the items and the count of the last listing; the extraction root stays.
    void clearUp();

    // Lists the archive into this check (engine worker only). The request comes back with the
    // password the listing used. SUCCESS also when the check stopped the listing itself;
    // E_USER_CANCEL when the user cancelled the job or the password window (the archive ends
    // cancelled then); else the listing's code.
    AppResultCode checkArchiveFile(UncompressFileInfo& sFileInfo);

    // One listed entry (UTF-8 path, or null; the engine's list kind: folder, file, either of them
    // marked anti). Once a third distinct top-level item is known the listing is stopped through the
    // engine's cancel flag. An anti-item is passed over: the extraction writes nothing for it.
    void checkExtractFileContent(const char* pFileName, int32_t iType, int64_t dwSize = 0);

    // More than one top-level item. A pair of one item and one hidden top-level file counts as the
    // item alone: the hidden file is forgotten (of two hidden files the first). Ask it before
    // getTopPathName.
    bool isMultilevelDirectory();
    // The first item: its folder name (empty for a file), its full path, and whether it is a folder
    // (also when the entry that introduced it was a file inside it). Empty, empty, false without items.
    void getTopPathName(QString& strDirName, QString& strFullPath, bool& bDir) const;
    // Exactly one entry was listed and it is a tar.
    bool isSingleTarArchiveFileOfContent() const;
    // The first item's full path; empty without items.
    QString getSingleContentFileFullPath() const;

    int32_t getFileCount() const { return m_iFileCount; }
    // The sizes the listing's files record, added up (saturating); the whole archive's only when the
    // listing went to its end (listWhole).
    qint64 recordedBytes() const { return m_dwRecordedBytes; }
    // Whether the listings that follow go on past the third top-level item, to add up every file's
    // size (a copy of the program's own is checked against the room by it). Kept by clearUp.
    void listWhole(bool bWhole) { m_bListWhole = bWhole; }

    // Whether this check stopped the listing itself (a third top-level item), as opposed to a cancel
    // from the user.
    bool hasStoppedListing() const { return m_bStoppedListing; }

    QString getUncompressFileRootPath() const { return m_strUncompressFileRootPath; }
    void setUncompressFileRootPath(const QString& strRootPath) { m_strUncompressFileRootPath = strRootPath; }

    const QList<ArchiveItemInfo>& items() const { return m_sSuperChildItems; }

private:
    bool findInSuperChildItems(const QString& strFindPath) const;
    static bool isSkipHideFile(const ArchiveItemInfo& sItemInfo);

    QString m_strUncompressFileRootPath;
    int32_t m_iFileCount = 0;
    QList<ArchiveItemInfo> m_sSuperChildItems;
    bool m_bStoppedListing = false;
    bool m_bListWhole = false;
    qint64 m_dwRecordedBytes = 0;
};

// The one check object of the run.
CheckArchiveFile& checkArchiveFileInstance();
inline CheckArchiveFile& g_sCheckArchiveFile = checkArchiveFileInstance();

// The engine's list handler of the check: hands path and kind to g_sCheckArchiveFile.
extern "C" void globalCheckExtractFileContentCallback(const char* pFileName, const char* pMDateTime,
                                                      const char* pAttribute, int32_t iType, int64_t dwSize,
                                                      int64_t dwTime);

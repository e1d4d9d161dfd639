#include "operations/content_check.h"

#include "engine/zip_engine.h"
#include "operations/entry_paths.h"
#include "services/path_strings.h"

#include <limits>

namespace {

bool isTarName(const QString& path)
{
    return fileExtension(path).compare(QLatin1String(".tar"), Qt::CaseInsensitive) == 0;
}

}  // namespace

void CheckArchiveFile::clearUp()
{
    m_sSuperChildItems.clear();
    m_iFileCount = 0;
    m_bStoppedListing = false;
}

bool CheckArchiveFile::findInSuperChildItems(const QString& strFindPath) const
{
    for (const ArchiveItemInfo& item : m_sSuperChildItems)
        if (item.m_strTopDirName == strFindPath)
            return true;
    return false;
}

void CheckArchiveFile::checkExtractFileContent(const char* pFileName, int32_t iType)
{
    if (pFileName == nullptr)
        return;
    if (m_iFileCount < std::numeric_limits<int32_t>::max())
        ++m_iFileCount;

    // Invalid UTF-8 is replaced, never refused.
    const QStringList components = safeEntryComponents(QString::fromUtf8(pFileName));
    // An entry that names no item ("", ".", "/") makes nothing on disk and adds no item.
    if (components.isEmpty())
        return;
    const QString fullPath = components.join(QLatin1Char('/'));

    const bool isFolder = iType == 0;
    if (!isFolder && components.size() == 1) {
        // Top-level files are never merged with anything.
        m_sSuperChildItems.append({QString(), fullPath, false});
    } else {
        const QString& top = components.first();
        if (findInSuperChildItems(top))
            return;
        m_sSuperChildItems.append({top, fullPath, isFolder});
    }

    if (m_sSuperChildItems.size() > 2) {
        // Enough is known: the listing stops at the engine's next check.
        m_bStoppedListing = true;
        ZipSetCancelProcess();
    }
}

bool CheckArchiveFile::isSkipHideFile(const ArchiveItemInfo& sItemInfo)
{
    if (sItemInfo.m_bDir || !sItemInfo.m_strTopDirName.isEmpty())
        return false;
    const QString name = globalGetNameOfFilePath(sItemInfo.m_strFullPath);
    return name.isEmpty() || name.startsWith(QLatin1Char('.'));
}

bool CheckArchiveFile::isMultilevelDirectory()
{
    const qsizetype count = m_sSuperChildItems.size();
    if (count < 2)
        return false;
    if (count > 2)
        return true;
    const bool firstHidden = isSkipHideFile(m_sSuperChildItems[0]);
    const bool secondHidden = isSkipHideFile(m_sSuperChildItems[1]);
    if (!firstHidden && !secondHidden)
        return true;
    m_sSuperChildItems.removeAt(firstHidden ? 0 : 1);
    return false;
}

void CheckArchiveFile::getTopPathName(QString& strDirName, QString& strFullPath, bool& bDir) const
{
    strDirName.clear();
    strFullPath.clear();
    bDir = false;
    if (m_sSuperChildItems.isEmpty())
        return;
    const ArchiveItemInfo& first = m_sSuperChildItems.first();
    strDirName = first.m_strTopDirName;
    strFullPath = first.m_strFullPath;
    bDir = !strDirName.isEmpty();
}

bool CheckArchiveFile::isSingleTarArchiveFileOfContent() const
{
    return m_iFileCount == 1 && !m_sSuperChildItems.isEmpty() && isTarName(m_sSuperChildItems.first().m_strFullPath);
}

QString CheckArchiveFile::getSingleContentFileFullPath() const
{
    return m_sSuperChildItems.isEmpty() ? QString() : m_sSuperChildItems.first().m_strFullPath;
}

CheckArchiveFile& checkArchiveFileInstance()
{
    static CheckArchiveFile instance;
    return instance;
}

extern "C" void globalCheckExtractFileContentCallback(const char* pFileName, const char*, const char*,
                                                      int32_t iType, int64_t, int64_t)
{
    g_sCheckArchiveFile.checkExtractFileContent(pFileName, iType);
}

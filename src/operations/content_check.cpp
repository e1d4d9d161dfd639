#include "operations/content_check.h"

#include "engine/zip_engine.h"
#include "operations/entry_paths.h"
#include "services/path_strings.h"

#include <limits>
#include <string_view>

namespace {

bool isTarName(const QString& path)
{
    return fileExtension(path).compare(QLatin1String(".tar"), Qt::CaseInsensitive) == 0;
}

// The first component the extraction writer keeps of an entry path, and whether another one follows
// (the writer's rule: "/" separates, empty, "." and ".." components are dropped). Read without
// splitting the whole path: an archive of deeply nested folders hands over one long path per level.
struct TopOfPath {
    std::string_view first;
    bool more = false;
};

TopOfPath topOfPath(std::string_view path)
{
    TopOfPath top;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string_view::npos)
            slash = path.size();
        const std::string_view comp = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (comp.empty() || comp == "." || comp == "..")
            continue;
        if (!top.first.empty()) {
            top.more = true;
            break;
        }
        top.first = comp;
    }
    return top;
}

}  // namespace

void CheckArchiveFile::clearUp()
{
    m_sSuperChildItems.clear();
    m_iFileCount = 0;
    m_bStoppedListing = false;
    m_dwRecordedBytes = 0;
}

bool CheckArchiveFile::findInSuperChildItems(const QString& strFindPath) const
{
    for (const ArchiveItemInfo& item : m_sSuperChildItems)
        if (item.m_strTopDirName == strFindPath)
            return true;
    return false;
}

void CheckArchiveFile::checkExtractFileContent(const char* pFileName, int32_t iType, int64_t dwSize)
{
    // A deleted entry of a 7z update writes nothing: counted, it would name a result that the
    // extraction never makes (or the user's own item of that name).
    if (pFileName == nullptr || (iType & kZipListAnti) != 0)
        return;
    if (m_iFileCount < std::numeric_limits<int32_t>::max())
        ++m_iFileCount;
    if ((iType & kZipListFile) != 0 && dwSize > 0)
        m_dwRecordedBytes = dwSize > std::numeric_limits<qint64>::max() - m_dwRecordedBytes
                                ? std::numeric_limits<qint64>::max()
                                : m_dwRecordedBytes + dwSize;
    // A whole listing goes on for the sizes once the rule knows all it needs.
    if (m_bListWhole && m_sSuperChildItems.size() > 2)
        return;

    const TopOfPath top = topOfPath(pFileName);
    // An entry that names no item ("", ".", "/") makes nothing on disk and adds no item.
    if (top.first.empty())
        return;
    // Invalid UTF-8 is replaced, never refused.
    const QString topName = QString::fromUtf8(top.first.data(), qsizetype(top.first.size()));
    const bool isFolder = (iType & kZipListFile) == 0;
    if (!isFolder && !top.more) {
        // Top-level files are never merged with anything.
        m_sSuperChildItems.append({QString(), topName, false});
    } else {
        if (findInSuperChildItems(topName))
            return;
        const QString fullPath = safeEntryComponents(QString::fromUtf8(pFileName)).join(QLatin1Char('/'));
        m_sSuperChildItems.append({topName, fullPath, isFolder});
    }

    if (m_sSuperChildItems.size() > 2 && !m_bListWhole) {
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
                                                      int32_t iType, int64_t dwSize, int64_t)
{
    g_sCheckArchiveFile.checkExtractFileContent(pFileName, iType, dwSize);
}

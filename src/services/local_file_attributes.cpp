/*
 * Classifies a local path and fills a file row from its attributes, dates and comment. The archive
 * test is a function pointer kept in an atomic, so it can be installed once and read from other
 * threads. While it is null, no file counts as an archive.
 */
#include "services/local_file_attributes.h"

#include "services/date_text.h"
#include "services/file_attributes.h"
#include "services/file_queries.h"
#include "services/finder_comments.h"

#include <atomic>

namespace {

std::atomic<ArchiveFileTest> g_archiveFileTest{nullptr};

}  // namespace

void globalSetArchiveFileTest(ArchiveFileTest test)
{
    g_archiveFileTest.store(test);
}

OperateFileType globalGetLocalFilePathType(const QString& strFilePath)
{
    if (strFilePath.isEmpty())
        return OperateFileType::Unknow;
    if (globalIsLocalDirectoryPath(strFilePath))
        return OperateFileType::LocalDirectory;
    // Loaded once into a local, so the null check and the call use the same pointer even if
    // another thread installs a test in between.
    const ArchiveFileTest isArchive = g_archiveFileTest.load();
    if (isArchive && isArchive(strFilePath))
        return OperateFileType::LocalArchiveFile;
    return OperateFileType::LocalNormalFile;
}

void globalGetLocalFileAttribute(FileInfo& sFileInfo)
{
    const QString path = sFileInfo.m_strFilePath;
    if (path.isEmpty())
        return;
    sFileInfo.m_iType = globalGetLocalFilePathType(path);

    if (const auto attributes = globalGetFileAttribute(path)) {
        sFileInfo.m_dwSize = sFileInfo.m_iType == OperateFileType::LocalDirectory ? 0 : attributes->size;
        // The added date is cleared on each refresh, never filled here.
        sFileInfo.m_strAddDateTime.clear();
        sFileInfo.m_strModifyDateTime = globalConvertToLocalDate(attributes->modificationDate, false);
        sFileInfo.m_strCreateDateTime = globalConvertToLocalDate(attributes->creationDate, false);
    }
    // Set even when the attributes could not be read, so a failed lookup still leaves the kind and
    // comment current.
    sFileInfo.m_strComment = globalGetFinderComment(path);
}

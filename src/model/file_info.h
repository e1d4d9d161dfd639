#pragma once

#include "model/enumeratable.h"
#include "model/row_text.h"

#include <QString>
#include <QtGlobal>

#include <memory>

// The kind of a row. Kinds inside an archive start at 32.
enum class OperateFileType : qint8 {
    Unknow = 0,  // not yet determined
    LocalArchiveFile = 1,
    LocalNormalFile = 2,
    LocalDirectory = 3,
    ArchiveSubFile = 32,
    ArchiveSubDir = 33,
};

template <>
struct EnumeratableEnumType<OperateFileType> {
    static constexpr std::array allValues{OperateFileType::Unknow,         OperateFileType::LocalArchiveFile,
                                          OperateFileType::LocalNormalFile, OperateFileType::LocalDirectory,
                                          OperateFileType::ArchiveSubFile, OperateFileType::ArchiveSubDir};
};

// The record behind every row a pane shows: a local file or folder, or an entry inside an
// archive. Rows are shared (FileInfoPtr) and compared by identity only. The record holds what
// its producers put into it and never looks at the file system.
class FileInfo {
public:
    QString m_strFilePath;  // local rows: absolute path; archive rows: path inside the archive
    OperateFileType m_iType = OperateFileType::Unknow;
    qint64 m_dwSize = 0;
    // Dates as "yyyy-MM-dd HH:mm:ss" local time, empty when unknown. Sorting compares the texts.
    RowText m_strAddDateTime;
    RowText m_strCreateDateTime;
    RowText m_strModifyDateTime;
    RowText m_strComment;

    bool isDirectory() const;
    // Tests the kind only, never the name.
    bool isArchiveFile() const;
    // An archive file whose last extension is at least three digits, like "backup.7z.001".
    bool isArchiveVolumeFile() const;
};

using FileInfoPtr = std::shared_ptr<FileInfo>;

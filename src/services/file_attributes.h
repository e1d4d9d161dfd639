#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// The attributes of one item, read without following a final symbolic link (a link describes itself).
struct FileAttributes
{
    enum class Kind { regular, directory, symbolicLink, other };
    Kind kind = Kind::other;
    std::int64_t size = 0;
    std::uint32_t mode = 0;  // permission bits with set-user-ID, set-group-ID and sticky
    std::uint32_t ownerId = 0;
    std::uint32_t groupId = 0;
    QDateTime modificationDate;
    QDateTime creationDate;  // invalid where the file system keeps no birth time
};

// The item's attributes, or nothing (the reason printed on standard output) when they cannot be read.
std::optional<FileAttributes> globalGetFileAttribute(const QString& path);

// When the item was added to its folder, as far as Linux keeps it: its birth time where the file
// system records one, else its status-change time (a move into the folder sets it). Nothing when the
// path cannot be looked at. The link itself is looked at, not what it points to.
std::optional<QDateTime> globalGetDateAdded(const QString& strPath);

// That date as the rows show it ("yyyy-MM-dd HH:mm:ss", system time zone); empty for an empty path,
// and empty, with the reason printed on standard output, when the item cannot be looked at.
QString globalGetFileAddDateTime(const QString& strPath);

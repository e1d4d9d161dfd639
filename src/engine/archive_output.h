#pragma once

#include "engine/unique_fd.h"

#include <cstdint>
#include <string>
#include <vector>

namespace brambole::engine {

// The file (or the volumes) a compress command writes. Everything is written under temporary
// names beside the destination and only renamed to the real names, without replacing anything,
// when the whole archive was written; a cancel or a failure leaves nothing behind.
//
// With a volume size the archive is split into `name.001`, `name.002`, ... The 7z writer seeks
// back to offset 0 at the end to write its start header, and the zip and tar writers seek too, so
// the volumes form one seekable byte range: a position maps to volume position / size at offset
// position % size.
class ArchiveOutput {
public:
    // volumeSize 0: one file named `finalPath`.
    ArchiveOutput(std::string finalPath, uint64_t volumeSize);
    ~ArchiveOutput();  // discards whatever was not committed
    ArchiveOutput(const ArchiveOutput&) = delete;
    ArchiveOutput& operator=(const ArchiveOutput&) = delete;

    // Makes the archive's folders that are missing, then the first temporary file. Fails when the
    // folder cannot be written, with errno set and `error` worded as the front end words it; the
    // folders made stay only once the archive is committed.
    bool create(std::string& error);

    bool write(const void* data, size_t size, std::string& error);
    // origin: 0 from the start, 1 from the current position, 2 from the end.
    bool seek(int64_t offset, uint32_t origin, uint64_t& newPosition);
    bool setSize(uint64_t size, std::string& error);
    uint64_t position() const { return position_; }
    uint64_t size() const { return size_; }

    // Renames the temporary files to their real names. `replaceExisting` is for an update of an
    // existing single-file archive: the old archive is moved aside first (never overwritten by a
    // rename) and removed once the new one is in place. Without it an existing name is an error.
    bool commit(bool replaceExisting, std::string& error);
    // Removes every temporary file.
    void discard();
    // Adds the owner's read, write and execute permission to the archive (one file, no volumes),
    // the rest of its mode staying as created: a self-extracting archive is a program.
    bool makeOwnerExecutable(std::string& error);

    // The real names, in order (one name without volumes).
    std::vector<std::string> finalNames() const;
    static std::string volumeName(const std::string& base, size_t index);

private:
    struct Volume {
        std::string tempPath;
        UniqueFd fd;
        uint64_t size = 0;
    };

    void makeMissingFolders();
    bool ensureVolume(size_t index, std::string& error);
    int volumeFd(size_t index, std::string& error);
    uint64_t capacity() const;

    std::string finalPath_;
    std::string folder_;
    uint64_t volumeSize_;
    std::vector<Volume> volumes_;
    std::vector<std::string> madeFolders_;  // in the order made, outermost first
    uint64_t position_ = 0;
    uint64_t size_ = 0;
    bool committed_ = false;
    size_t openCount_ = 0;
};

// A temporary name beside `path` that does not exist yet; the file is created exclusively
// (mode 0666 before the umask) and its descriptor returned.
UniqueFd createTempBeside(const std::string& path, std::string& tempPath);
// rename(2) that never replaces an existing name (posix::renameNoReplace); errno tells why it failed.
bool renameNoReplace(const std::string& from, const std::string& to);

}  // namespace brambole::engine

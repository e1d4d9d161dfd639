#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace brambole::engine {

// One file, folder or link found on disk for a compress command.
struct SourceItem {
    std::string diskPath;     // as it is opened
    std::string archivePath;  // as it is stored ('/' separators, relative)
    mode_t mode = 0;          // st_mode from lstat: type and permission bits
    uint64_t size = 0;        // 0 for folders; for links, the length of the target
    timespec mtime{};
    timespec atime{};
    timespec ctime{};
    std::string linkTarget;   // for links: stored as the item's data
    bool standardInput = false;  // "-si": the data is read from standard input, not from diskPath
    bool sizeUnknown = false;    // a pipe's size is known only at its end

    bool isDir() const;
    bool isLink() const;
};

// Finds the sources of a compress command. Links are taken as links (lstat, never followed),
// folders are walked whole, and the stored path follows the reference command: a relative
// name keeps its folders, while an absolute name or one with ".." components keeps only its last
// component. A name that cannot be found or a folder that cannot be read is a warning: it is
// skipped and the command goes on.
class SourceScanner {
public:
    struct Options {
        bool recurse = false;  // "-r": wildcard names match in every folder below, too
        bool literal = false;  // names after "--": no wildcards
    };
    // Called with the bytes found so far; returning false stops the scan (cancel).
    using Progress = std::function<bool(uint64_t bytesFound)>;

    SourceScanner(Options options, Progress progress);

    // False when the progress callback stopped the scan.
    bool scan(const std::vector<std::string>& names);

    const std::vector<SourceItem>& items() const { return items_; }
    std::vector<SourceItem>& items() { return items_; }
    // "path : message" for each source that could not be scanned.
    const std::vector<std::string>& warnings() const { return warnings_; }
    uint64_t totalBytes() const { return bytes_; }

    // The stored path for a name given on the command line.
    static std::string archivePathFor(const std::string& name);
    static bool hasWildcard(const std::string& name);

private:
    bool add(const std::string& diskPath, const std::string& archivePath);
    bool walk(const std::string& diskPath, const std::string& archivePath);
    bool matchWildcard(const std::string& folder, const std::string& archiveFolder, const std::string& pattern);

    Options options_;
    Progress progress_;
    std::vector<SourceItem> items_;
    std::vector<std::string> warnings_;
    uint64_t bytes_ = 0;
};

}  // namespace brambole::engine

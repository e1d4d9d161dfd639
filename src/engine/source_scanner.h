#pragma once

#include "engine/command_line.h"
#include "engine/name_pattern.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <set>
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
    dev_t device = 0;            // with inode and links: what -snh finds hard links by
    ino_t inode = 0;
    nlink_t links = 1;
    uid_t owner = 0;             // -snoi, -snon
    gid_t group = 0;

    bool isDir() const;
    bool isLink() const;
};

// A source that could not be scanned: the path the problem lies at (for a name whose folder is missing,
// that folder) and why, an errno value, or 0 for a device, pipe or socket, which has no content.
struct ScanWarning {
    std::string path;
    int error = 0;

    std::string reason() const;
};

// The first of the folders before a wildcard name's first wildcard part (below its prefix) that is not
// there or is no folder, a link to one included unless `followLinks` (as the scan that it explains):
// its path and why (EINVAL for no folder); nothing when they are all there.
std::optional<ScanWarning> missingFixedFolder(const DiskName& name, bool followLinks = false);

// Finds the sources of a compress command on disk, as the front end's names select them
// (name_pattern.h): each name applies from the folder its prefix names and is stored by its path below
// that folder, a relative name keeping its folders. Links are taken as links (lstat, never followed)
// and a selected folder is taken whole, less what the excluded names select; an excluded folder is not
// entered. A name that cannot be found or a folder that cannot be read is a warning: it is skipped
// and the command goes on.
class SourceScanner {
public:
    // Called with the bytes found so far; returning false stops the scan (cancel).
    using Progress = std::function<bool(uint64_t bytesFound)>;

    explicit SourceScanner(Progress progress = nullptr);

    // False when the progress callback stopped the scan. A name given twice is found twice, so that
    // the caller tells the duplicate; what two different names select is found once. Without
    // `caseSensitive` (-ssc-) the names match what a folder holds without regard to case, but a name
    // without wildcards, and the leading folders of one with them, are looked up as spelt, as the
    // reference command looks them up.
    bool scan(const std::vector<NameItem>& names, const std::vector<NameItem>& excludes, Recursion recursion,
              bool caseSensitive = true);

    const std::vector<SourceItem>& items() const { return items_; }
    std::vector<SourceItem>& items() { return items_; }
    // Each source that could not be scanned, in the order found.
    const std::vector<ScanWarning>& problems() const { return warnings_; }
    // The same as "path : reason" texts.
    std::vector<std::string> warnings() const;
    uint64_t totalBytes() const { return bytes_; }
    // -xtd and -xtf: every folder, or every file, found is dropped (what lies below a folder stays).
    void leaveOutKinds(bool folders, bool files);
    // Archives to open are looked for through links, as the reference command looks for them: a link
    // to a folder is entered (once on any one path, so a link that leads back up ends there) and a
    // link to a file is that file. Sources to store are found without (the default).
    void followLinks() { followLinks_ = true; }

private:
    struct Scope;
    bool scanPrefix(const std::string& prefix, const std::vector<const DiskName*>& names,
                    const std::vector<const NamePattern*>& excludes);
    bool walk(Scope& scope, const std::string& folder, std::vector<std::string>& relative, bool whole);
    bool take(Scope& scope, const std::vector<std::string>& relative, const struct stat& st, bool again);

    Progress progress_;
    std::vector<SourceItem> items_;
    void warn(std::string path, int error) { warnings_.push_back(ScanWarning{std::move(path), error}); }
    void warnMissing(const Scope& scope, const std::vector<std::string>& relative, int error);

    int status(const std::string& path, struct stat& st) const;

    std::vector<ScanWarning> warnings_;
    uint64_t bytes_ = 0;
    bool followLinks_ = false;
    std::set<std::pair<dev_t, ino_t>> walking_;  // with followLinks: the folders being walked
};

// -spf and -spf2: the paths the sources are stored (and hashed) by, from the paths they were found by.
void applyPathMode(std::vector<SourceItem>& sources, PathMode mode);

// The names a command that reads from disk selects with: its file names and those of -i, or, when
// none was given, everything in the current folder (names whose list files were empty select nothing).
std::vector<NameItem> sourceNames(const CommandOptions& options);

}  // namespace brambole::engine

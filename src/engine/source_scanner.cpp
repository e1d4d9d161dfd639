#include "engine/source_scanner.h"

#include "engine/path_parts.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace brambole::engine {
namespace {

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// Entry names of a folder, sorted so that archives come out the same on every run.
bool listFolder(const std::string& path, std::vector<std::string>& names, int& err)
{
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        err = errno;
        return false;
    }
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.emplace_back(entry->d_name);
    }
    err = errno;
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return err == 0;
}

}  // namespace

bool SourceItem::isDir() const
{
    return S_ISDIR(mode);
}

bool SourceItem::isLink() const
{
    return S_ISLNK(mode);
}

SourceScanner::SourceScanner(Options options, Progress progress)
    : options_(options), progress_(std::move(progress))
{
}

bool SourceScanner::hasWildcard(const std::string& name)
{
    return name.find_first_of("*?") != std::string::npos;
}

std::string SourceScanner::archivePathFor(const std::string& name)
{
    std::vector<std::string_view> kept;
    bool dotDot = false;
    for (std::string_view part : splitPathParts(name)) {
        if (part == "..")
            dotDot = true;
        if (!part.empty() && part != "." && part != "..")
            kept.push_back(part);
    }
    if (kept.empty())
        return std::string();
    if (dotDot || name.front() == '/')
        return std::string(kept.back());
    std::string out;
    for (std::string_view part : kept)
        out = joinPath(out, std::string(part));
    return out;
}

bool SourceScanner::scan(const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        if (name.empty())
            continue;
        if (!options_.literal && hasWildcard(name)) {
            size_t slash = name.rfind('/');
            std::string folder = slash == std::string::npos ? std::string(".") : name.substr(0, slash + 1);
            std::string pattern = slash == std::string::npos ? name : name.substr(slash + 1);
            std::string archiveFolder = slash == std::string::npos ? std::string() : archivePathFor(folder);
            if (!matchWildcard(folder, archiveFolder, pattern))
                return false;
            continue;
        }
        std::string stored = archivePathFor(name);
        if (stored.empty()) {
            // "." or "/": the folder's contents, each stored under its own name.
            std::vector<std::string> entries;
            int err = 0;
            if (!listFolder(name, entries, err)) {
                warnings_.push_back(name + " : " + std::strerror(err));
                continue;
            }
            for (const std::string& entry : entries)
                if (!add(joinPath(name, entry), entry))
                    return false;
            continue;
        }
        if (!add(name, stored))
            return false;
    }
    return true;
}

bool SourceScanner::matchWildcard(const std::string& folder, const std::string& archiveFolder,
                                  const std::string& pattern)
{
    std::vector<std::string> entries;
    int err = 0;
    if (!listFolder(folder, entries, err)) {
        warnings_.push_back(folder + " : " + std::strerror(err));
        return true;
    }
    for (const std::string& entry : entries) {
        const std::string disk = joinPath(folder == "." ? std::string() : folder, entry);
        const std::string stored = joinPath(archiveFolder, entry);
        if (::fnmatch(pattern.c_str(), entry.c_str(), FNM_PERIOD) == 0) {
            if (!add(disk, stored))
                return false;
            continue;
        }
        if (options_.recurse) {
            struct stat st;
            if (::lstat(disk.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && !matchWildcard(disk, stored, pattern))
                return false;
        }
    }
    return true;
}

bool SourceScanner::add(const std::string& diskPath, const std::string& archivePath)
{
    struct stat st;
    if (::lstat(diskPath.c_str(), &st) != 0) {
        warnings_.push_back(diskPath + " : " + std::strerror(errno));
        return true;
    }
    SourceItem item;
    item.diskPath = diskPath;
    item.archivePath = archivePath;
    item.mode = st.st_mode;
    item.mtime = st.st_mtim;
    item.atime = st.st_atim;
    item.ctime = st.st_ctim;
    if (S_ISLNK(st.st_mode)) {
        std::string target(PATH_MAX, '\0');
        ssize_t n = ::readlink(diskPath.c_str(), target.data(), target.size());
        if (n < 0) {
            warnings_.push_back(diskPath + " : " + std::strerror(errno));
            return true;
        }
        target.resize(static_cast<size_t>(n));
        item.size = target.size();
        item.linkTarget = std::move(target);
    } else if (S_ISREG(st.st_mode)) {
        item.size = static_cast<uint64_t>(st.st_size);
    } else if (!S_ISDIR(st.st_mode)) {
        // Devices, pipes and sockets have no content to store.
        warnings_.push_back(diskPath + " : not a regular file");
        return true;
    }
    bytes_ += item.size;
    const bool isDir = S_ISDIR(st.st_mode);
    items_.push_back(std::move(item));
    if (progress_ && !progress_(bytes_))
        return false;
    return !isDir || walk(diskPath, archivePath);
}

bool SourceScanner::walk(const std::string& diskPath, const std::string& archivePath)
{
    std::vector<std::string> entries;
    int err = 0;
    if (!listFolder(diskPath, entries, err)) {
        warnings_.push_back(diskPath + " : " + std::strerror(err));
        return true;
    }
    for (const std::string& entry : entries)
        if (!add(joinPath(diskPath, entry), joinPath(archivePath, entry)))
            return false;
    return true;
}

}  // namespace brambole::engine

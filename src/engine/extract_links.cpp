// The links of an extraction: kept aside while the files are written, placed at the end when
// their target resolves inside the destination, and checked again once all are placed.

#include "engine/extract_writer.h"
#include "engine/extract_writer_helpers.h"

#include "engine/entry_times.h"
#include "engine/path_parts.h"
#include "posix/no_replace_rename.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>

namespace brambole::engine {
namespace {

// Links expanded while checking one link target, and nesting of targets inside targets.
constexpr int kLinkBudget = 40;

// The folder's absolute path without a slash at its end ("" for the root).
std::string absoluteFolder(const std::string& folder)
{
    std::string base = std::filesystem::absolute(folder).lexically_normal().string();
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

}  // namespace

bool ExtractWriter::lookup(const std::vector<std::string>& comps, struct stat& st)
{
    if (comps.empty())
        return ::fstat(root_.get(), &st) == 0;
    std::string saved = lastError_;
    int parent = openDir(comps, comps.size() - 1, false);
    lastError_ = std::move(saved);
    if (parent < 0)
        return false;
    return ::fstatat(parent, comps.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Walks a link target the way the kernel would, starting in the folder `cur` (components below
// the destination), and follows links that exist inside the destination. A target is refused when
// it is absolute, climbs above the destination, climbs out of a folder that does not exist (a link
// made later could turn that folder into a link), or needs too many links.
bool ExtractWriter::resolvesInside(std::vector<std::string>& cur, std::string_view target, int& budget,
                                   int depth, std::vector<std::string>* followed)
{
    if (target.empty() || target.front() == '/' || depth > kLinkBudget)
        return false;
    for (std::string_view comp : splitPathParts(target)) {
        if (comp.empty() || comp == ".")
            continue;
        if (comp == "..") {
            struct stat st;
            if (cur.empty() || !lookup(cur, st) || !S_ISDIR(st.st_mode))
                return false;
            cur.pop_back();
            continue;
        }
        cur.emplace_back(comp);
        struct stat st;
        if (!lookup(cur, st) || !S_ISLNK(st.st_mode))
            continue;
        if (--budget < 0)
            return false;
        if (followed)
            followed->push_back(joinComps(cur, cur.size()));
        std::string inner(PATH_MAX, '\0');
        int parent = openDir(cur, cur.size() - 1, false);
        ssize_t n = parent < 0 ? -1 : ::readlinkat(parent, cur.back().c_str(), inner.data(), inner.size());
        if (n <= 0 || static_cast<size_t>(n) >= inner.size())
            return false;
        inner.resize(static_cast<size_t>(n));
        cur.pop_back();
        if (!resolvesInside(cur, inner, budget, depth + 1, followed))
            return false;
    }
    return true;
}

std::optional<LinkError> ExtractWriter::refusedTarget(const std::vector<std::string>& comps, std::string_view target,
                                                     std::vector<std::string>* followed)
{
    const std::string path = shownPath(comps);
    std::vector<std::string> resolved(comps.begin(), comps.end() - 1);
    int budget = kLinkBudget;
    // An item written by its absolute path is below no folder of the output folder's.
    if (outputWriter_ || !resolvesInside(resolved, target, budget, 0, followed))
        return linkLeadsOut(path, target);
    // The destination itself, the link's own folder or one on the way to it: the link holds itself
    // (self -> ., d/up -> ..), an endless path, which the reference command refuses too.
    if (resolved.size() < comps.size() && std::equal(resolved.begin(), resolved.end(), comps.begin()))
        return LinkError{"Link points to a folder that holds it: " + path,
                         "Dangerous link path was ignored : " + path + " : " + std::string(target), path};
    return std::nullopt;
}

std::string ExtractWriter::shownPath(const std::vector<std::string>& comps) const
{
    return (outputWriter_ ? "/" : "") + joinComps(comps, comps.size());
}

LinkError ExtractWriter::linkLeadsOut(const std::string& path, std::string_view target)
{
    return {"Link points outside the destination: " + path,
            "Dangerous link path was ignored : " + path + " : " + std::string(target), path};
}

LinkError ExtractWriter::hardLinkNotMade(std::string reason, const std::string& path, const std::string& target,
                                         int err) const
{
    // The console names the link by the output folder as given and its path there.
    std::string shown = path;
    if (!outputWriter_)
        shown.insert(0, destination_.empty() || destination_.back() == '/' ? destination_ : destination_ + '/');
    return {std::move(reason), "Cannot create hard link : errno=" + std::to_string(err) + " : " + errnoText(err) +
                                   " : " + shown + " : " + target,
            {}};
}

bool ExtractWriter::makeLink(DeferredLink& link, LinkError& error, bool place)
{
    const std::string path = shownPath(link.comps);
    const std::string& name = link.comps.back();
    OverwriteEntry incoming;
    incoming.path = path;
    incoming.hasSize = link.hasSize;
    incoming.size = link.size;
    incoming.hasMTime = link.hasMTime && !link.mtimeOfArchive;
    incoming.mtime = link.mtime;
    int parent = openDir(link.comps, link.comps.size() - 1, place);
    if (parent < 0) {
        error = {lastError_, {}, {}};
        // A link not to be placed: the item that took its name told why its folder is missing.
        return !place;
    }
    if (link.hard) {
        std::vector<std::string> target = safeComponents(link.target);
        if (target.empty() || target == link.comps) {
            error = {"Unusable hard link target: " + path, {}, {}};
            return false;
        }
        // The target is an item below the output folder, also for an item written by its absolute
        // path: an archive names no file of the system by a hard link.
        ExtractWriter& targets = outputWriter_ ? *outputWriter_ : *this;
        const std::string targetPath = joinComps(target, target.size());
        const std::string shownTarget = absoluteFolder(targets.destination_) + '/' + targetPath;
        const LinkError missing = hardLinkNotMade("Hard link target is missing: " + path, path, shownTarget, ENOENT);
        if (link.pinError != 0) {
            error = hardLinkNotMade("Can not create hard link " + path + ": " + errnoText(link.pinError), path,
                                    shownTarget, link.pinError);
            return false;
        }
        if (!link.pinned.empty()) {
            // The file its target's name held when the link was met, under a hidden name beside it.
            struct stat st;
            if (::fstatat(parent, link.pinned.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                FileId{st.st_dev, st.st_ino} != link.pinnedId) {
                error = missing;
                return false;
            }
            if (!place)
                return true;
            const std::string pinned = link.pinned;
            const bool made = placeHardLink(link, parent, incoming, shownTarget, error, [&](const std::string& at) {
                return posix::renameNoReplaceAt(parent, pinned.c_str(), parent, at.c_str());
            });
            if (link.placedAt)
                link.pinned.clear();
            return made;
        }
        if (link.secondNameOf) {
            // A second name of a link that waited for the end when this one was met: made only where
            // that link is, its target text judged from here too.
            DeferredLink& first = links_[*link.secondNameOf];
            if (!place) {
                LinkError refused;
                if (first.dropped || !makeLink(first, refused, false)) {
                    error = missing;
                    return false;
                }
                if (!linksMayLeadOut_)
                    if (std::optional<LinkError> from = refusedTarget(link.comps, first.target)) {
                        error = std::move(*from);
                        return false;
                    }
                return true;
            }
            if (!first.placedAt) {
                error = missing;
                return false;
            }
            target = *first.placedAt;
        } else {
            // The item this extraction wrote under its target's name when the link was met; for a
            // target not written then, the one written under another name since (RenameNew), never
            // the user's file that kept the name.
            std::optional<std::string> written = link.targetName;
            if (!written)
                if (auto it = targets.writtenNames_.find(targetPath); it != targets.writtenNames_.end())
                    written = it->second;
            if (written) {
                if (written->empty()) {
                    error = missing;
                    return false;
                }
                target.back() = *written;
            }
        }
        const int targetFolder = targets.openDir(target, target.size() - 1, false);
        // A copy of its own: opening the link's folder next may trim the cache.
        UniqueFd targetParent(targetFolder < 0 ? -1 : ::fcntl(targetFolder, F_DUPFD_CLOEXEC, 0));
        if (!targetParent) {
            error = hardLinkNotMade("Hard link target is missing: " + path, path, shownTarget, ENOENT);
            return false;
        }
        // A second name of a symbolic link reads its relative target from another folder: it is
        // checked again from there.
        struct stat st;
        if (::fstatat(targetParent.get(), target.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(st.st_mode)) {
            std::string text(kMaxLinkData, '\0');
            const ssize_t n = ::readlinkat(targetParent.get(), target.back().c_str(), text.data(), text.size());
            const std::string_view shownText(text.data(), static_cast<size_t>(std::max<ssize_t>(n, 0)));
            if (n <= 0 || static_cast<size_t>(n) >= text.size()) {
                error = linkLeadsOut(path, shownText);
                return false;
            }
            if (!linksMayLeadOut_) {
                if (std::optional<LinkError> refused = refusedTarget(link.comps, shownText)) {
                    error = std::move(*refused);
                    return false;
                }
            }
        }
        if (!place)
            return true;
        parent = openDir(link.comps, link.comps.size() - 1, true);
        if (parent < 0) {
            error = {lastError_, {}, {}};
            return false;
        }
        return placeHardLink(link, parent, incoming, shownTarget, error, [&](const std::string& at) {
            return ::linkat(targetParent.get(), target.back().c_str(), parent, at.c_str(), 0);
        });
    }

    // Links allowed to lead out: an absolute target is taken from the output folder, as the front
    // end takes it ("/etc/x" becomes the output folder's etc/x); "../" targets stay as they are.
    std::string target = link.target;
    if (linksMayLeadOut_ && !target.empty() && target.front() == '/') {
        target = absoluteFolder(outputWriter_ ? outputWriter_->destination_ : destination_) + target;
    }
    if (target.size() >= kMaxLinkData) {
        error = {"Link target too long: " + path, {}, {}};
        return false;
    }
    // The system would read the target only up to a zero byte, not as it was checked.
    if (target.find('\0') != std::string::npos) {
        error = {"Unusable link target: " + path, {}, {}};
        return false;
    }
    if (!linksMayLeadOut_) {
        if (std::optional<LinkError> refused = refusedTarget(link.comps, target)) {
            error = std::move(*refused);
            return false;
        }
    }
    if (!place)
        return true;
    parent = openDir(link.comps, link.comps.size() - 1, true);
    if (parent < 0) {
        error = {lastError_, {}, {}};
        return false;
    }
    std::string placedName = name;
    std::string refusal;
    const Placed placed = placeLink(parent, placedName, path, incoming, refusal, [&](const std::string& at) {
        return ::symlinkat(target.c_str(), parent, at.c_str());
    });
    if (placed == Placed::Made) {
        if (link.hasMTime || link.hasATime) {
            std::vector<std::string> at = link.comps;
            at.back() = placedName;
            linkTimes_.push_back({std::move(at), storedTimes(link.hasATime, link.atime, link.hasMTime, link.mtime)});
        }
        notePlacedLink(link, placedName);
    }
    if (placed == Placed::Failed)
        error = {refusal.empty() ? "Can not create link " + path + ": " + errnoText(errno) : refusal, {}, {}};
    return placed != Placed::Failed;
}

bool ExtractWriter::placeHardLink(DeferredLink& link, int parent, const OverwriteEntry& incoming,
                                  const std::string& shownTarget, LinkError& error,
                                  const std::function<int(const std::string&)>& make)
{
    std::string placedName = link.comps.back();
    std::string refusal;
    const Placed placed = placeLink(parent, placedName, incoming.path, incoming, refusal, make);
    if (placed == Placed::Made)
        notePlacedLink(link, placedName);
    if (placed == Placed::Failed)
        error = refusal.empty() ? hardLinkNotMade("Can not create hard link " + incoming.path + ": " + errnoText(errno),
                                                  incoming.path, shownTarget, errno)
                                : LinkError{refusal, {}, {}};
    return placed != Placed::Failed;
}

ExtractWriter::Placed ExtractWriter::placeLink(int parent, std::string& name, const std::string& path,
                                               const OverwriteEntry& incoming, std::string& error,
                                               const std::function<int(const std::string&)>& make)
{
    // An item already there is handled as for files: left alone, refused, renamed, or removed and
    // made anew.
    std::string aside;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (make(name) == 0)
            return Placed::Made;
        if (errno != EEXIST || attempt > 0)
            break;
        const std::optional<ExistingFiles> mode = modeForExisting(parent, name, path, incoming);
        if (!mode)
            return Placed::Skipped;
        if (mode == ExistingFiles::Skip)
            return Placed::Skipped;
        if (mode == ExistingFiles::Refuse) {
            error = "File already exists: " + path;
            return Placed::Failed;
        }
        if (mode == ExistingFiles::Replace) {
            if (!replaceable(parent, name))
                break;
            const std::string temporary = makeUnderTemporaryName(make);
            if (temporary.empty() || !renameOver(parent, temporary, name))
                break;
            return Placed::Made;
        }
        std::string target = renameForExisting(parent, name, path, &aside);
        if (target.empty()) {
            error = lastError_;
            return Placed::Failed;
        }
        name = std::move(target);
    }
    if (!aside.empty()) {
        const int err = errno;
        putBack(parent, aside, name, false);
        errno = err;
    }
    return Placed::Failed;
}

void ExtractWriter::noteWrittenName(const std::string& itemKey, const std::string& ownName,
                                    const std::string& writtenName)
{
    if (writtenName == ownName)
        writtenNames_.erase(itemKey);
    else
        writtenNames_[itemKey] = writtenName;
}

void ExtractWriter::applyLinkTimes()
{
    for (const LinkTimes& link : linkTimes_) {
        const int parent = openDir(link.comps, link.comps.size() - 1, false);
        if (parent >= 0)
            ::utimensat(parent, link.comps.back().c_str(), link.times.data(), AT_SYMLINK_NOFOLLOW);
    }
    linkTimes_.clear();
}

void ExtractWriter::notePlacedLink(DeferredLink& link, const std::string& placedName)
{
    std::vector<std::string> at = link.comps;
    at.back() = placedName;
    placedLinks_.push_back(at);
    link.placedAt = std::move(at);
    // Kept under the item's own path, for hard links to it found at the end.
    const std::string itemKey = link.key.empty() ? joinComps(link.comps, link.comps.size()) : link.key;
    noteWrittenName(itemKey, itemKey.substr(itemKey.rfind('/') + 1), placedName);
}

// The result is that of checking every link in the order they were made, removals taking effect
// at once, and repeating that until a pass removes nothing. A check depends only on the links its
// walk followed, so a link is checked again only when one of those was removed since, in the pass
// where a full repetition would have checked it: later in this pass when it comes after the
// removed link, in the next one otherwise. Every walk thus runs once, plus once per removal of a
// link it passed through.
std::vector<LinkError> ExtractWriter::removeLinksLeadingOut()
{
    std::vector<LinkError> removed;
    // Placed link path -> the links whose last walk followed it and kept them.
    std::unordered_map<std::string, std::vector<size_t>> dependents;
    std::set<size_t> pass;
    std::set<size_t> nextPass;
    for (size_t i = 0; i < placedLinks_.size(); ++i)
        pass.insert(pass.end(), i);
    std::vector<bool> gone(placedLinks_.size(), false);
    std::vector<std::string> followed;
    while (!pass.empty()) {
        while (!pass.empty()) {
            const size_t index = *pass.begin();
            pass.erase(pass.begin());
            if (gone[index])
                continue;
            const std::vector<std::string>& comps = placedLinks_[index];
            std::string target(kMaxLinkData, '\0');
            int parent = openDir(comps, comps.size() - 1, false);
            const ssize_t n =
                parent < 0 ? -1 : ::readlinkat(parent, comps.back().c_str(), target.data(), target.size());
            if (n < 0) {
                // A second name of a file, or gone: nothing that can lead anywhere.
                gone[index] = true;
                continue;
            }
            target.resize(static_cast<size_t>(n));
            followed.clear();
            std::optional<LinkError> refused = n > 0 && static_cast<size_t>(n) < kMaxLinkData
                                                   ? refusedTarget(comps, target, &followed)
                                                   : linkLeadsOut(shownPath(comps), target);
            if (!refused) {
                for (const std::string& path : followed)
                    dependents[path].push_back(index);
                continue;
            }
            // The walk may have trimmed the folder cache: the folder is opened again.
            parent = openDir(comps, comps.size() - 1, false);
            if (parent >= 0)
                ::unlinkat(parent, comps.back().c_str(), 0);
            const std::string path = joinComps(comps, comps.size());
            removed.push_back(std::move(*refused));
            gone[index] = true;
            if (auto it = dependents.find(path); it != dependents.end()) {
                for (size_t dependent : it->second)
                    if (!gone[dependent])
                        (dependent > index ? pass : nextPass).insert(dependent);
                dependents.erase(it);
            }
        }
        std::swap(pass, nextPass);
    }
    placedLinks_.clear();
    return removed;
}

}  // namespace brambole::engine

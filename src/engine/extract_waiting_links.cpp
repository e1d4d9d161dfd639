// The links of an extraction between the moment they are met and the end: what their names meet on the
// way, what a hard link holds from the moment it is met, and which of the links of one name is made.

#include "engine/extract_writer.h"
#include "engine/extract_writer_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace brambole::engine {

ExtractWriter::DeferredLink ExtractWriter::deferredLink(const ExtractItem& item, std::vector<std::string> comps)
{
    DeferredLink link;
    link.comps = std::move(comps);
    link.hasSize = item.hasSize;
    link.size = item.size;
    link.hasMTime = item.hasMTime;
    link.mtime = item.mtime;
    link.mtimeOfArchive = item.mtimeOfArchive;
    link.hasATime = item.hasATime;
    link.atime = item.atime;
    return link;
}

void ExtractWriter::deferLink(DeferredLink link)
{
    // Refuse: a later item of its name is written, and the link meets it as an existing entry.
    if (overwrite_ != ExistingFiles::Refuse) {
        std::vector<size_t>& waiting = waitingLinks_[joinComps(link.comps, link.comps.size())];
        // A link comes here under the name of links waiting there only when it may take their place
        // (meetWaitingLinks): they stay until it stands, so that one refused at the end leaves the
        // earlier one there.
        if (!waiting.empty()) {
            link.fallback = waiting.back();
            links_[waiting.back()].superseded = true;
        }
        waiting.push_back(links_.size());
    }
    links_.push_back(std::move(link));
}

void ExtractWriter::pinHardLinkTarget(DeferredLink& link)
{
    // The targets are items below the output folder, also for a link written by its absolute path.
    ExtractWriter& targets = outputWriter_ ? *outputWriter_ : *this;
    std::vector<std::string> target = safeComponents(link.target);
    if (target.empty() || target == link.comps)
        return;  // told at the end
    std::string key = joinComps(target, target.size());
    if (auto it = targets.writtenNames_.find(key); it != targets.writtenNames_.end()) {
        link.targetName = it->second;
        if (it->second.empty())
            return;
        target.back() = it->second;
        key = joinComps(target, target.size());
    }
    std::optional<FileId> pinnedBefore;
    if (&targets == this) {
        if (auto it = waitingLinks_.find(key); it != waitingLinks_.end() && !it->second.empty()) {
            const DeferredLink& waiting = links_[it->second.back()];
            if (!waiting.hard) {
                link.secondNameOf = it->second.back();
                return;
            }
            // A hard link names what that one names.
            if (waiting.secondNameOf || waiting.pinned.empty()) {
                link.secondNameOf = waiting.secondNameOf;
                link.target = waiting.target;
                link.targetName = waiting.targetName;
                link.pinError = waiting.pinError;
                return;
            }
            target = waiting.comps;
            target.back() = waiting.pinned;
            pinnedBefore = waiting.pinnedId;
        }
    }
    const std::string saved = lastError_;
    const int folder = targets.openDir(target, target.size() - 1, false);
    lastError_ = saved;
    struct stat st;
    // Anything else there is not this run's: the user's file, which the link never names while this
    // run may still write the item (the target named by a later item, found at the end).
    if (folder < 0 || ::fstatat(folder, target.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode) || !targets.madeHere(st) ||
        (pinnedBefore && FileId{st.st_dev, st.st_ino} != *pinnedBefore))
        return;
    // A copy of its own: opening the link's folder next may trim the cache.
    const UniqueFd from(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    const int parent = from ? openDir(link.comps, link.comps.size() - 1, true) : -1;
    if (parent >= 0)
        link.pinned = makeUnderTemporaryName([&](const std::string& name) {
            return ::linkat(from.get(), target.back().c_str(), parent, name.c_str(), 0);
        });
    lastError_ = saved;
    if (link.pinned.empty())
        link.pinError = errno != 0 ? errno : EIO;
    else
        link.pinnedId = FileId{st.st_dev, st.st_ino};
}

void ExtractWriter::unpin(DeferredLink& link)
{
    if (link.pinned.empty())
        return;
    const std::string saved = lastError_;
    const int parent = openDir(link.comps, link.comps.size() - 1, false);
    lastError_ = saved;
    struct stat st;
    if (parent >= 0 && ::fstatat(parent, link.pinned.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        FileId{st.st_dev, st.st_ino} == link.pinnedId)
        ::unlinkat(parent, link.pinned.c_str(), 0);
    link.pinned.clear();
}

std::string ExtractWriter::freeNameBeside(int parent, const std::vector<std::string>& comps)
{
    const std::string parentKey = joinComps(comps, comps.size() - 1);
    return autoRenamedName(comps.back(), [&](const std::string& candidate) {
        struct stat st;
        if (::fstatat(parent, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
            return true;
        return waitingLinks_.count(parentKey.empty() ? candidate : parentKey + '/' + candidate) > 0;
    });
}

ExtractWriter::Begin ExtractWriter::meetWaitingLinks(int parent, std::vector<std::string>& comps,
                                                     const OverwriteEntry& incoming)
{
    if (waitingLinks_.empty())
        return Begin::Ok;
    const std::string key = joinComps(comps, comps.size());
    auto it = waitingLinks_.find(key);
    if (it == waitingLinks_.end())
        return Begin::Ok;
    std::optional<ExistingFiles> mode = itemAnswer_ ? itemAnswer_ : overwrite_;
    if (mode == ExistingFiles::Ask) {
        // Asked about what stands there: the user's entry, or one this run wrote before the link; only
        // where nothing stands, about the link as it will stand, the latest of its name.
        std::optional<OverwriteEntry> existing = entryOnDisk(parent, comps.back(), key);
        if (!existing) {
            const DeferredLink& link = links_[it->second.back()];
            existing.emplace();
            existing->path = shownExistingPath(key);
            existing->hasSize = link.hasSize;
            existing->size = link.size;
            existing->hasMTime = link.hasMTime && !link.mtimeOfArchive;
            existing->mtime = link.mtime;
        }
        mode = answerFor(*existing, incoming);
        if (!mode)
            return Begin::Stopped;
    }
    switch (*mode) {
    case ExistingFiles::Replace:
    case ExistingFiles::Ask:
        // The links stay until the item stands (a file) or is made in their place (a link).
        return Begin::Ok;
    case ExistingFiles::Skip:
        return Begin::Skipped;
    case ExistingFiles::RenameNew: {
        std::string freeName = freeNameBeside(parent, comps);
        if (freeName.empty()) {
            fail("Can not find a free name for " + incoming.path);
            return Begin::Failed;
        }
        comps.back() = std::move(freeName);
        return Begin::Ok;
    }
    case ExistingFiles::RenameExisting:
        fail("Can not rename the existing " + incoming.path + ": it was extracted from this archive");
        return Begin::Failed;
    case ExistingFiles::Refuse:
        break;
    }
    fail("File already exists: " + incoming.path);
    return Begin::Failed;
}

bool ExtractWriter::meetsWaitingLinkOnTheWay(const std::vector<std::string>& comps, size_t count)
{
    if (waitingLinks_.empty())
        return false;
    std::string key;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            key += '/';
        key += comps[i];
        const auto all = waitingLinks_.find(key);
        if (all == waitingLinks_.end())
            continue;
        const std::vector<size_t>& waiting = all->second;
        // Whatever stands there already (the user's, or this run's from before the link) is what the
        // link meets at the end, under the overwrite mode, as it always was. RenameExisting moves it
        // aside for the link, which then stands there as where nothing stood: an item through it
        // would be moved aside too, as the user's.
        struct stat st;
        if (overwrite_ != ExistingFiles::RenameExisting &&
            lookup(std::vector<std::string>(comps.begin(), comps.begin() + static_cast<std::ptrdiff_t>(i) + 1), st))
            continue;
        // A link that is refused leaves its place empty: the item goes there as it would have.
        const std::string saved = lastError_;
        const bool linkStands = std::any_of(waiting.begin(), waiting.end(), [&](size_t index) {
            LinkError refusal;
            return makeLink(links_[index], refusal, false);
        });
        lastError_ = saved;
        if (!linkStands)
            continue;
        if (i + 1 == comps.size())
            fail("Can not create folder " + key + ": " + errnoText(EEXIST));
        else
            fail("Refusing to write through a link or a file: " + key + " : " + joinComps(comps, comps.size()));
        return true;
    }
    return false;
}

void ExtractWriter::dropWaitingLinks(const std::vector<std::string>& comps)
{
    if (waitingLinks_.empty())
        return;
    if (auto it = waitingLinks_.find(joinComps(comps, comps.size())); it != waitingLinks_.end()) {
        const std::vector<size_t> dropped = std::move(it->second);
        waitingLinks_.erase(it);
        for (size_t index : dropped) {
            links_[index].dropped = true;
            unpin(links_[index]);
        }
    }
}

void ExtractWriter::settleLinkChain(size_t index, bool stoppedBefore)
{
    bool settled = false;
    for (size_t at = index; at != SIZE_MAX; at = links_[at].fallback) {
        // A question about one of them quit.
        if (stopped_ && !stoppedBefore)
            return;
        DeferredLink& link = links_[at];
        if (stoppedBefore)
            startItem(std::nullopt);
        else
            startItem(link.index, link.answer);
        LinkError error;
        // Made, or skipped by the mode or the answer, which leaves what stands there.
        if (settled ? !makeLink(link, error, false) : !makeLink(link, error, true))
            finishErrors_.push_back(std::move(error));
        else
            settled = true;
    }
}

}  // namespace brambole::engine

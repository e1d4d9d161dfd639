// Anti-items: what a 7z update records for each entry it found deleted ("u" with a "w2" or "x2"
// action), so that extracting the update after its base takes the entry away again. They carry no
// data; extracting one removes its namesake, never writes.

#include "engine/extract_writer.h"
#include "engine/extract_writer_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace brambole::engine {

ExtractWriter::Begin ExtractWriter::remove(const ExtractItem& item)
{
    if (current_.active)
        abort();
    lastError_.clear();
    startItem(item.index);
    const std::vector<std::string> comps = safeComponents(item.path);
    if (comps.empty())
        return Begin::Ok;  // the destination itself stays
    // A link of its name met earlier is deleted with it under Replace and Ask (no question: it is no
    // entry of the user's); the other modes leave it to be made.
    if (overwrite_ == ExistingFiles::Replace || overwrite_ == ExistingFiles::Ask)
        dropWaitingLinks(comps);
    // Only folders that are there already, reached without passing a link: the reference command
    // deletes through a link to a folder elsewhere, which would let an archive delete files outside
    // the destination.
    const int parent = openDir(comps, comps.size() - 1, false);
    if (parent < 0) {
        // Nothing of the path there, or a file or a link on the way: nothing to take away. A folder that
        // cannot be opened may hold a file of the name, and says so (a folder goes quietly or not at all).
        if (!item.isDir && errno != ENOENT && errno != ENOTDIR && errno != ELOOP)
            return Begin::Failed;
        lastError_.clear();
        return Begin::Ok;
    }
    const std::string& name = comps.back();
    const std::string path = joinComps(comps, comps.size());
    struct stat st;
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT || item.isDir)
            return Begin::Ok;
        fail("Can not delete output file " + item.path + ": " + errnoText(errno));
        return Begin::Failed;
    }
    if (item.isDir) {
        // A folder goes only when empty, whatever the overwrite mode, as with the reference command;
        // one still holding anything (the user's own files, say) stays without a word.
        if (S_ISDIR(st.st_mode) && ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0)
            forgetDir(path);
        return Begin::Ok;
    }
    const std::optional<ExistingFiles> mode = modeForExisting(parent, name, path, incomingEntry(item));
    if (!mode)
        return Begin::Stopped;
    switch (*mode) {
    case ExistingFiles::Skip:
    case ExistingFiles::RenameNew:  // the item would have taken a free name: nothing to take away
        return Begin::Ok;
    case ExistingFiles::Refuse:
        fail("File already exists: " + item.path);
        return Begin::Failed;
    case ExistingFiles::RenameExisting: {
        std::string aside;
        if (renameForExisting(parent, name, item.path, &aside).empty())
            return Begin::Failed;
        forgetDir(path);
        return Begin::Ok;
    }
    case ExistingFiles::Ask:
    case ExistingFiles::Replace:
        break;
    }
    if (S_ISDIR(st.st_mode)) {
        if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0) {
            fail("Can not delete output folder " + item.path + ": " + errnoText(errno));
            return Begin::Failed;
        }
        forgetDir(path);
    } else if (::unlinkat(parent, name.c_str(), 0) != 0 && errno != ENOENT) {
        fail("Can not delete output file " + item.path + ": " + errnoText(errno));
        return Begin::Failed;
    }
    return Begin::Ok;
}

void ExtractWriter::forgetDir(const std::string& key)
{
    for (auto it = dirCache_.begin(); it != dirCache_.end();) {
        const std::string& cached = it->first;
        const bool below = cached.size() >= key.size() && cached.compare(0, key.size(), key) == 0 &&
                           (cached.size() == key.size() || cached[key.size()] == '/');
        if (!below) {
            ++it;
            continue;
        }
        ::close(it->second);
        dirCacheBytes_ -= cached.size();
        it = dirCache_.erase(it);
    }
}

}  // namespace brambole::engine

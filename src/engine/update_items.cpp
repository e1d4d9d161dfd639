#include "engine/update_stages.h"

#include "engine/console.h"
#include "engine/engine_error.h"
#include "engine/extract_writer.h"
#include "engine/name_case.h"
#include "engine/name_pattern.h"
#include "engine/standard_streams.h"
#include "engine/text_convert.h"

#include <sys/stat.h>

#include <map>

namespace brambole::engine::update_stages {

namespace {

// A path by its plain components, as an item is found by it ("./a.txt", as tar often stores it, is
// "a.txt").
std::string plainPath(std::string_view path)
{
    std::string plain;
    for (const std::string& part : ExtractWriter::safeComponents(path))
        plain += (plain.empty() ? "" : "/") + part;
    return plain;
}

}  // namespace

// Pairs of old and new names for "rn".
std::vector<std::pair<std::string, std::string>> renamePairs(const std::vector<NameItem>& names)
{
    if (names.size() % 2 != 0)
        throw CommandLineError{"Incorrect item in rename: names must come in pairs"};
    std::vector<std::pair<std::string, std::string>> pairs;
    for (size_t i = 0; i + 1 < names.size(); i += 2) {
        // An old name is one item's path: a wildcard there would rename nothing and end well.
        if (!names[i].literal && hasWildcard(names[i].name))
            throw CommandLineError{"Unsupported rename command:\n" + names[i].name + "\n" + names[i + 1].name};
        pairs.emplace_back(plainPath(names[i].name), plainPath(names[i + 1].name));
    }
    return pairs;
}

// An item is found by its plain path.
std::string renamed(const std::string& path, const std::vector<std::pair<std::string, std::string>>& pairs,
                    bool caseSensitive)
{
    const std::string plain = plainPath(path);
    for (const auto& [from, to] : pairs)
        if (const auto rest = pathBelow(plain, from, caseSensitive))
            return to + std::string(*rest);
    return path;
}

// The state of a source and the archive's item of the same path, by their modification times at the
// precision the format stores (tar whole seconds, zip two seconds unless it holds finer times, the
// others 100 ns), and by their sizes when the times are the same.
UpdateState compareWithArchive(const SourceItem& source, const ItemProperties& old, const std::string& formatName)
{
    if (!old.hasMTime)
        return kStateArchiveOlder;
    timespec disk = source.mtime;
    timespec stored = old.mtime;
    const auto truncate = [&](timespec& t) {
        if (equalsIgnoreAsciiCase(formatName, "tar")) {
            t.tv_nsec = 0;
        } else if (equalsIgnoreAsciiCase(formatName, "zip") && old.mtime.tv_nsec == 0) {
            t.tv_sec &= ~static_cast<time_t>(1);
            t.tv_nsec = 0;
        } else {
            t.tv_nsec -= t.tv_nsec % 100;
        }
    };
    truncate(disk);
    truncate(stored);
    if (stored.tv_sec != disk.tv_sec || stored.tv_nsec != disk.tv_nsec) {
        const bool archiveNewer = stored.tv_sec != disk.tv_sec ? stored.tv_sec > disk.tv_sec
                                                               : stored.tv_nsec > disk.tv_nsec;
        return archiveNewer ? kStateArchiveNewer : kStateArchiveOlder;
    }
    return old.hasSize && old.size == source.size ? kStateSame : kStateUnknownNewer;
}

// -snh: a file with more than one name whose earlier name is in the archive already is stored as a
// link to that name, where the format stores hard links.
void linkHardLinks(std::vector<UpdateItem>& items)
{
    std::map<std::pair<dev_t, ino_t>, std::string> first;
    for (UpdateItem& item : items) {
        const SourceItem* source = item.source;
        if (!source || source->standardInput || !S_ISREG(source->mode) || source->links < 2)
            continue;
        auto [it, inserted] = first.emplace(std::make_pair(source->device, source->inode), source->archivePath);
        if (!inserted)
            item.hardLink = it->second;
    }
}

// What an archive is about to get, as the front end tells it before writing: the old items it
// drops (printed after a blank line of their own), those it keeps, and the new data.
void printPlan(const std::vector<UpdateItem>& items, const ItemCounts& dropped, UpdateSource* old)
{
    ItemCounts kept;
    ItemCounts added;
    for (const UpdateItem& item : items) {
        if (item.source) {
            added.add(item.source->isDir(), item.source->size);
        } else if (!item.anti && old) {
            const ItemProperties props = old->item(item.archiveIndex);
            kept.add(props.isDir, props.size);
        }
    }
    if (!dropped.empty())
        g_StdStream << "\nDelete data from archive: " << countsText(dropped) << "\n";
    if (!kept.empty())
        g_StdStream << "Keep old data in archive: " << countsText(kept) << "\n";
    g_StdStream << "Add new data to archive: " << countsText(added) << "\n\n";
}

}  // namespace brambole::engine::update_stages

#include "engine/archive_names.h"

#include "engine/engine_error.h"
#include "engine/name_pattern.h"
#include "engine/path_parts.h"
#include "engine/source_scanner.h"

#include <glob.h>
#include <sys/stat.h>

#include <algorithm>

namespace brambole::engine {

namespace {

// The archives that the archive name and -ai select, less those of -ax.
std::vector<std::string> selectedArchives(const CommandOptions& options)
{
    std::vector<NameItem> names;
    if (options.haveArchiveName)
        names.push_back(NameItem{options.archiveName, options.archiveNameLiteral, Recursion::NotRecursive});
    names.insert(names.end(), options.archiveIncludes.begin(), options.archiveIncludes.end());
    std::vector<std::string> paths;
    for (const NameItem& name : names) {
        if (!name.literal && hasWildcard(name.name))
            continue;
        // A recursive name ("-air!a.zip") is searched for in every folder below its own, so only that
        // folder has to be there; finding it nowhere leaves nothing to report missing.
        struct stat st;
        if (::lstat(namesRecurse(name, Recursion::NotRecursive) ? folderOf(name.name).c_str() : name.name.c_str(),
                    &st) != 0)
            paths.push_back(name.name);
    }
    SourceScanner scanner;
    scanner.scan(names, options.archiveExcludes, Recursion::NotRecursive);
    for (const SourceItem& item : scanner.items())
        if (!item.isDir())
            paths.push_back(item.diskPath);
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    if (paths.empty())
        throw CommandLineError{"Cannot find archive"};
    return paths;
}

}  // namespace

std::vector<std::string> expandArchiveNames(const CommandOptions& options)
{
    std::vector<std::string> paths;
    if (options.stdInMode)
        return {std::string()};
    if (!options.archiveIncludes.empty() || !options.archiveExcludes.empty())
        return selectedArchives(options);
    if (!options.haveArchiveName)
        throw CommandLineError{"Cannot find archive"};
    const std::string& name = options.archiveName;
    // A literal name is taken as it stands: it may hold "*", "[" or "?" as ordinary characters.
    if (options.archiveNameLiteral || !hasWildcard(name)) {
        paths.push_back(name);
        return paths;
    }
    glob_t matches{};
    if (glob(name.c_str(), GLOB_NOESCAPE, nullptr, &matches) == 0) {
        for (size_t i = 0; i < matches.gl_pathc; ++i)
            paths.emplace_back(matches.gl_pathv[i]);
    }
    globfree(&matches);
    if (paths.empty())
        paths.push_back(name);
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace brambole::engine

#include "engine/archive_names.h"

#include "engine/engine_error.h"
#include "engine/name_case.h"
#include "engine/name_pattern.h"
#include "engine/path_parts.h"
#include "engine/source_scanner.h"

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
        // A wildcard name whose folders are not there is missing as a whole, as a plain name is.
        if (!name.literal && hasWildcard(name.name)) {
            if (missingFixedFolder(splitDiskName(name, Recursion::NotRecursive), true))
                paths.push_back(name.name);
            continue;
        }
        // A recursive name ("-air!a.zip") is searched for in every folder below its own, so only that
        // folder has to be there; finding it nowhere leaves nothing to report missing.
        struct stat st;
        if (::stat(namesRecurse(name, Recursion::NotRecursive) ? folderOf(name.name).c_str() : name.name.c_str(),
                    &st) != 0)
            paths.push_back(name.name);
    }
    SourceScanner scanner;
    scanner.followLinks();
    scanner.scan(names, options.archiveExcludes, Recursion::NotRecursive, options.caseSensitive);
    for (const SourceItem& item : scanner.items())
        if (!item.isDir())
            paths.push_back(item.diskPath);
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    // In the order of names under the case rule: without regard to case, "Upper.zip" comes after "b.zip".
    std::stable_sort(paths.begin(), paths.end(), NameOrder{options.caseSensitive});
    if (paths.empty())
        throw CommandLineError{"Cannot find archive"};
    return paths;
}

}  // namespace

std::vector<std::string> expandArchiveNames(const CommandOptions& options)
{
    if (options.stdInMode)
        return {std::string()};
    if (!options.archiveIncludes.empty() || !options.archiveExcludes.empty())
        return selectedArchives(options);
    if (!options.haveArchiveName)
        throw CommandLineError{"Cannot find archive"};
    // A literal name is taken as it stands: it may hold "*", "[" or "?" as ordinary characters. A
    // wildcard is matched as every name of the command line is, not as the shell would: "*" takes a
    // leading ".", "[" is an ordinary character, the case follows -ssc, and a folder it matches brings
    // the archives inside it.
    if (options.archiveNameLiteral || !hasWildcard(options.archiveName))
        return {options.archiveName};
    return selectedArchives(options);
}

}  // namespace brambole::engine

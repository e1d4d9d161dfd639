#include "engine/archive_names.h"

#include "engine/name_filter.h"

#include <glob.h>

#include <algorithm>

namespace brambole::engine {

std::vector<std::string> expandArchiveNames(const CommandOptions& options)
{
    std::vector<std::string> paths;
    if (options.stdInMode)
        return {std::string()};
    if (!options.haveArchiveName)
        return paths;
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

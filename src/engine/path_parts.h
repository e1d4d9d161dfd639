#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brambole::engine {

// Calls `visit` with each part of a '/'-separated path, empty ones included ("a//b/" gives a, "", b, "").
template <typename Visit>
void forEachPathPart(std::string_view path, Visit&& visit)
{
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string_view::npos)
            slash = path.size();
        visit(path.substr(pos, slash - pos));
        pos = slash + 1;
    }
}

// The parts of a '/'-separated path, as forEachPathPart visits them.
inline std::vector<std::string_view> splitPathParts(std::string_view path)
{
    std::vector<std::string_view> parts;
    forEachPathPart(path, [&](std::string_view part) { parts.push_back(part); });
    return parts;
}

// The folder that holds the file at `path`: "." for a bare name, "/" for a name at the root.
inline std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace brambole::engine

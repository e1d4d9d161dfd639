#pragma once

#include <string_view>
#include <vector>

namespace brambole::engine {

// The parts of a '/'-separated path, empty ones included ("a//b/" gives a, "", b, "").
inline std::vector<std::string_view> splitPathParts(std::string_view path)
{
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string_view::npos)
            slash = path.size();
        parts.push_back(path.substr(pos, slash - pos));
        pos = slash + 1;
    }
    return parts;
}

}  // namespace brambole::engine

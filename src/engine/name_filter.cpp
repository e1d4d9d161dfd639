#include "engine/name_filter.h"

#include <fnmatch.h>

namespace brambole::engine {

namespace {

std::string trimSlashes(std::string name)
{
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    while (name.size() > 2 && name[0] == '.' && name[1] == '/')
        name.erase(0, 2);
    return name;
}

}  // namespace

bool hasWildcard(const std::string& name)
{
    return name.find_first_of("*?") != std::string::npos;
}

NameFilter::NameFilter(const std::vector<NameItem>& names, const std::vector<NameItem>& includes,
                       const std::vector<NameItem>& excludes, Recursion recursion)
    : m_recursive(recursion != Recursion::NotRecursive)
{
    auto add = [](std::vector<Pattern>& to, const NameItem& item) {
        to.push_back(Pattern{trimSlashes(item.name), !item.literal && hasWildcard(item.name)});
    };
    for (const auto& item : names)
        add(m_includes, item);
    for (const auto& item : includes)
        add(m_includes, item);
    for (const auto& item : excludes)
        add(m_excludes, item);
}

bool NameFilter::matchesAny(const std::vector<Pattern>& patterns, const std::string& path) const
{
    for (const Pattern& pattern : patterns) {
        if (!pattern.wildcard) {
            if (path == pattern.text ||
                (path.size() > pattern.text.size() && path.compare(0, pattern.text.size(), pattern.text) == 0 &&
                 path[pattern.text.size()] == '/'))
                return true;
            continue;
        }
        if (fnmatch(pattern.text.c_str(), path.c_str(), 0) == 0)
            return true;
        // A pattern without a folder part also matches the last component of every path, and each
        // folder on the way, so that the items below a matched folder come along.
        if (m_recursive && pattern.text.find('/') == std::string::npos) {
            size_t start = 0;
            while (start <= path.size()) {
                const auto slash = path.find('/', start);
                const std::string component = path.substr(start, slash == std::string::npos ? slash : slash - start);
                if (fnmatch(pattern.text.c_str(), component.c_str(), 0) == 0)
                    return true;
                if (slash == std::string::npos)
                    break;
                start = slash + 1;
            }
        }
    }
    return false;
}

bool NameFilter::matches(const std::string& path) const
{
    if (!m_includes.empty() && !matchesAny(m_includes, path))
        return false;
    return m_excludes.empty() || !matchesAny(m_excludes, path);
}

}  // namespace brambole::engine

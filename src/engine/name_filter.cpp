#include "engine/name_filter.h"

#include "engine/text_convert.h"

#include "engine/path_parts.h"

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
    : m_recursive(recursion == Recursion::Recursive || recursion == Recursion::WildcardOnly)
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

// The parts of a path that name something: empty and "." parts dropped, so that "./a.txt", as tar
// often stores it, is the top-level "a.txt".
std::vector<std::string_view> namedParts(std::string_view path)
{
    std::vector<std::string_view> parts;
    for (std::string_view part : splitPathParts(path))
        if (!part.empty() && part != ".")
            parts.push_back(part);
    return parts;
}

bool NameFilter::matchesAny(const std::vector<Pattern>& patterns, const std::string& path) const
{
    const std::vector<std::string_view> parts = namedParts(path);
    std::string plain;
    for (std::string_view part : parts) {
        if (!plain.empty())
            plain += '/';
        plain += part;
    }
    for (const Pattern& pattern : patterns) {
        if (!pattern.wildcard) {
            if (plain == pattern.text ||
                (plain.size() > pattern.text.size() && plain.compare(0, pattern.text.size(), pattern.text) == 0 &&
                 plain[pattern.text.size()] == '/'))
                return true;
            continue;
        }
        // Part by part, "*" never spanning a "/". The pattern matches the leading parts of the path
        // (a matched folder brings the items below it); with recursion it may start at any depth.
        const std::vector<std::string_view> wanted = namedParts(pattern.text);
        if (wanted.empty())
            continue;
        for (size_t start = 0; start + wanted.size() <= parts.size(); ++start) {
            bool all = true;
            for (size_t i = 0; all && i < wanted.size(); ++i)
                all = fnmatch(std::string(wanted[i]).c_str(), std::string(parts[start + i]).c_str(), 0) == 0;
            if (all)
                return true;
            if (!m_recursive)
                break;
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

bool NameFilter::matchesItem(std::wstring_view path) const
{
    const std::string native = wideToNativeName(path);
    const std::string visible = wideToUtf8(path);
    if (native == visible)
        return matches(native);
    const auto either = [&](const std::vector<Pattern>& patterns) {
        return matchesAny(patterns, native) || matchesAny(patterns, visible);
    };
    if (!m_includes.empty() && !either(m_includes))
        return false;
    return m_excludes.empty() || !either(m_excludes);
}

}  // namespace brambole::engine

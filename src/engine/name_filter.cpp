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
{
    auto add = [recursion](std::vector<Pattern>& to, const NameItem& item) {
        const bool wildcard = !item.literal && hasWildcard(item.name);
        const bool recursive =
            recursion == Recursion::Recursive || (recursion == Recursion::WildcardOnly && hasWildcard(item.name));
        to.push_back(Pattern{trimSlashes(item.name), wildcard, recursive});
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
    for (const Pattern& pattern : patterns) {
        const std::vector<std::string_view> wanted = namedParts(pattern.text);
        if (wanted.empty() || wanted.size() > parts.size())
            continue;
        // Part by part, "*" never spanning a "/"; a pattern that matches a folder brings the items
        // below it.
        const auto partMatches = [&](size_t i, std::string_view part) {
            if (!pattern.wildcard)
                return wanted[i] == part;
            return fnmatch(std::string(wanted[i]).c_str(), std::string(part).c_str(), 0) == 0;
        };
        // The folders written out before the first wildcard (or before the last part) are a fixed
        // place from the top; only what follows may start deeper, and only when the name recurses:
        // "-r d/*.txt" reaches d/x/a.txt but not e/d/a.txt, "-r b.txt" reaches d/b.txt.
        size_t anchored = 0;
        while (anchored + 1 < wanted.size() && !(pattern.wildcard && hasWildcard(std::string(wanted[anchored]))))
            ++anchored;
        bool placed = true;
        for (size_t i = 0; placed && i < anchored; ++i)
            placed = partMatches(i, parts[i]);
        if (!placed)
            continue;
        const size_t deepest = pattern.recursive ? parts.size() - wanted.size() : 0;
        for (size_t shift = 0; shift <= deepest; ++shift) {
            bool all = true;
            for (size_t i = anchored; all && i < wanted.size(); ++i)
                all = partMatches(i, parts[i + shift]);
            if (all)
                return true;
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

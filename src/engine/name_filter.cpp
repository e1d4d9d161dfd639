/*
 * Builds a command's include and exclude patterns and decides, item by item, whether each is
 * selected. The constructor makes includes from the command's names and -i, and excludes from -x.
 * It then takes an anchor, a required first path part, from each include. If one include has no
 * anchor, all anchors are cleared, so mayMatchItem's quick rejection works only when every include
 * fixes a first part. matchesItem runs that quick look first, then matches the item's native and
 * UTF-8 spellings.
 */
#include "engine/name_filter.h"

#include "engine/text_convert.h"

#include <algorithm>
#include <cctype>

namespace brambole::engine {

NameFilter::NameFilter(const CommandOptions& options) : m_nothing(options.selectsNothing)
{
    const auto pattern = [&](const NameItem& item) {
        return archiveNamePattern(item, options.recursion, options.caseSensitive);
    };
    for (const auto& item : options.names)
        m_includes.push_back(pattern(item));
    for (const auto& item : options.includes)
        m_includes.push_back(pattern(item));
    for (const auto& item : options.excludes)
        m_excludes.push_back(pattern(item));
    for (const NamePattern& include : m_includes) {
        const std::optional<Anchor> anchor = anchorOf(include);
        if (!anchor) {
            m_anchors.clear();
            break;
        }
        m_anchors.push_back(*anchor);
    }
}

std::optional<NameFilter::Anchor> NameFilter::anchorOf(const NamePattern& pattern)
{
    const bool fixed = !pattern.fixed.empty();
    if (!fixed && (pattern.recursive || pattern.parts.empty() || (pattern.wildcard && hasWildcard(pattern.parts[0]))))
        return std::nullopt;
    Anchor anchor{fixed ? pattern.fixed[0] : pattern.parts[0], fixed ? pattern.foldFixed : pattern.foldCase};
    // Without regard to case, a letter beyond ASCII may match an ASCII one ("ſ" is "s").
    if (anchor.foldCase && std::any_of(anchor.part.begin(), anchor.part.end(),
                                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return std::nullopt;
    return anchor;
}

bool NameFilter::mayMatchItem(std::wstring_view path) const
{
    if (m_anchors.empty())
        return true;
    std::wstring_view first;
    // Leading empty and "." parts are passed over, so "./d/x" and "/d/x" both have "d" as their
    // first part; a path with no named part leaves first empty.
    for (size_t pos = 0; pos <= path.size() && first.empty();) {
        size_t slash = path.find(L'/', pos);
        if (slash == std::wstring_view::npos)
            slash = path.size();
        const std::wstring_view part = path.substr(pos, slash - pos);
        if (part != L".")
            first = part;
        pos = slash + 1;
    }
    // A part beyond ASCII may be stored bytes, spelt two ways: the whole rule decides it.
    for (const wchar_t c : first)
        if (static_cast<unsigned long>(c) >= 0x80)
            return true;
    for (const Anchor& anchor : m_anchors) {
        // Both sides are ASCII here, so a difference in length rules an anchor out and each
        // character compares as a single byte.
        if (anchor.part.size() != first.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < first.size() && same; ++i) {
            const auto a = static_cast<unsigned char>(anchor.part[i]);
            const auto b = static_cast<unsigned char>(first[i]);
            same = a == b || (anchor.foldCase && std::toupper(a) == std::toupper(b));
        }
        if (same)
            return true;
    }
    // A path with no named part has nothing to rule it out by (every anchor part is non-empty), so
    // it is left to matchesItem.
    return first.empty();
}

bool NameFilter::matchesAny(const std::vector<NamePattern>& patterns, const std::string& path, bool isDir)
{
    const std::vector<std::string_view> parts = namedParts(path);
    for (const NamePattern& pattern : patterns)
        if (pattern.matches(parts, isDir))
            return true;
    return false;
}

bool NameFilter::matches(const std::string& path, bool isDir) const
{
    if (m_nothing || (isDir ? m_leaveOutFolders : m_leaveOutFiles))
        return false;
    if (!m_includes.empty() && !matchesAny(m_includes, path, isDir))
        return false;
    return m_excludes.empty() || !matchesAny(m_excludes, path, isDir);
}

bool NameFilter::matchesItem(std::wstring_view path, bool isDir) const
{
    if (m_nothing || (isDir ? m_leaveOutFolders : m_leaveOutFiles) || !mayMatchItem(path))
        return false;
    // When the two spellings agree, one match decides. Otherwise a pattern counts if it matches
    // either spelling, for includes and excludes alike, so an exclusion given in either spelling
    // leaves the item out.
    const std::string native = wideToNativeName(path);
    const std::string visible = wideToUtf8(path);
    if (native == visible)
        return matches(native, isDir);
    const auto either = [&](const std::vector<NamePattern>& patterns) {
        return matchesAny(patterns, native, isDir) || matchesAny(patterns, visible, isDir);
    };
    if (!m_includes.empty() && !either(m_includes))
        return false;
    return m_excludes.empty() || !either(m_excludes);
}

}  // namespace brambole::engine

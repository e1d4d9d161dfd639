/*
 * Matches command-line names against paths split into parts, and builds patterns for names inside
 * archives and names on disk. A pattern keeps its leading literal folders in fixed, compared from
 * the top, and the rest in parts. Those parts match at one depth, or at any depth below the fixed
 * folders when the pattern is recursive. Single parts compare through nameUnits, so case and "?"
 * work on UTF-16 units.
 */
#include "engine/name_pattern.h"

#include "engine/name_case.h"
#include "engine/path_parts.h"

#include <algorithm>

namespace brambole::engine {

namespace {

bool isDots(std::string_view part)
{
    return part == "." || part == "..";
}

// "*" stands for any run of units, "?" for one unit.
bool unitsMatch(const std::u32string& pattern, const std::u32string& name)
{
    size_t p = 0, n = 0;
    // Where the last "*" stands in the pattern, and where in the name its run would end next.
    size_t star = std::u32string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (star != std::u32string::npos) {
            // On a mismatch after a "*", the star's run grows by one unit and matching resumes
            // after it. For example, "a*c" against "abxc": the star takes nothing and fails at
            // "b", takes "b" and fails at "x", then takes "bx" and "c" matches.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars may match nothing, so "ab*" matches "ab".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace

bool hasWildcard(std::string_view name)
{
    return name.find_first_of("*?") != std::string_view::npos;
}

bool wildcardMatches(std::string_view pattern, std::string_view name, bool caseSensitive)
{
    // The names a command is given most, one item each, have no wildcard.
    if (caseSensitive && !hasWildcard(pattern))
        return pattern == name;
    return unitsMatch(nameUnits(pattern, caseSensitive), nameUnits(name, caseSensitive));
}

bool NamePattern::partMatches(const std::string& part, std::string_view name) const
{
    return wildcard ? wildcardMatches(part, name, !foldCase) : sameName(part, name, !foldCase);
}

bool NamePattern::partsMatchAt(const std::vector<std::string_view>& path, size_t from, size_t count) const
{
    for (size_t i = 0; i < count; ++i) {
        if (!partMatches(parts[i], path[from + i]))
            return false;
    }
    return true;
}

bool NamePattern::matches(const std::vector<std::string_view>& path, bool isDir) const
{
    // A name with fixed folders applies only to what lies inside them.
    if (!fixed.empty() && path.size() <= fixed.size())
        return false;
    for (size_t i = 0; i < fixed.size(); ++i)
        if (!sameName(fixed[i], path[i], !foldFixed))
            return false;
    const size_t base = fixed.size();
    if (path.size() - base < parts.size())
        return false;
    // Because the check above ensures path.size() > base when fixed is non-empty, this cannot
    // wrap. deeper is the largest shift at which parts still fit in the path.
    const size_t deeper = path.size() - base - parts.size();
    if (isDir && !forDir)
        return false;
    // A folders-only name matches a file only as something below a folder it matched.
    if (!isDir && !forFile && deeper == 0)
        return false;
    // A files-only name matches a file by its own last parts, never as something below a folder.
    if (!isDir && !forDir && !recursive && deeper != 0)
        return false;
    // A files-only name must end at the item itself, so its only shift is deeper. A folders-only
    // name must end at a folder above the file, so its shifts stop at deeper - 1. A name that does
    // not recurse tries shift 0 only.
    const size_t shallowest = !isDir && !forDir ? deeper : 0;
    size_t deepest = 0;
    if (recursive)
        deepest = !isDir && !forFile ? deeper - 1 : deeper;
    for (size_t shift = shallowest; shift <= deepest; ++shift)
        if (partsMatchAt(path, base + shift, parts.size()))
            return true;
    return false;
}

bool NamePattern::mayMatchBelow(const std::vector<std::string_view>& path) const
{
    // The folder's parts must agree with the fixed folders as far as both go. After that, a
    // recursive name may match anything deeper. Otherwise the folder's parts past the fixed ones
    // must match the leading parts of parts.
    const size_t common = std::min(path.size(), fixed.size());
    for (size_t i = 0; i < common; ++i)
        if (!sameName(fixed[i], path[i], !foldFixed))
            return false;
    if (path.size() < fixed.size() || recursive)
        return true;
    const size_t inside = path.size() - fixed.size();
    // Only as many parts as both have are compared. For example, parts [a, *.txt] against folder
    // path [a] compares just "a".
    return partsMatchAt(path, fixed.size(), std::min(inside, parts.size()));
}

bool NamePattern::namesOnePath() const
{
    return !recursive && !(wildcard && std::any_of(parts.begin(), parts.end(),
                                                   [](const std::string& part) { return hasWildcard(part); }));
}

bool namesRecurse(const NameItem& item, Recursion commandRecursion)
{
    // The name's own recursion overrides the command's. Under WildcardOnly, a non-literal "*.txt"
    // recurses while "a.txt" does not.
    const Recursion recursion = item.recursion != Recursion::Default ? item.recursion : commandRecursion;
    return recursion == Recursion::Recursive ||
           (recursion == Recursion::WildcardOnly && !item.literal && hasWildcard(item.name));
}

bool namesFilesOnly(const NameItem& item)
{
    if (item.name.empty() || item.name.back() == '/')
        return false;
    const auto slash = item.name.rfind('/');
    const std::string_view last = std::string_view(item.name).substr(slash == std::string::npos ? 0 : slash + 1);
    return item.mark == NameMark::StrictFile || (item.mark == NameMark::StrictFileIfWildcard && hasWildcard(last));
}

NamePattern makeNamePattern(std::vector<std::string> parts, bool wildcard, bool recursive, bool forFile,
                            bool forDir)
{
    NamePattern pattern;
    if (parts.empty()) {
        // The universal name: everything where it applies.
        pattern.parts = {"*"};
        pattern.wildcard = true;
        return pattern;
    }
    size_t fixedCount = 0;
    // Leading parts become fixed up to the first part holding a wildcard, but the last part always
    // stays in parts. For example, ["d","x*","a"] gives fixed ["d"] and parts ["x*","a"].
    while (fixedCount + 1 < parts.size() && !(wildcard && hasWildcard(parts[fixedCount])))
        ++fixedCount;
    pattern.fixed.assign(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(fixedCount));
    pattern.parts.assign(parts.begin() + static_cast<std::ptrdiff_t>(fixedCount), parts.end());
    pattern.wildcard = wildcard;
    pattern.recursive = recursive;
    pattern.forFile = forFile;
    // A name that matches no files must match folders, so a folders-only name is never also
    // files-only.
    pattern.forDir = forDir || !forFile;
    return pattern;
}

std::vector<std::string_view> namedParts(std::string_view path)
{
    std::vector<std::string_view> parts;
    for (std::string_view part : splitPathParts(path))
        if (!part.empty() && part != ".")
            parts.push_back(part);
    return parts;
}

NamePattern archiveNamePattern(const NameItem& item, Recursion commandRecursion, bool caseSensitive)
{
    std::vector<std::string> parts;
    for (std::string_view part : namedParts(item.name))
        parts.emplace_back(part);
    // A one-character name, even "/", still counts for files; only a longer name ending in "/" is
    // folders only.
    const bool forFile = item.name.size() < 2 || item.name.back() != '/';
    NamePattern pattern = makeNamePattern(std::move(parts), !item.literal, namesRecurse(item, commandRecursion),
                                          forFile, !namesFilesOnly(item));
    pattern.foldCase = pattern.foldFixed = !caseSensitive;
    return pattern;
}

DiskName splitDiskName(const NameItem& item, Recursion commandRecursion, bool caseSensitive)
{
    const std::string_view name = item.name;
    const bool absolute = !name.empty() && name.front() == '/';
    bool forFile = true;
    std::vector<std::string_view> body;
    for (std::string_view part : splitPathParts(name))
        if (!part.empty())
            body.push_back(part);
    if (name.size() > 1 && name.back() == '/')
        forFile = false;

    // How many leading parts only say where the name applies from: an absolute name's folders, or, with
    // "." or ".." parts, everything before the last part (all of it when the name ends with one).
    size_t skip = absolute && !body.empty() ? body.size() - 1 : 0;
    for (size_t i = 0; i < body.size(); ++i)
        if (isDots(body[i]))
            skip = i + 1 == body.size() ? body.size() : body.size() - 1;
    const bool wildcard = !item.literal;
    size_t prefixCount = 0;
    while (prefixCount < skip && !(wildcard && hasWildcard(body[prefixCount])))
        ++prefixCount;

    DiskName out;
    std::string prefix(absolute ? 1 : 0, '/');
    for (size_t i = 0; i < prefixCount; ++i)
        prefix.append(body[i]).push_back('/');
    out.prefix = std::move(prefix);
    std::vector<std::string> rest;
    for (size_t i = prefixCount; i < body.size(); ++i)
        if (body[i] != ".")
            rest.emplace_back(body[i]);
    // Nothing after the prefix, as with "/" or "d/..", means the prefix folder's whole contents.
    out.universal = rest.empty();
    out.pattern = out.universal ? makeNamePattern({}, true, false, true)
                                : makeNamePattern(std::move(rest), wildcard, namesRecurse(item, commandRecursion),
                                                  forFile, !namesFilesOnly(item));
    out.pattern.foldCase = out.pattern.foldFixed = !caseSensitive;
    return out;
}

}  // namespace brambole::engine

#pragma once

// Which items of an archive a command works on, from the names of its command line.
//
// A name selects the item with that path and, when it is a folder, everything below it. A name with
// "*" or "?" before "--" (and without -spd) is a wildcard, matched part by part. With "-r" any name
// (with "-r0" a wildcard only) may also match deeper, below the folders it spells out before its
// first wildcard: "-r b.txt" selects d/b.txt.
// Empty and "." parts of a path do not count ("./a.txt" is the top-level "a.txt"). Exclusions (-x!)
// win over selections.

#include "engine/command_line.h"

#include <string>
#include <string_view>
#include <vector>

namespace brambole::engine {

class NameFilter {
public:
    NameFilter() = default;
    NameFilter(const std::vector<NameItem>& names, const std::vector<NameItem>& includes,
               const std::vector<NameItem>& excludes, Recursion recursion);

    // True when no name narrows the selection.
    bool allowsAll() const { return m_includes.empty() && m_excludes.empty(); }
    // path uses "/" separators, as the handlers report it.
    bool matches(const std::string& path) const;
    // An item's path as the engine read it: a name given either as the item is listed and written
    // (its stored bytes, where nothing decoded them) or with those bytes spelt "\xNN" selects it.
    bool matchesItem(std::wstring_view path) const;

private:
    struct Pattern {
        std::string text;
        bool wildcard = false;
        bool recursive = false;  // may match below the top level
    };
    bool matchesAny(const std::vector<Pattern>& patterns, const std::string& path) const;

    std::vector<Pattern> m_includes;
    std::vector<Pattern> m_excludes;
};

// True when a name holds "*" or "?".
bool hasWildcard(const std::string& name);

}  // namespace brambole::engine

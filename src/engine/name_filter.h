#pragma once

// Which items of an archive a command works on, from the names of its command line and its -i and -x
// switches (name_pattern.h says how a name matches). With no name and no -i every item is selected;
// exclusions (-x) win over selections.

#include "engine/command_line.h"
#include "engine/name_pattern.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brambole::engine {

class NameFilter {
public:
    NameFilter() = default;
    // The command's names, -i and -x, under its recursion and case rule (-ssc). Names whose lists
    // were all empty select no item.
    explicit NameFilter(const CommandOptions& options);

    // -xtd and -xtf: every folder, or every file, is left out.
    void leaveOutKinds(bool folders, bool files)
    {
        m_leaveOutFolders = folders;
        m_leaveOutFiles = files;
    }

    // True when no name narrows the selection.
    bool allowsAll() const
    {
        return m_includes.empty() && m_excludes.empty() && !m_leaveOutFolders && !m_leaveOutFiles && !m_nothing;
    }
    // path uses "/" separators, as the handlers report it.
    bool matches(const std::string& path, bool isDir) const;
    // An item's path as the engine read it: a name given either as the item is listed and written
    // (its stored bytes, where nothing decoded them) or with those bytes spelt "\xNN" selects it.
    bool matchesItem(std::wstring_view path, bool isDir) const;
    // False when nothing at `path` can be selected, whatever its kind: a look at its first part alone,
    // which turns away the items of a large archive that lie outside the folders the names start
    // with, before their paths are converted or their kinds read. True leaves it to matchesItem.
    bool mayMatchItem(std::wstring_view path) const;

private:
    // The first part a selected path must have, for names that fix one (no wildcard there, and not
    // matched at any depth); every name must fix one for the quick look to say no.
    struct Anchor {
        std::string part;
        bool foldCase = false;
    };

    static bool matchesAny(const std::vector<NamePattern>& patterns, const std::string& path, bool isDir);
    static std::optional<Anchor> anchorOf(const NamePattern& pattern);

    std::vector<NamePattern> m_includes;
    std::vector<NamePattern> m_excludes;
    bool m_leaveOutFolders = false;
    bool m_leaveOutFiles = false;
    bool m_nothing = false;
    std::vector<Anchor> m_anchors;
};

}  // namespace brambole::engine

#pragma once

// A name of a command line (a file name, the name of an -i, -x, -ai or -ax switch) as the front end
// matches it against paths:
//
// - "*" stands for any run of characters, none included, and "?" for any one character (a character
//   above U+FFFF counts as two, as in UTF-16); every other character stands for itself ("[" too), and
//   a leading "." is matched like any other. With -ssc- the case does not count (name_case.h). A name
//   after "--" (or with -spd) has no wildcards.
// - A name's leading folders up to its first part with a wildcard (never its last part) are a fixed
//   place from the top. What follows matches the path's next parts; a recursive name may match them
//   at any depth below that place ("-r b.txt" reaches d/b.txt, "-r d/*.txt" d/x/a.txt but not
//   e/d/a.txt).
// - A name that matches a folder selects everything below it too. A name that ends with "/" matches
//   folders only. A name marked strict (-spm, the "m" of -i/-x; "m2" only when its last part holds a
//   wildcard) matches files only, and only at its own place: a folder it names is not selected, nor
//   anything below one.
//
// Recursion is the name's own ("-ir!", "-xr-!", "-xr0!") or else the command's (-r): recursive, not,
// or only when the name holds a wildcard.

#include "engine/command_line.h"

#include <string>
#include <string_view>
#include <vector>

namespace brambole::engine {

// True when a name holds "*" or "?".
bool hasWildcard(std::string_view name);
// Whether one part of a path matches one part of a name, with the wildcards above; "?" takes one
// unit as name_case.h tells (one UTF-16 unit), and the case counts unless `caseSensitive` is false.
bool wildcardMatches(std::string_view pattern, std::string_view name, bool caseSensitive = true);

struct NamePattern {
    std::vector<std::string> fixed;  // leading folders, matched exactly from the top
    std::vector<std::string> parts;  // what follows them; never empty
    bool wildcard = false;  // "*" and "?" are wildcards (not after "--" or with -spd)
    bool recursive = false;
    bool forFile = true;  // false for a name ending with "/": folders only
    bool forDir = true;   // false for a strict name: files only, never through a folder above them
    // -ssc-: the parts, and the leading folders, match without regard to case. Where the leading
    // folders are looked up on disk as spelt, they stay exact.
    bool foldCase = false;
    bool foldFixed = false;

    // Whether the item at `path` (its parts, relative to where the name applies) is selected by the
    // name: the name matches it or a folder above it.
    bool matches(const std::vector<std::string_view>& path, bool isDir) const;
    // Whether an item below the folder at `path` may be selected.
    bool mayMatchBelow(const std::vector<std::string_view>& path) const;
    // Whether the name names one path: no wildcard in it, no recursion.
    bool namesOnePath() const;

private:
    bool partMatches(const std::string& part, std::string_view name) const;
    bool partsMatchAt(const std::vector<std::string_view>& path, size_t from, size_t count) const;
};

// Whether the name recurses under the command's recursion.
bool namesRecurse(const NameItem& item, Recursion commandRecursion);

// The pattern of a name whose parts are given (empty and "." parts already left out); the universal
// name "*" when there are none.
NamePattern makeNamePattern(std::vector<std::string> parts, bool wildcard, bool recursive, bool forFile,
                            bool forDir = true);

// Whether a name's mark makes it match files only (a name ending with "/" never does).
bool namesFilesOnly(const NameItem& item);

// The pattern of a name matched against paths inside an archive: empty and "." parts do not count
// ("./a.txt" is the top-level "a.txt").
NamePattern archiveNamePattern(const NameItem& item, Recursion commandRecursion, bool caseSensitive = true);

// The named parts of a path: empty and "." parts left out.
std::vector<std::string_view> namedParts(std::string_view path);

// A name given to a command that reads from disk (a compress command's sources, -ai archive names),
// split as the front end splits it: the folder it applies from (`prefix`, "" for the current folder)
// and its pattern below that folder. Items are stored by their path relative to the prefix. A relative
// name keeps its folders in that path ("d/b.txt" is stored as d/b.txt); an absolute name, or one with
// "." or ".." parts, applies from the folder that holds its last part (or, up to its first part with a
// wildcard), so only what follows is stored; a name that ends in "." or ".." is that folder's contents.
struct DiskName {
    std::string prefix;  // ends with "/" unless empty
    NamePattern pattern;
    bool universal = false;  // the folder's contents as a whole
};
DiskName splitDiskName(const NameItem& item, Recursion commandRecursion, bool caseSensitive = true);

}  // namespace brambole::engine

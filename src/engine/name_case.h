#pragma once

// How names compare under -ssc- (without regard to case) and -ssc (with it, the default here).
//
// Names compare as the reference command compares them: by UTF-16 units, so that a character above
// U+FFFF is two units (a "?" takes one of them) and has no case. Without regard to case, two units are
// the same when their upper cases are, the upper case being the C.UTF-8 locale's ("É" is "é", "Σ" is
// "σ" and "ς", "ß" is not "SS"); the reference keeps that rule in the "C" locale too. A byte that is no
// part of a UTF-8 character is a unit of its own, equal to no character.

#include <optional>
#include <string>
#include <string_view>

namespace brambole::engine {

// The units of a UTF-8 name, upper-cased unless `caseSensitive`.
std::u32string nameUnits(std::string_view name, bool caseSensitive);

bool sameName(std::string_view a, std::string_view b, bool caseSensitive);

// When `path` is `folder` or lies below it: the rest of `path` after it ("" or "/" and the rest, in
// the path's own spelling); nothing otherwise.
std::optional<std::string_view> pathBelow(std::string_view path, std::string_view folder, bool caseSensitive);

// An order of names in which the names that are the same are equivalent: for maps keyed by path.
struct NameOrder {
    bool caseSensitive = true;
    bool operator()(std::string_view a, std::string_view b) const
    {
        return caseSensitive ? a < b : nameUnits(a, false) < nameUnits(b, false);
    }
};

}  // namespace brambole::engine

#pragma once

#include <string>
#include <string_view>

// The lzip name ending (".lzip", ".lz", ".tlz" or ".lzma", letter case counting) that `path` ends in;
// empty when none does. A path no longer than the ending has none.
std::string_view lzipEnding(std::string_view path);

// The name that the decoded file of the input at `path` takes in the output folder: its file name with
// the ending replaced (".tlz" by ".tar", the others by nothing), or with ".unknown" appended when the
// path has no known ending. It may name no file: "" for "dir/.lz", "." for "dir/..lz".
std::string lzipDecodedName(std::string_view path);

// Whether a decoded name names no file of the output folder but the folder itself or its parent.
bool lzipNameNamesNoFile(std::string_view name);

// The part of `path` after its last "/" (all of it when there is none).
std::string_view getFileName(std::string_view path);

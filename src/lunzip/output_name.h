#pragma once

#include <string_view>

// The lzip name ending (".lzip", ".lz", ".tlz" or ".lzma", letter case ignored) that `fileName` ends in,
// as written there; empty when none does. A name no longer than the ending has none.
std::string_view lzipEnding(std::string_view fileName);

// Whether `fileName` is nothing but an ending that a decoded file's name drops (".lz", ".lzip", ".lzma",
// letter case ignored).
bool lzipNameIsOnlyEnding(std::string_view fileName);

// The part of `path` after its last "/" (all of it when there is none).
std::string_view baseNameOf(std::string_view path);

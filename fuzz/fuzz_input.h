#pragma once

// What the file harnesses make of libFuzzer's bytes.
//
// An input is the ending of the archive's file name, a zero byte, then the file's bytes:
//   "7z\0<bytes of a 7z archive>"
// The name matters to the engine: it tries the format of the ending first and opens some formats
// (lzma-alone, a volume set "NAME.001") only by their ending. An ending is 1 to 16 of [A-Za-z0-9._-];
// an input that does not start with one is taken whole as a file named "archive.bin", so a plain
// archive dropped into a corpus works too.
//
// When the ending is a volume number (".001"), the bytes hold the volumes one after the other with
// kVolumeSeparator between them: archive.7z.001, archive.7z.002, ... (at most kMaxVolumes).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brambole::fuzz {

inline constexpr std::string_view kVolumeSeparator = "\n--brambole-next-volume--\n";
inline constexpr size_t kMaxVolumes = 8;

struct InputFile {
    std::string name;
    std::string_view bytes;
};

// The files an input stands for, named "archive.<ending>" (the first one is the one to open).
std::vector<InputFile> splitInput(const uint8_t* data, size_t size);

// Writes the files into `folder` (which exists); aborts the process when writing fails, since no
// later result would mean anything.
void writeFiles(const std::string& folder, const std::vector<InputFile>& files);

}  // namespace brambole::fuzz

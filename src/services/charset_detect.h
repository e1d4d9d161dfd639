#pragma once

// The uchardet glue: runs the detector over a file or a buffer and copies the detected charset name, in
// lower case, into the caller's buffer. Debian's uchardet cannot say when it has decided, so a file is
// fed in 16 KiB pieces up to a cap instead of to its end; the detector's answer is the same.
//
// Every function takes the size of the caller's name buffer: a name that would not fit is not copied
// (the buffer keeps what the caller put there) and the call reports 1.

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The most of a file or buffer that the detector is shown.
inline constexpr std::size_t kCharsetDetectCap = 256 * 1024;

// Where the glue writes the line that names each charset it detected ("uchardet_DetectData: big5"):
// standard output unless set, nothing when null. A command whose standard output is its product (the
// engine command's listing, or items extracted to standard output) sets null, so that no line of ours
// ends up inside it. Set once at start, before any detection.
void setCharsetDetectLog(std::FILE* stream);

// 0 after the file was read (the buffer then holds the name, empty when the detector found none);
// 1 when the file cannot be opened, the detector fails, or the name does not fit. A folder, a FIFO or
// a device never blocks or hangs the reading: the loop ends at the first read error.
int uchardet_DetectFile(const char* path, char* out, std::size_t outSize);

// 1 for an absent buffer or a length below 1 (the buffer untouched); otherwise the detector runs once
// over the bytes and 0 is returned with the name copied, or 1 when the detector failed or the name
// does not fit.
int uchardet_DetectData(const char* data, std::int32_t len, char* out, std::size_t outSize);
int uchardet_DetectDataEx(const char* data, std::int32_t len, char* out, std::size_t outSize);

// The buffer entry point of encoding detection: like `uchardet_DetectData`, except that the Chinese
// answers "gb2312" and "gbk" are reported as "gb18030" (a superset that decodes both) and that an empty
// answer is a failure: 0 only when a non-empty name was written.
int CompactEncode_DetectData(const char* data, std::int32_t len, char* out, std::size_t outSize);

// Looks at the first 16 KiB of a file with `CompactEncode_DetectData`. 1 for absent arguments or a
// file that cannot be opened; otherwise 0, whether or not a name was found.
int CompactEncode_DetectFile(const char* path, char* out, std::size_t outSize);

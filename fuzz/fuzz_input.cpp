/*
 * Turns libFuzzer's bytes into named files: splitInput reads an optional ending before a zero
 * byte, then yields either one file or, for an ending ending in ".NNN", the rest cut at
 * kVolumeSeparator into numbered volumes; writeFiles puts them on disk. The returned byte views
 * point into the input buffer.
 */
#include "fuzz_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace brambole::fuzz {

namespace {

constexpr size_t kMaxEnding = 16;

bool isEndingChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

// The ending's volume number when it ends in "." and three digits ("7z.001" -> 1), else 0.
int volumeNumber(std::string_view ending, std::string_view& stem)
{
    // Example: "7z.001" has '.' four from the end and digits "001", so it gives 1 with stem "7z."
    // (the dot kept).
    if (ending.size() < 4 || ending[ending.size() - 4] != '.')
        return 0;
    int number = 0;
    for (char c : ending.substr(ending.size() - 3)) {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + (c - '0');
    }
    stem = ending.substr(0, ending.size() - 3);
    return number;
}

}  // namespace

std::vector<InputFile> splitInput(const uint8_t* data, size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    std::string_view ending = "bin";
    std::string_view rest = all;
    // Only the first 17 bytes are searched, so an ending is at most 16 characters; a zero at
    // position 0 leaves the whole input as "archive.bin".
    const size_t zero = all.substr(0, kMaxEnding + 1).find('\0');
    if (zero != std::string_view::npos && zero > 0) {
        const std::string_view candidate = all.substr(0, zero);
        bool valid = true;
        for (char c : candidate)
            valid = valid && isEndingChar(c);
        if (valid) {
            ending = candidate;
            rest = all.substr(zero + 1);
        }
    }

    std::vector<InputFile> files;
    std::string_view stem;
    int number = volumeNumber(ending, stem);
    if (number == 0) {
        files.push_back({"archive." + std::string(ending), rest});
        return files;
    }
    while (true) {
        char digits[8];
        // The modulo keeps three digits and "%03d" pads them, so 7z.009 is followed by 7z.010.
        std::snprintf(digits, sizeof digits, "%03d", number % 1000);
        // When kMaxVolumes - 1 volumes exist, no cut is sought, and the last volume takes every
        // remaining byte, separators included.
        const size_t cut = files.size() + 1 < kMaxVolumes ? rest.find(kVolumeSeparator) : std::string_view::npos;
        files.push_back({"archive." + std::string(stem) + digits, rest.substr(0, cut)});
        if (cut == std::string_view::npos)
            break;
        rest = rest.substr(cut + kVolumeSeparator.size());
        ++number;
    }
    return files;
}

void writeFiles(const std::string& folder, const std::vector<InputFile>& files)
{
    for (const InputFile& file : files) {
        const std::string path = folder + "/" + file.name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool ok = fd >= 0;
        size_t done = 0;
        // write may take fewer bytes than asked, hence the loop; a return of zero or less ends it
        // and aborts. An empty file is still created.
        while (ok && done < file.bytes.size()) {
            const ssize_t n = ::write(fd, file.bytes.data() + done, file.bytes.size() - done);
            ok = n > 0;
            done += ok ? static_cast<size_t>(n) : 0;
        }
        if (fd >= 0)
            ::close(fd);
        if (!ok) {
            std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
            std::abort();
        }
    }
}

}  // namespace brambole::fuzz

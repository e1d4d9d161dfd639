/*
 * Builds, from one volume's file name, the names of the RAR volumes that come before it, so that
 * libarchive can be given the set from its first volume. Only the part after the last '/' is
 * matched, lowercased. The names built keep the folder and the letter case of `volume`. The list
 * is returned only when every name is an existing regular file; otherwise it is empty.
 */
#include "engine/rar_volumes.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <string_view>

namespace brambole::engine {

namespace {

bool isFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::vector<std::string> earlierRarVolumes(const std::string& volume)
{
    std::vector<std::string> names;
    const size_t slash = volume.rfind('/');
    const std::string_view name = std::string_view(volume).substr(slash == std::string::npos ? 0 : slash + 1);
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto lower = [](std::string_view text) {
        std::string out(text);
        for (char& c : out)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    const std::string low = lower(name);
    // stem is the offset where the file name begins in `volume`, so each built name reuses the
    // folder part unchanged.
    const size_t stem = volume.size() - name.size();
    if (low.size() > 4 && low.compare(low.size() - 4, 4, ".rar") == 0) {
        // "name.part3.rar": part1 and part2, numbered with as many digits.
        size_t digits = low.size() - 4;
        while (digits > 0 && isDigit(low[digits - 1]))
            --digits;
        const size_t count = low.size() - 4 - digits;
        // A name ending in .rar with no '.part' and digits before it, such as "a.rar", yields no
        // earlier volumes.
        if (count == 0 || digits < 5 || low.compare(digits - 5, 5, ".part") != 0)
            return {};
        const unsigned number = static_cast<unsigned>(std::stoul(low.substr(digits, count)));
        for (unsigned n = 1; n < number; ++n) {
            std::string numberText = std::to_string(n);
            // Numbers are zero-padded to the width of the given one: "a.part03.rar" gives count 2
            // and number 3, so a.part01.rar and a.part02.rar, with the extension copied as
            // written.
            numberText.insert(0, count > numberText.size() ? count - numberText.size() : 0, '0');
            names.push_back(volume.substr(0, stem + digits) + numberText + volume.substr(volume.size() - 4));
        }
    } else if (low.size() > 4 && low[low.size() - 4] == '.' && (low[low.size() - 3] == 'r' || low[low.size() - 3] == 's') &&
               isDigit(low[low.size() - 2]) && isDigit(low[low.size() - 1])) {
        // "name.r01": name.rar, name.r00; after r99 come s00, s01...
        const std::string base = volume.substr(0, volume.size() - 3);
        const bool upper = name[name.size() - 3] == 'R' || name[name.size() - 3] == 'S';
        // The number runs r00 to r99, then s00 onward. For example, "a.s02" is 102, giving a.rar,
        // a.r00 to a.r99, a.s00 and a.s01. Uppercase R or S yields "RAR" and uppercase letters.
        const unsigned number = (low[low.size() - 3] == 's' ? 100u : 0u) +
                                static_cast<unsigned>(std::stoul(low.substr(low.size() - 2)));
        names.push_back(base + (upper ? "RAR" : "rar"));
        for (unsigned n = 0; n < number; ++n) {
            char ext[4];
            std::snprintf(ext, sizeof ext, "%c%02u", (n < 100 ? 'r' : 's') - (upper ? 32 : 0), n % 100);
            names.push_back(base + ext);
        }
    }
    for (const std::string& earlier : names)
        if (!isFile(earlier))
            return {};
    return names;
}

}  // namespace brambole::engine

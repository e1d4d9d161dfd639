#include "engine/list_file.h"

#include "engine/command_line.h"
#include "engine/engine_error.h"
#include "engine/text_convert.h"
#include "engine/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace brambole::engine {

namespace {

[[noreturn]] void failToRead(const std::string& path, int error)
{
    throw CommandLineError{"The file operation error for listfile\n" + std::string(std::strerror(error)) + "\n" +
                           path};
}

std::string_view trimmed(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::vector<std::string> readListFile(const std::string& path, uint32_t codePage)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        failToRead(path, errno);
    std::string data;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failToRead(path, errno);
        if (n == 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
    }
    if (codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be) {
        // A UTF-16 list: decode to UTF-8, pairs joined; an odd last byte or a lone surrogate is refused.
        const bool bigEndian = codePage == kCodePageUtf16Be;
        if (data.size() % 2 != 0)
            throw CommandLineError{"Incorrect item in listfile.\nCheck charset encoding and -scs switch. " + path};
        std::wstring units;
        for (size_t i = 0; i + 1 < data.size(); i += 2) {
            const auto lo = static_cast<unsigned char>(data[i + (bigEndian ? 1 : 0)]);
            const auto hi = static_cast<unsigned char>(data[i + (bigEndian ? 0 : 1)]);
            units.push_back(static_cast<wchar_t>(lo | (hi << 8)));
        }
        if (!units.empty() && units.front() == 0xFEFF)
            units.erase(units.begin());
        joinSurrogatePairs(units);
        for (wchar_t unit : units)
            if (unit >= 0xD800 && unit <= 0xDFFF)
                throw CommandLineError{"Incorrect item in listfile.\nCheck charset encoding and -scs switch. " + path};
        data = wideToUtf8(units);
    }
    std::string_view text = data;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<std::string> names;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        if (!line.empty())
            names.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return names;
}

}  // namespace brambole::engine

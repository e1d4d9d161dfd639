#include "engine/list_file.h"

#include "engine/command_line.h"
#include "engine/engine_error.h"
#include "engine/text_convert.h"
#include "engine/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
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

[[noreturn]] void refuseItems(const std::string& path)
{
    throw CommandLineError{"Incorrect item in listfile.\nCheck charset encoding and -scs switch.\n" + path};
}

// The file's bytes, by the size it reports when seeking to its end.
std::string readWhole(const std::string& path)
{
    // Without O_NONBLOCK a FIFO with no writer would hold open() until one came; it cannot seek and
    // is refused below.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd)
        failToRead(path, errno);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        failToRead(path, errno);
    if (S_ISDIR(st.st_mode))
        refuseItems(path);
    const off_t end = ::lseek(fd.get(), 0, SEEK_END);
    if (end < 0)
        failToRead(path, errno);
    if (static_cast<uint64_t>(end) > kMaxListFileSize)
        refuseItems(path);
    if (::lseek(fd.get(), 0, SEEK_SET) < 0)
        failToRead(path, errno);
    // A file that shrinks meanwhile gives what it still holds; one that grows, its size at the start.
    std::string data(static_cast<size_t>(end), '\0');
    size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd.get(), data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failToRead(path, errno);
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    data.resize(got);
    return data;
}

// A UTF-16 list as UTF-8, without the byte order marks at its start.
std::string decodeUtf16(const std::string& data, bool bigEndian, const std::string& path)
{
    if (data.size() % 2 != 0)
        refuseItems(path);
    std::wstring units;
    units.reserve(data.size() / 2);
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(data[i + (bigEndian ? 1 : 0)]);
        const auto hi = static_cast<unsigned char>(data[i + (bigEndian ? 0 : 1)]);
        const auto unit = static_cast<wchar_t>(lo | (hi << 8));
        if (unit == 0)
            refuseItems(path);
        units.push_back(unit);
    }
    size_t marks = 0;
    while (marks < units.size() && units[marks] == 0xFEFF)
        ++marks;
    units.erase(0, marks);
    joinSurrogatePairs(units);
    std::string text;
    text.reserve(units.size());
    for (const wchar_t unit : units) {
        const auto c = static_cast<char32_t>(static_cast<unsigned>(unit));
        // A lone surrogate is no character any name can hold.
        if (c >= 0xD800 && c <= 0xDFFF)
            refuseItems(path);
        appendUtf8(text, c);
    }
    return text;
}

std::string_view trimmed(std::string_view line)
{
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return line.substr(first, line.find_last_not_of(" \t") + 1 - first);
}

}  // namespace

std::vector<std::string> readListFile(const std::string& path, uint32_t codePage)
{
    std::string data = readWhole(path);
    if (codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be) {
        data = decodeUtf16(data, codePage == kCodePageUtf16Be, path);
    } else {
        // A NUL cannot stand in a name; a list in UTF-16 read without -scs holds them in every name.
        if (data.find('\0') != std::string::npos)
            refuseItems(path);
        if (codePage == kCodePageUtf8 && !isValidUtf8(data))
            refuseItems(path);
    }
    std::string_view text = data;
    while (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<std::string> names;
    while (!text.empty()) {
        const size_t end = text.find_first_of("\r\n");
        std::string_view line = trimmed(text.substr(0, end));
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
            line = line.substr(1, line.size() - 2);
        if (!line.empty())
            names.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return names;
}

}  // namespace brambole::engine

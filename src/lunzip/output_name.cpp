#include "lunzip/output_name.h"

#include "lunzip/lunzip.h"

#include <strings.h>

namespace {

struct Ending
{
    std::string_view ending;
    std::string_view replacement;
};

constexpr Ending known_extensions[] = {{".lzip", ""}, {".lz", ""}, {".tlz", ".tar"}, {".lzma", ""}};

bool endsWithIgnoringCase(std::string_view text, std::string_view ending)
{
    return text.size() >= ending.size() &&
           ::strncasecmp(text.data() + text.size() - ending.size(), ending.data(), ending.size()) == 0;
}

const Ending* findEnding(std::string_view fileName)
{
    for (const Ending& e : known_extensions)
        if (fileName.size() > e.ending.size() && endsWithIgnoringCase(fileName, e.ending))
            return &e;
    return nullptr;
}

}  // namespace

bool lzipNameIsOnlyEnding(std::string_view fileName)
{
    for (const Ending& e : known_extensions)
        if (e.replacement.empty() && fileName.size() == e.ending.size() && endsWithIgnoringCase(fileName, e.ending))
            return true;
    return false;
}

std::string_view baseNameOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view lzipEnding(std::string_view fileName)
{
    const Ending* e = findEnding(fileName);
    return e ? fileName.substr(fileName.size() - e->ending.size()) : std::string_view();
}

std::string lunzipOutputName(std::string_view fileName)
{
    if (fileName.empty())
        return {};
    if (const Ending* e = findEnding(fileName)) {
        std::string name(fileName.substr(0, fileName.size() - e->ending.size()));
        // "a.tar.tlz" holds a tar already; a second ".tar" would name it wrongly.
        if (!e->replacement.empty() && !endsWithIgnoringCase(name, e->replacement))
            name += e->replacement;
        if (name != "." && name != "..")  // would name the folder itself or its parent
            return name;
    }
    return std::string(fileName) + ".unknown";
}

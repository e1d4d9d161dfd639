#include "lunzip/lunzip.h"

#include <strings.h>

namespace {

bool endsWithIgnoringCase(std::string_view text, std::string_view ending)
{
    return text.size() >= ending.size() &&
           ::strncasecmp(text.data() + text.size() - ending.size(), ending.data(), ending.size()) == 0;
}

}  // namespace

std::string lunzipOutputName(std::string_view fileName)
{
    if (fileName.empty())
        return {};
    struct Ending { std::string_view ending; std::string_view replacement; };
    static constexpr Ending kEndings[] = {{".lzip", ""}, {".lz", ""}, {".tlz", ".tar"}, {".lzma", ""}};
    for (const Ending& e : kEndings) {
        if (fileName.size() <= e.ending.size() || !endsWithIgnoringCase(fileName, e.ending))
            continue;
        std::string name(fileName.substr(0, fileName.size() - e.ending.size()));
        // "a.tar.tlz" holds a tar already; a second ".tar" would name it wrongly.
        if (!e.replacement.empty() && !endsWithIgnoringCase(name, e.replacement))
            name += e.replacement;
        if (name == "." || name == "..")
            break;  // would name the folder itself or its parent
        return name;
    }
    return std::string(fileName) + ".unknown";
}

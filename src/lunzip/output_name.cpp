#include "lunzip/output_name.h"

#include "lunzip/lunzip.h"

namespace {

struct Ending
{
    std::string_view ending;
    std::string_view replacement;
};

// Tried in this order, bytes compared exactly: letter case counts, so "a.LZ" has no known ending.
constexpr Ending known_extensions[] = {{".lzip", ""}, {".lz", ""}, {".tlz", ".tar"}, {".lzma", ""}};

const Ending* findEnding(std::string_view path)
{
    for (const Ending& e : known_extensions)
        if (path.size() > e.ending.size() && path.ends_with(e.ending))
            return &e;
    return nullptr;
}

}  // namespace

std::string_view getFileName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view lzipEnding(std::string_view path)
{
    const Ending* e = findEnding(path);
    return e ? e->ending : std::string_view();
}

std::string lzipDecodedName(std::string_view path)
{
    const std::string_view base = getFileName(path);
    // No ending holds a "/", so the file name ends in the whole of the one the path ends in.
    if (const Ending* e = findEnding(path))
        return std::string(base.substr(0, base.size() - e->ending.size())) + std::string(e->replacement);
    return std::string(base) + ".unknown";
}

bool lzipNameNamesNoFile(std::string_view name)
{
    return name.empty() || name == "." || name == "..";
}

std::string lunzipOutputName(std::string_view archivePath)
{
    std::string name = lzipDecodedName(archivePath);
    // Such a file is never decoded into a folder (the tool refuses it); it still needs a name to be
    // listed and told by.
    if (lzipNameNamesNoFile(name))
        name = std::string(getFileName(archivePath)) + ".unknown";
    return name;
}

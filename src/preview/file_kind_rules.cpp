/*
 * Sorts a path into text, library, program or unknown from its name alone. A few names without an
 * extension, and listed suffixes, count as text. Other listed suffixes count as libraries, and
 * ".exe" as a program. Every comparison ignores letter case.
 */
#include "preview/file_kind_rules.h"

#include "services/path_strings.h"

#include <array>

namespace {

// True when `text` equals any entry of `list`, ignoring letter case; an empty list gives false.
bool equalsOneOf(const QString& text, const auto& list)
{
    for (const char* item : list)
        if (text.compare(QLatin1String(item), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

FileType judgeFileTypeByExtension(const QString& strPath)
{
    if (strPath.isEmpty())
        return FileType::unknow;
    const QString name = globalGetNameOfFilePath(strPath);
    // Compared with the whole name, so "README" matches but "readme.txt" does not.
    static constexpr std::array textNames{"changelog", "copyright", "makefile", "readme", "license"};
    if (equalsOneOf(name, textNames))
        return FileType::text;
    // With its dot, and ".tar.gz" kept whole, so that such a name matches nothing below.
    const QString extension = fileExtension(name);
    static constexpr std::array textExtensions{".makefile", ".cfg", ".md", ".py", ".plist", ".in",
                                               ".bat",      ".ini", ".bas", ".vbp", ".frm", ".rc"};
    if (equalsOneOf(extension, textExtensions))
        return FileType::text;
    static constexpr std::array libraryExtensions{".lib", ".a", ".so", ".dll", ".dylib"};
    if (equalsOneOf(extension, libraryExtensions))
        return FileType::library;
    if (extension.compare(QLatin1String(".exe"), Qt::CaseInsensitive) == 0)
        return FileType::exe;
    return FileType::unknow;
}

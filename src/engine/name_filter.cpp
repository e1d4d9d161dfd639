#include "engine/name_filter.h"

#include "engine/text_convert.h"

namespace brambole::engine {

NameFilter::NameFilter(const CommandOptions& options) : m_nothing(options.selectsNothing)
{
    const auto pattern = [&](const NameItem& item) {
        return archiveNamePattern(item, options.recursion, options.caseSensitive);
    };
    for (const auto& item : options.names)
        m_includes.push_back(pattern(item));
    for (const auto& item : options.includes)
        m_includes.push_back(pattern(item));
    for (const auto& item : options.excludes)
        m_excludes.push_back(pattern(item));
}

bool NameFilter::matchesAny(const std::vector<NamePattern>& patterns, const std::string& path, bool isDir)
{
    const std::vector<std::string_view> parts = namedParts(path);
    for (const NamePattern& pattern : patterns)
        if (pattern.matches(parts, isDir))
            return true;
    return false;
}

bool NameFilter::matches(const std::string& path, bool isDir) const
{
    if (m_nothing || (isDir ? m_leaveOutFolders : m_leaveOutFiles))
        return false;
    if (!m_includes.empty() && !matchesAny(m_includes, path, isDir))
        return false;
    return m_excludes.empty() || !matchesAny(m_excludes, path, isDir);
}

bool NameFilter::matchesItem(std::wstring_view path, bool isDir) const
{
    if (m_nothing || (isDir ? m_leaveOutFolders : m_leaveOutFiles))
        return false;
    const std::string native = wideToNativeName(path);
    const std::string visible = wideToUtf8(path);
    if (native == visible)
        return matches(native, isDir);
    const auto either = [&](const std::vector<NamePattern>& patterns) {
        return matchesAny(patterns, native, isDir) || matchesAny(patterns, visible, isDir);
    };
    if (!m_includes.empty() && !either(m_includes))
        return false;
    return m_excludes.empty() || !either(m_excludes);
}

}  // namespace brambole::engine

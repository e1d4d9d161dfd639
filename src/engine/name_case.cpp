#include "engine/name_case.h"

#include "engine/text_convert.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace brambole::engine {

namespace {

// Fixed rather than the process's locale: the engine runs inside an application whose locale may
// hold no case table at all ("C"), and the matches must not change with it.
locale_t upperCaseLocale()
{
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

char32_t upperCase(char32_t c)
{
    if (c < 0x80)
        return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
    const locale_t locale = upperCaseLocale();
    if (!locale)
        return c;
    return static_cast<char32_t>(::towupper_l(static_cast<wint_t>(c), locale));
}

// The unit a stray byte stands for: beyond every code point.
constexpr char32_t kStrayByteBase = 0x110000;

}  // namespace

std::u32string nameUnits(std::string_view name, bool caseSensitive)
{
    std::u32string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        char32_t c = 0;
        const size_t length = decodeUtf8(name, i, c);
        if (length == 0) {
            out.push_back(kStrayByteBase + static_cast<unsigned char>(name[i]));
            ++i;
            continue;
        }
        i += length;
        if (c > 0xFFFF) {
            out.push_back(0xD800 + ((c - 0x10000) >> 10));
            out.push_back(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out.push_back(caseSensitive ? c : upperCase(c));
        }
    }
    return out;
}

bool sameName(std::string_view a, std::string_view b, bool caseSensitive)
{
    if (caseSensitive || a == b)
        return a == b;
    return nameUnits(a, false) == nameUnits(b, false);
}

std::optional<std::string_view> pathBelow(std::string_view path, std::string_view folder, bool caseSensitive)
{
    if (caseSensitive) {
        if (path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0)
            return std::nullopt;
        const std::string_view rest = path.substr(folder.size());
        if (!rest.empty() && rest.front() != '/')
            return std::nullopt;
        return rest;
    }
    // Folding may change a character's length in bytes ("ı" and "I"), so the folder's end in the
    // path is found at each "/" of the path, and at its end.
    for (size_t end = path.find('/');; end = path.find('/', end + 1)) {
        const std::string_view head = path.substr(0, end);
        if (sameName(head, folder, false))
            return path.substr(head.size());
        if (end == std::string_view::npos)
            return std::nullopt;
    }
}

}  // namespace brambole::engine

#include "engine/switch_postfixes.h"

#include "engine/engine_error.h"
#include "engine/list_file.h"
#include "engine/switch_table.h"
#include "engine/text_convert.h"

#include <algorithm>
#include <cstring>

namespace brambole::engine::switches {

// A size: a number and optionally one unit letter (b, k, m, g, t; either case). False when it is
// not one or does not fit 64 bits.
bool parseSize(std::string_view text, uint64_t& size)
{
    uint64_t value = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    if (i == 0)
        return false;
    unsigned shift = 0;
    if (i < text.size()) {
        switch (text[i] | 0x20) {
        case 'b': shift = 0; break;
        case 'k': shift = 10; break;
        case 'm': shift = 20; break;
        case 'g': shift = 30; break;
        case 't': shift = 40; break;
        default: return false;
        }
        ++i;
    }
    if (i != text.size() || (shift && value > (UINT64_MAX >> shift)))
        return false;
    size = value << shift;
    return true;
}

uint64_t parseVolumeSize(std::string_view text, std::string_view whole)
{
    uint64_t size = 0;
    if (!parseSize(text, size) || size == 0)
        fail("Incorrect volume size:", whole);
    return size;
}

MethodProperty parseMethodProperty(std::string_view text)
{
    MethodProperty property;
    const auto eq = text.find('=');
    if (eq != std::string_view::npos) {
        property.name = std::string(text.substr(0, eq));
        property.value = std::string(text.substr(eq + 1));
        property.hasValue = true;
    } else {
        // "-mx5", "-mmt4": the value starts at the first digit after the leading letters.
        size_t split = 0;
        while (split < text.size() && !(text[split] >= '0' && text[split] <= '9'))
            ++split;
        if (split > 0 && split < text.size()) {
            property.name = std::string(text.substr(0, split));
            property.value = std::string(text.substr(split));
            property.hasValue = true;
        } else {
            property.name = std::string(text);
        }
    }
    if (property.name.empty())
        fail("Unsupported switch postfix:", text);
    return property;
}

// "-t" names the levels of an archive innermost first ("-t7z.split": a 7z in a volume set); the list
// comes out outermost first, the order they are opened in. A dot at the end adds no level; a level
// without a name anywhere else is no type.
std::vector<std::string> splitTypes(std::string_view text)
{
    std::vector<std::string> types;
    size_t start = 0;
    while (start < text.size()) {
        const auto dot = std::min(text.find('.', start), text.size());
        if (dot == start)
            fail("Unsupported archive type:", text);
        types.emplace_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    if (types.empty())
        fail("Unsupported archive type:", text);
    std::reverse(types.begin(), types.end());
    return types;
}

// The names of "-i", "-x", "-ai" and "-ax": optional modifiers ("r", "r-", "r0"; "w", "w-"; "m",
// "m-", "m2"), then "!" and a name or "@" and a list file of names.
void parseFilterNames(const std::string& postfix, std::vector<NameItem>& to, bool literal, NameMark mark,
                      uint32_t codePage)
{
    if (postfix.size() < 2)
        fail("Too short switch", postfix);
    size_t i = 0;
    Recursion recursion = Recursion::Default;
    bool recursionSeen = false, wildcardSeen = false, markSeen = false;
    for (;;) {
        const char c = static_cast<char>(postfix[i] | 0x20);
        if (c == 'r') {
            if (recursionSeen)
                fail("inorrect switch", postfix);
            recursionSeen = true;
            ++i;
            recursion = Recursion::Recursive;
            if (i < postfix.size() && (postfix[i] == '-' || postfix[i] == '0')) {
                recursion = postfix[i] == '-' ? Recursion::NotRecursive : Recursion::WildcardOnly;
                ++i;
                continue;
            }
            // "r" without its postfix: the next character is read as what it is.
        }
        if (i < postfix.size() && (postfix[i] | 0x20) == 'w') {
            if (wildcardSeen)
                fail("inorrect switch", postfix);
            wildcardSeen = true;
            literal = false;
            ++i;
            if (i < postfix.size() && postfix[i] == '-') {
                literal = true;
                ++i;
            }
        } else if (i < postfix.size() && (postfix[i] | 0x20) == 'm') {
            if (markSeen)
                fail("inorrect switch", postfix);
            markSeen = true;
            ++i;
            mark = NameMark::StrictFile;
            if (i < postfix.size() && postfix[i] == '-') {
                mark = NameMark::FileOrDir;
                ++i;
            } else if (i < postfix.size() && postfix[i] == '2') {
                mark = NameMark::StrictFileIfWildcard;
                ++i;
            }
        } else {
            break;
        }
    }
    if (postfix.size() < i + 2)
        fail("Too short switch", postfix);
    const std::string text = postfix.substr(i + 1);
    if (postfix[i] == '!') {
        to.push_back(NameItem{text, literal, recursion, mark});
        return;
    }
    if (postfix[i] != '@')
        fail("Incorrect wildcard type marker", postfix);
    for (std::string& name : readListFile(text, codePage))
        to.push_back(NameItem{std::move(name), literal, recursion, mark});
}

bool parseUInt32(std::string_view text, uint32_t& value)
{
    if (text.empty())
        return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
        if (v > UINT32_MAX)
            return false;
    }
    value = static_cast<uint32_t>(v);
    return true;
}

// -scs and -scc: a code page number, or a name; -scc takes the one-byte charsets only.
uint32_t parseCharset(const std::string& text, bool byteOnly)
{
    uint32_t number = 0;
    if (parseUInt32(text, number) && number < (1u << 16))
        return number;
    const std::string name = asciiLower(text);
    if (name == "utf-8")
        return kCodePageUtf8;
    if (name == "win")
        return 0;  // the system's code page: UTF-8 here
    if (name == "dos")
        return 1;
    if (!byteOnly && name == "utf-16le")
        return kCodePageUtf16Le;
    if (!byteOnly && name == "utf-16be")
        return kCodePageUtf16Be;
    fail("Unsupported charset:", name);
}

// -slp: "-", or an optional risk level, then ":"-separated page-size settings.
void checkLargePages(const std::string& text)
{
    if (text == "-")
        return;
    size_t index = 0;
    bool first = true;
    while (index < text.size()) {
        const size_t colon = text.find(':', index);
        const std::string part = text.substr(index, colon == std::string::npos ? std::string::npos : colon - index);
        index = colon == std::string::npos ? text.size() : colon + 1;
        const bool isStart = first;
        first = false;
        if (part.empty())
            continue;
        uint32_t value = 0;
        if (isStart) {
            if (parseUInt32(part, value))
                continue;
        } else if (startsWithIgnoreCase(part, "ps")) {
            if (parseUInt32(std::string_view(part).substr(2), value) && value < 64)
                continue;
        } else if (startsWithIgnoreCase(part, "min")) {
            if (parseUInt32(std::string_view(part).substr(3), value) && value < 64)
                continue;
        } else if (equalsIgnoreAsciiCase(part, "failstop") || equalsIgnoreAsciiCase(part, "nomadvise") ||
                   equalsIgnoreAsciiCase(part, "nohuge")) {
            continue;
        }
        fail("Unsupported switch postfix for -slp", text);
    }
}

// One -u postfix: pairs of a state letter and an action digit, then optionally "!" and the name of
// another archive to write. "-u-" leaves the command's own archive alone.
void parseUpdateSwitch(CommandOptions& options, const std::string& text, const UpdateActionSet& defaults)
{
    static constexpr char kStates[] = "pqrxyzw";
    // An action that a state cannot take: a file only in the archive (or not selected) cannot be
    // compressed, a file only on disk cannot be copied.
    static constexpr int kRefused[] = {2, 2, 1, -1, -1, -1, -1};
    if (text == "-") {
        if (options.updateArchiveItself) {
            options.updateArchiveItself = false;
            options.updateTargets.erase(options.updateTargets.begin());
        }
        return;
    }
    UpdateActionSet actions = defaults;
    size_t i = 0;
    while (i < text.size()) {
        const char* state = std::strchr(kStates, text[i] | 0x20);
        if (text[i] == 0 || (static_cast<unsigned char>(text[i]) & 0x80) || !state)
            break;
        ++i;
        if (i >= text.size() || text[i] < '0' || text[i] > '3')
            fail("incorrect update switch command", text);
        const int index = static_cast<int>(state - kStates);
        const int action = text[i] - '0';
        if (kRefused[index] == action)
            fail("incorrect update switch command", text);
        actions[static_cast<size_t>(index)] = static_cast<UpdateAction>(action);
        ++i;
    }
    if (i == text.size()) {
        if (options.updateArchiveItself)
            options.updateTargets.front().actions = actions;
        return;
    }
    if (text[i] != '!' || i + 1 == text.size())
        fail("incorrect update switch command", text);
    options.updateTargets.push_back(UpdateTarget{text.substr(i + 1), actions});
}

}  // namespace brambole::engine::switches

#include "engine/command_line.h"

#include "engine/engine_error.h"
#include "engine/list_file.h"
#include "engine/text_convert.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace brambole::engine {

namespace {

struct CommandName {
    const char* name;
    CommandGroup group;
};

constexpr CommandName kCommandNames[] = {
    {"a", CommandGroup::Update},  {"u", CommandGroup::Update},    {"d", CommandGroup::Update},
    {"rn", CommandGroup::Update}, {"e", CommandGroup::Extract},   {"x", CommandGroup::Extract},
    {"t", CommandGroup::Extract}, {"l", CommandGroup::List},      {"b", CommandGroup::Benchmark},
    {"i", CommandGroup::Info},    {"h", CommandGroup::Hash},
};

// The offending text goes on a line of its own, after the message, as the front end writes it.
[[noreturn]] void fail(std::string_view message, std::string_view what)
{
    std::string text(message);
    if (!what.empty()) {
        text += '\n';
        text += what;
    }
    throw CommandLineError{std::move(text)};
}

// How the text after a switch key is read, as the front end reads it.
enum class Form {
    Simple,  // nothing may follow
    Minus,   // nothing or "-"
    Char,    // one character of a set (or nothing, when the minimum length is 0)
    String,  // any text of at least the minimum length
};

enum class SwitchId {
    Help, DisableHeaders, DisablePercents, ShowTime, LogLevel, OutputStream, ErrorStream, PercentStream, Yes,
    ShowDialog, OverwriteMode, Type, ExcludeType, Method, OutputDir, WorkDir, Include, Exclude,
    ArchiveInclude, ArchiveExclude, NoArchiveName, Update, Volume, Recurse, Affinity, Sfx, Email, Hash,
    HashDir, ExtractMemLimit, StdIn, StdOut, LargePages, ListFileCharset, ConsoleCharset, Technical,
    ListFields, ListPathSlash, ListTimestampUtc, PreserveATime, ShareForWrite, StopAfterOpenError,
    CaseSensitive, ArchiveNameMode, MarkMode, NoWildcards, ElimDup, FullPathMode, OutDirMode, HardLinks,
    SymLinksDangerous, SymLinks, NtSecurity, StoreOwnerId, StoreOwnerName, ZoneFile, AltStreams,
    ReplaceColon, WriteToAltStreamIfColon, NameTrailReplace, DeleteAfterCompressing, SetArchiveTime,
    Password, Count
};

struct SwitchSpec {
    const char* key;  // lower case, without the leading "-"
    SwitchId id;
    Form form;
    bool multiple = false;  // may be given more than once
    unsigned minLength = 0;
    const char* chars = nullptr;  // Form::Char
};

// The key that matches the longest start of an argument wins ("snld" over "snl", "bso" over "b...").
constexpr SwitchSpec kSwitches[] = {
    {"?", SwitchId::Help, Form::Simple},
    {"h", SwitchId::Help, Form::Simple},
    {"-help", SwitchId::Help, Form::Simple},
    {"ba", SwitchId::DisableHeaders, Form::Simple},
    {"bd", SwitchId::DisablePercents, Form::Simple},
    {"bt", SwitchId::ShowTime, Form::Simple},
    {"bb", SwitchId::LogLevel, Form::String},
    {"bso", SwitchId::OutputStream, Form::Char, false, 1, "012"},
    {"bse", SwitchId::ErrorStream, Form::Char, false, 1, "012"},
    {"bsp", SwitchId::PercentStream, Form::Char, false, 1, "012"},
    {"y", SwitchId::Yes, Form::Simple},
    {"ad", SwitchId::ShowDialog, Form::Simple},
    {"ao", SwitchId::OverwriteMode, Form::Char, false, 1, "asut"},
    {"t", SwitchId::Type, Form::String, false, 1},
    {"stx", SwitchId::ExcludeType, Form::String, true, 1},
    {"m", SwitchId::Method, Form::String, true, 1},
    {"o", SwitchId::OutputDir, Form::String, false, 1},
    {"w", SwitchId::WorkDir, Form::String},
    {"i", SwitchId::Include, Form::String, true, 2},
    {"x", SwitchId::Exclude, Form::String, true, 2},
    {"ai", SwitchId::ArchiveInclude, Form::String, true, 2},
    {"ax", SwitchId::ArchiveExclude, Form::String, true, 2},
    {"an", SwitchId::NoArchiveName, Form::Simple},
    {"u", SwitchId::Update, Form::String, true, 1},
    {"v", SwitchId::Volume, Form::String, true, 1},
    {"r", SwitchId::Recurse, Form::Char, false, 0, "0-"},
    {"stm", SwitchId::Affinity, Form::String},
    {"sfx", SwitchId::Sfx, Form::String},
    {"seml", SwitchId::Email, Form::String},
    {"scrc", SwitchId::Hash, Form::String, true, 0},
    {"shd", SwitchId::HashDir, Form::String, false, 1},
    {"smemx", SwitchId::ExtractMemLimit, Form::String},
    {"si", SwitchId::StdIn, Form::String},
    {"so", SwitchId::StdOut, Form::Simple},
    {"slp", SwitchId::LargePages, Form::String},
    {"scs", SwitchId::ListFileCharset, Form::String},
    {"scc", SwitchId::ConsoleCharset, Form::String},
    {"slt", SwitchId::Technical, Form::Simple},
    {"slf", SwitchId::ListFields, Form::String, false, 1},
    {"slsl", SwitchId::ListPathSlash, Form::Minus},
    {"slmu", SwitchId::ListTimestampUtc, Form::Minus},
    {"ssp", SwitchId::PreserveATime, Form::Simple},
    {"ssw", SwitchId::ShareForWrite, Form::Simple},
    {"sse", SwitchId::StopAfterOpenError, Form::Simple},
    {"ssc", SwitchId::CaseSensitive, Form::Minus},
    {"sa", SwitchId::ArchiveNameMode, Form::Char, false, 1, "sea"},
    {"spm", SwitchId::MarkMode, Form::String},
    {"spd", SwitchId::NoWildcards, Form::Simple},
    {"spe", SwitchId::ElimDup, Form::Minus},
    {"spf", SwitchId::FullPathMode, Form::String},
    {"spo", SwitchId::OutDirMode, Form::Char, false, 1, "dcr"},
    {"snh", SwitchId::HardLinks, Form::Minus},
    {"snld", SwitchId::SymLinksDangerous, Form::String},
    {"snl", SwitchId::SymLinks, Form::Minus},
    {"sni", SwitchId::NtSecurity, Form::Simple},
    {"snoi", SwitchId::StoreOwnerId, Form::Minus},
    {"snon", SwitchId::StoreOwnerName, Form::Minus},
    {"snz", SwitchId::ZoneFile, Form::String},
    {"sns", SwitchId::AltStreams, Form::Minus},
    {"snr", SwitchId::ReplaceColon, Form::Simple},
    {"snc", SwitchId::WriteToAltStreamIfColon, Form::Simple},
    {"snt", SwitchId::NameTrailReplace, Form::Minus},
    {"sdel", SwitchId::DeleteAfterCompressing, Form::Simple},
    {"stl", SwitchId::SetArchiveTime, Form::Simple},
    {"p", SwitchId::Password, Form::String},
};

// What the command line said of one switch: every postfix of a switch that may be repeated.
struct SwitchResult {
    bool given = false;
    bool minus = false;
    int charIndex = -1;
    std::vector<std::string> postfixes;
    std::string whole;  // the first argument that gave it
};

bool startsWithIgnoreCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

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

// Reads one switch into its result, with the front end's rules for what may follow its key.
void parseSwitch(std::vector<SwitchResult>& results, const std::string& arg)
{
    const std::string_view body = std::string_view(arg).substr(1);
    const SwitchSpec* best = nullptr;
    size_t bestLength = 0;
    for (const SwitchSpec& spec : kSwitches) {
        const size_t length = std::strlen(spec.key);
        if ((best && length <= bestLength) || length > body.size())
            continue;
        if (startsWithIgnoreCase(body, spec.key)) {
            best = &spec;
            bestLength = length;
        }
    }
    if (!best)
        fail("Unknown switch:", arg);
    SwitchResult& result = results[static_cast<size_t>(best->id)];
    // "-h", "-?" and "--help" are one switch to the front end only by meaning; each is its own key.
    if (!best->multiple && result.given && best->id != SwitchId::Help)
        fail("Multiple instances for switch:", arg);
    if (!result.given)
        result.whole = arg;
    result.given = true;
    const std::string_view rest = body.substr(bestLength);
    if (rest.size() < best->minLength)
        fail("Too short switch:", arg);
    result.minus = false;
    result.charIndex = -1;
    switch (best->form) {
    case Form::Minus:
        if (rest.size() == 1) {
            if (rest[0] != '-')
                fail("Incorrect switch postfix:", arg);
            result.minus = true;
            return;
        }
        break;
    case Form::Char:
        if (rest.size() == 1) {
            const char* found = rest[0] ? std::strchr(best->chars, rest[0]) : nullptr;
            if (!found)
                fail("Incorrect switch postfix:", arg);
            result.charIndex = static_cast<int>(found - best->chars);
            return;
        }
        break;
    case Form::String:
        result.postfixes.emplace_back(rest);
        return;
    case Form::Simple:
        break;
    }
    if (!rest.empty())
        fail("Too long switch:", arg);
}

SwitchFlag flagOf(const SwitchResult& result)
{
    return SwitchFlag{result.given, result.given && !result.minus};
}

}  // namespace

UpdateActionSet defaultUpdateActions(const std::string& command)
{
    using A = UpdateAction;
    if (command == "a")
        return {A::Copy, A::Copy, A::Compress, A::Compress, A::Compress, A::Compress, A::Compress};
    if (command == "d")
        return {A::Copy, A::Ignore, A::Ignore, A::Ignore, A::Ignore, A::Ignore, A::Ignore};
    return {A::Copy, A::Copy, A::Compress, A::Copy, A::Compress, A::Copy, A::Compress};
}

CommandOptions parseCommandLine(const std::vector<std::string>& args)
{
    CommandOptions options;
    std::vector<SwitchResult> sw(static_cast<size_t>(SwitchId::Count));
    std::vector<NameItem> positional;
    bool switchesEnded = false;
    for (const std::string& arg : args) {
        if (arg.empty())
            continue;
        if (!switchesEnded && arg == "--") {
            switchesEnded = true;
            continue;
        }
        if (!switchesEnded && arg[0] == '-') {
            parseSwitch(sw, arg);
            continue;
        }
        positional.push_back(NameItem{arg, switchesEnded});
    }
    const auto given = [&](SwitchId id) { return sw[static_cast<size_t>(id)].given; };
    const auto result = [&](SwitchId id) -> const SwitchResult& { return sw[static_cast<size_t>(id)]; };
    const auto first = [&](SwitchId id) -> const std::string& { return result(id).postfixes.front(); };

    // First pass: what matters before the command is known.
    options.help = given(SwitchId::Help);
    options.yes = given(SwitchId::Yes);
    options.stdInMode = given(SwitchId::StdIn);
    if (options.stdInMode)
        options.stdInName = first(SwitchId::StdIn);
    options.stdOutMode = given(SwitchId::StdOut);
    options.disableHeaders = given(SwitchId::DisableHeaders);
    options.technicalMode = given(SwitchId::Technical);
    options.showTime = given(SwitchId::ShowTime);
    options.disablePercents = given(SwitchId::DisablePercents);
    if (given(SwitchId::ListFields))
        options.listFields = first(SwitchId::ListFields);
    options.listPathSlash = flagOf(result(SwitchId::ListPathSlash));
    options.listTimestampUtc = flagOf(result(SwitchId::ListTimestampUtc));
    bool messagesToStdOut = false;  // -bso1, -bse1 or -bsp1 given
    const auto stream = [&](SwitchId id, StreamTarget& target) {
        if (!given(id))
            return;
        target = static_cast<StreamTarget>(result(id).charIndex);
        messagesToStdOut = messagesToStdOut || target == StreamTarget::StdOut;
    };
    stream(SwitchId::OutputStream, options.outputStream);
    stream(SwitchId::ErrorStream, options.errorStream);
    stream(SwitchId::PercentStream, options.percentStream);
    if (given(SwitchId::LogLevel)) {
        const std::string& text = first(SwitchId::LogLevel);
        uint32_t level = 1;
        if (!text.empty() && !parseUInt32(text, level))
            fail("Unsupported switch postfix -bb", text);
        options.logLevel = static_cast<int>(std::min<uint32_t>(level, INT32_MAX));
    }
    if (given(SwitchId::CaseSensitive)) {
        options.caseSensitiveChange = true;
        options.caseSensitive = !result(SwitchId::CaseSensitive).minus;
    }
    if (given(SwitchId::LargePages)) {
        checkLargePages(first(SwitchId::LargePages));
        options.largePages = first(SwitchId::LargePages) != "-";
    }
    if (given(SwitchId::Affinity) && !first(SwitchId::Affinity).empty()) {
        const std::string& mask = first(SwitchId::Affinity);
        if (!std::all_of(mask.begin(), mask.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            fail("Unsupported switch postfix -stm", mask);
        options.affinityMask = mask;
    }

    if (options.help)
        return options;
    // With -so standard output carries the data alone.
    if (options.stdOutMode && messagesToStdOut)
        fail("I won't write data and program's messages to same stream", {});
    if (positional.empty())
        fail("Cannot find command", {});

    // The command itself must stand before "--".
    const NameItem commandItem = positional.front();
    positional.erase(positional.begin());
    const std::string command = asciiLower(commandItem.name);
    const auto found = std::find_if(std::begin(kCommandNames), std::end(kCommandNames),
                                    [&](const CommandName& c) { return command == c.name; });
    if (commandItem.literal || found == std::end(kCommandNames))
        fail("Unsupported command:", commandItem.name);
    options.command = command;
    options.group = found->group;

    // Second pass: names and the switches whose meaning depends on the command.
    for (const std::string& method : result(SwitchId::Hash).postfixes)
        options.hashMethods.push_back(method.empty() ? "CRC32" : method);
    if (given(SwitchId::HashDir))
        options.hashDir = first(SwitchId::HashDir);
    if (given(SwitchId::ExtractMemLimit)) {
        uint64_t limit = 0;
        if (!parseSize(first(SwitchId::ExtractMemLimit), limit))
            fail("Unsupported -smemx:", first(SwitchId::ExtractMemLimit));
        options.extractMemLimit = limit;
    }
    options.elimDup = flagOf(result(SwitchId::ElimDup));
    if (given(SwitchId::FullPathMode)) {
        const std::string& text = first(SwitchId::FullPathMode);
        if (text.empty())
            options.pathMode = PathMode::Absolute;
        else if (text == "2")
            options.pathMode = PathMode::Full;
        else
            fail("Unsupported -spf:", text);
    }
    options.nameTrailReplace = flagOf(result(SwitchId::NameTrailReplace));
    if (given(SwitchId::Recurse)) {
        const int index = result(SwitchId::Recurse).charIndex;
        options.recursion = index == 0 ? Recursion::WildcardOnly
                                       : index == 1 ? Recursion::NotRecursive : Recursion::Recursive;
    }
    options.noWildcards = given(SwitchId::NoWildcards);
    if (given(SwitchId::MarkMode)) {
        const std::string& text = first(SwitchId::MarkMode);
        if (text.empty())
            options.markMode = NameMark::StrictFile;
        else if (text == "-")
            options.markMode = NameMark::FileOrDir;
        else if (text == "2")
            options.markMode = NameMark::StrictFileIfWildcard;
        else
            fail("Unsupported -spm:", text);
    }
    if (given(SwitchId::ConsoleCharset))
        options.consoleCodePage = static_cast<int>(parseCharset(first(SwitchId::ConsoleCharset), true));
    if (given(SwitchId::ListFileCharset))
        options.listFileCodePage = parseCharset(first(SwitchId::ListFileCharset), false);

    const bool literal = options.noWildcards;
    for (const std::string& text : result(SwitchId::Include).postfixes)
        parseFilterNames(text, options.includes, literal, options.markMode, options.listFileCodePage);
    for (const std::string& text : result(SwitchId::Exclude).postfixes) {
        // "-xtd" and "-xtf" leave out every folder or every file.
        if (equalsIgnoreAsciiCase(text, "td"))
            options.excludeDirItems = true;
        else if (equalsIgnoreAsciiCase(text, "tf"))
            options.excludeFileItems = true;
        else
            parseFilterNames(text, options.excludes, literal, options.markMode, options.listFileCodePage);
    }

    options.noArchiveName = given(SwitchId::NoArchiveName);
    if (given(SwitchId::ArchiveNameMode))
        options.archiveNameMode = static_cast<ArchiveNameMode>(result(SwitchId::ArchiveNameMode).charIndex);

    for (auto& item : positional)
        item.mark = options.markMode;

    const bool needsArchive = options.group == CommandGroup::Update || options.group == CommandGroup::Extract ||
                              options.group == CommandGroup::List;
    if (options.stdOutMode && options.outputStream == StreamTarget::StdOut &&
        (options.group == CommandGroup::Update || options.group == CommandGroup::Extract))
        options.outputStream = StreamTarget::None;
    // Reading the archive from standard input, every name is an item to select; with -an the archives
    // come from -ai alone (and a new archive gets no name at all).
    const bool readsNamedArchives = options.noArchiveName ||
                                    (options.stdInMode && (options.group != CommandGroup::Update || command == "rn"));
    if (needsArchive && !readsNamedArchives) {
        if (positional.empty())
            fail("Cannot find archive name", {});
        if (positional.front().name.empty())
            fail("Archive name cannot by empty", {});
        options.haveArchiveName = true;
        options.archiveName = positional.front().name;
        options.archiveNameLiteral = positional.front().literal || options.noWildcards;
        positional.erase(positional.begin());
    }
    // Names or -i on the command line, whatever their lists hold: without any, every item is selected.
    const bool namesGiven = !positional.empty() || given(SwitchId::Include);
    // "@name" before "--" stands for the names of that list file.
    for (NameItem& item : positional) {
        if (item.literal || item.name[0] != '@') {
            options.names.push_back(std::move(item));
            continue;
        }
        for (std::string& name : readListFile(item.name.substr(1), options.listFileCodePage))
            options.names.push_back(NameItem{std::move(name), false, Recursion::Default, options.markMode});
    }
    for (NameItem& item : options.names)
        item.literal = item.literal || options.noWildcards;
    // Names were given and their lists held none: nothing is selected. With no -x either there is no
    // name at all to read an archive by, and the reference's front end refuses the command.
    options.selectsNothing = namesGiven && options.names.empty() && options.includes.empty();
    if (options.selectsNothing && options.excludes.empty() &&
        (options.group == CommandGroup::Extract || options.group == CommandGroup::List))
        fail("Cannot use absolute pathnames for this command", {});

    if (given(SwitchId::Password)) {
        options.passwordDefined = true;
        options.password = first(SwitchId::Password);
    }
    options.showDialog = given(SwitchId::ShowDialog);
    if (given(SwitchId::Type)) {
        options.types = splitTypes(first(SwitchId::Type));
        options.haveTypes = true;
    }
    options.excludedTypes = result(SwitchId::ExcludeType).postfixes;
    for (const std::string& text : result(SwitchId::Method).postfixes)
        options.properties.push_back(parseMethodProperty(text));
    options.ntSecurity = given(SwitchId::NtSecurity);
    options.altStreamsSwitch = flagOf(result(SwitchId::AltStreams));
    options.altStreams = options.altStreamsSwitch.isOn(false);
    options.hardLinks = flagOf(result(SwitchId::HardLinks));
    options.symLinks = flagOf(result(SwitchId::SymLinks));
    options.storeOwnerId = flagOf(result(SwitchId::StoreOwnerId));
    options.storeOwnerName = flagOf(result(SwitchId::StoreOwnerName));

    const bool extractOrList = options.group == CommandGroup::Extract || options.group == CommandGroup::List;
    if (extractOrList) {
        if (given(SwitchId::SymLinksDangerous)) {
            const std::string& text = first(SwitchId::SymLinksDangerous);
            uint32_t level = 9;
            if (!text.empty() && !parseUInt32(text, level))
                fail("Unsupported switch postfix -snld", text);
            options.symLinksDangerLevel = level;
        }
        options.replaceColonForAltStream = given(SwitchId::ReplaceColon);
        options.writeToAltStreamIfColon = given(SwitchId::WriteToAltStreamIfColon);
        options.preserveATime = given(SwitchId::PreserveATime);
        options.shareForWrite = given(SwitchId::ShareForWrite);
        if (given(SwitchId::ZoneFile)) {
            const std::string& text = first(SwitchId::ZoneFile);
            if (!text.empty() && text != "0" && text != "1" && text != "2")
                fail("Unsupported -snz:", text);
            options.zoneMode = text;
        }
        for (const std::string& text : result(SwitchId::ArchiveInclude).postfixes)
            parseFilterNames(text, options.archiveIncludes, literal, options.markMode, options.listFileCodePage);
        for (const std::string& text : result(SwitchId::ArchiveExclude).postfixes)
            parseFilterNames(text, options.archiveExcludes, literal, options.markMode, options.listFileCodePage);
        if (options.group == CommandGroup::Extract && given(SwitchId::OutputDir))
            options.outputDir = first(SwitchId::OutputDir);
        if (options.group == CommandGroup::Extract && given(SwitchId::OutDirMode))
            options.outDirMode = "dcr"[result(SwitchId::OutDirMode).charIndex];
        if (given(SwitchId::OverwriteMode)) {
            constexpr OverwriteMode modes[] = {OverwriteMode::Overwrite, OverwriteMode::Skip,
                                               OverwriteMode::RenameNew, OverwriteMode::RenameExisting};
            options.overwrite = modes[result(SwitchId::OverwriteMode).charIndex];
        }
    } else if (options.group == CommandGroup::Update) {
        if (given(SwitchId::ArchiveInclude))
            fail("-ai switch is not supported for this command", {});
        const UpdateActionSet defaults = defaultUpdateActions(command);
        options.updateTargets.push_back(UpdateTarget{{}, defaults});
        for (const std::string& text : result(SwitchId::Update).postfixes)
            parseUpdateSwitch(options, text, defaults);
        if (given(SwitchId::WorkDir))
            options.workingDir = first(SwitchId::WorkDir);
        if (given(SwitchId::Sfx)) {
            options.sfxMode = true;
            options.sfxModule = first(SwitchId::Sfx);
        }
        for (const std::string& text : result(SwitchId::Volume).postfixes)
            options.volumeSizes.push_back(parseVolumeSize(text, text));
        options.preserveATime = given(SwitchId::PreserveATime);
        options.shareForWrite = given(SwitchId::ShareForWrite);
        options.stopAfterOpenError = given(SwitchId::StopAfterOpenError);
        options.emailMode = given(SwitchId::Email);
        if (options.emailMode)
            options.emailAddress = first(SwitchId::Email);
        options.deleteAfterCompressing = given(SwitchId::DeleteAfterCompressing);
        options.setArchiveTimeFromNewest = given(SwitchId::SetArchiveTime);
        if (options.stdOutMode && options.emailMode)
            fail("stdout mode and email mode cannot be combined", {});
        if (command == "rn" && options.updateTargets.size() != 1)
            fail("Only one archive can be created with rename command", {});
    }
    // The hash command reads sources as the update group does.
    if (options.group == CommandGroup::Hash) {
        options.preserveATime = given(SwitchId::PreserveATime);
        options.shareForWrite = given(SwitchId::ShareForWrite);
    }
    return options;
}

void maskPasswordArguments(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        if (!arg)
            continue;
        if (std::strcmp(arg, "--") == 0)
            return;  // names after it are not switches
        if (arg[0] != '-' || (arg[1] != 'p' && arg[1] != 'P') || arg[2] == '\0')
            continue;
        // One "*" per character of the password, so that the argument still tells its length; the
        // bytes after them are cleared, so that nothing of a password of several-byte characters stays.
        const size_t bytes = std::strlen(arg + 2);
        const size_t characters = utf8ToWide(std::string_view(arg + 2, bytes)).size();
        std::memset(arg + 2, '*', characters);
        std::memset(arg + 2 + characters, 0, bytes - characters);
    }
}

}  // namespace brambole::engine

#include "engine/command_line.h"

#include "engine/engine_error.h"
#include "engine/list_file.h"
#include "engine/text_convert.h"

#include <algorithm>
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

[[noreturn]] void fail(std::string_view message, std::string_view what)
{
    std::string text(message);
    if (!what.empty()) {
        text += ' ';
        text += what;
    }
    throw CommandLineError{std::move(text)};
}

// How the text after a switch key is read.
enum class Postfix {
    None,         // nothing may follow
    Minus,        // nothing, "-" (or "0" where allowed)
    Digit,        // nothing or one digit up to a maximum
    Rest,         // any text, also empty
    NonEmpty,     // any text, not empty
};

enum class SwitchId {
    Help, HelpLong, OutputStream, ErrorStream, PercentStream, LogLevel, DisablePercents, Yes, Recurse,
    Type, ExcludeType, Method, Volume, Password, OutputDir, WorkDir, Include, Exclude, ArchiveInclude,
    ArchiveExclude, OverwriteMode,
    NoArchiveName, StdIn, StdOut, Technical, AltStreams, NoWildcards, CaseSensitive, Sfx, Hash,
};

struct SwitchSpec {
    const char* key;  // lower case, without the leading "-"
    SwitchId id;
    Postfix postfix;
    int maxDigit = 0;
};

// Longer keys first, so that "bso" wins over "b..." and "stx" over "s...".
constexpr SwitchSpec kSwitches[] = {
    {"-help", SwitchId::HelpLong, Postfix::None},
    {"scrc", SwitchId::Hash, Postfix::Rest},
    {"bso", SwitchId::OutputStream, Postfix::Digit, 2},
    {"bse", SwitchId::ErrorStream, Postfix::Digit, 2},
    {"bsp", SwitchId::PercentStream, Postfix::Digit, 2},
    {"stx", SwitchId::ExcludeType, Postfix::NonEmpty},
    {"slt", SwitchId::Technical, Postfix::None},
    {"sns", SwitchId::AltStreams, Postfix::Minus},
    {"spd", SwitchId::NoWildcards, Postfix::None},
    {"ssc", SwitchId::CaseSensitive, Postfix::Minus},
    {"sfx", SwitchId::Sfx, Postfix::Rest},
    {"bb", SwitchId::LogLevel, Postfix::Digit, 3},
    {"bd", SwitchId::DisablePercents, Postfix::None},
    {"ao", SwitchId::OverwriteMode, Postfix::NonEmpty},
    {"ai", SwitchId::ArchiveInclude, Postfix::NonEmpty},
    {"ax", SwitchId::ArchiveExclude, Postfix::NonEmpty},
    {"an", SwitchId::NoArchiveName, Postfix::None},
    {"si", SwitchId::StdIn, Postfix::Rest},
    {"so", SwitchId::StdOut, Postfix::None},
    {"?", SwitchId::Help, Postfix::None},
    {"h", SwitchId::Help, Postfix::None},
    {"y", SwitchId::Yes, Postfix::None},
    {"r", SwitchId::Recurse, Postfix::Rest},
    {"t", SwitchId::Type, Postfix::NonEmpty},
    {"m", SwitchId::Method, Postfix::NonEmpty},
    {"v", SwitchId::Volume, Postfix::NonEmpty},
    {"p", SwitchId::Password, Postfix::Rest},
    {"o", SwitchId::OutputDir, Postfix::NonEmpty},
    {"w", SwitchId::WorkDir, Postfix::Rest},
    {"i", SwitchId::Include, Postfix::NonEmpty},
    {"x", SwitchId::Exclude, Postfix::NonEmpty},
};

bool startsWithIgnoreCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

uint64_t parseVolumeSize(std::string_view text, std::string_view whole)
{
    uint64_t value = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        if (value > (UINT64_MAX - digit) / 10)
            fail("Incorrect volume size:", whole);
        value = value * 10 + digit;
    }
    if (i == 0)
        fail("Incorrect volume size:", whole);
    unsigned shift = 0;
    if (i < text.size()) {
        switch (text[i] | 0x20) {
        case 'b': shift = 0; break;
        case 'k': shift = 10; break;
        case 'm': shift = 20; break;
        case 'g': shift = 30; break;
        case 't': shift = 40; break;
        default: fail("Incorrect volume size:", whole);
        }
        ++i;
    }
    if (i != text.size() || value == 0 || (shift && value > (UINT64_MAX >> shift)))
        fail("Incorrect volume size:", whole);
    return value << shift;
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

std::vector<std::string> splitTypes(std::string_view text)
{
    std::vector<std::string> types;
    size_t start = 0;
    for (;;) {
        const auto dot = text.find('.', start);
        types.emplace_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return types;
}

// The names of "-i", "-x", "-ai" and "-ax": an optional recursion ("r", "r-", "r0"), then "!" and a
// name or "@" and a list file of names.
void parseFilterNames(std::string_view postfix, std::string_view whole, std::vector<NameItem>& to)
{
    size_t i = 0;
    Recursion recursion = Recursion::Default;
    if (i < postfix.size() && (postfix[i] | 0x20) == 'r') {
        ++i;
        recursion = Recursion::Recursive;
        if (i < postfix.size() && (postfix[i] == '-' || postfix[i] == '0')) {
            recursion = postfix[i] == '-' ? Recursion::NotRecursive : Recursion::WildcardOnly;
            ++i;
        }
    }
    if (i + 1 >= postfix.size() || (postfix[i] != '!' && postfix[i] != '@'))
        fail("Unsupported switch postfix:", whole);
    const std::string text(postfix.substr(i + 1));
    if (postfix[i] == '!') {
        to.push_back(NameItem{text, false, recursion});
        return;
    }
    for (std::string& name : readListFile(text))
        to.push_back(NameItem{std::move(name), false, recursion});
}

void applySwitch(CommandOptions& options, const SwitchSpec& spec, std::string_view postfix, std::string_view whole,
                 bool& messagesToStdOut)
{
    int digit = -1;
    switch (spec.postfix) {
    case Postfix::None:
        if (!postfix.empty())
            fail("Unsupported switch postfix:", whole);
        break;
    case Postfix::Minus:
        if (!postfix.empty() && postfix != "-")
            fail("Unsupported switch postfix:", whole);
        break;
    case Postfix::Digit:
        if (!postfix.empty()) {
            if (postfix.size() != 1 || postfix[0] < '0' || postfix[0] - '0' > spec.maxDigit)
                fail("Unsupported switch postfix:", whole);
            digit = postfix[0] - '0';
        }
        break;
    case Postfix::NonEmpty:
        if (postfix.empty())
            fail("Unsupported switch postfix:", whole);
        break;
    case Postfix::Rest:
        break;
    }

    switch (spec.id) {
    case SwitchId::Help:
    case SwitchId::HelpLong: options.help = true; break;
    case SwitchId::OutputStream:
        options.outputStream = static_cast<StreamTarget>(digit < 0 ? 1 : digit);
        messagesToStdOut = messagesToStdOut || options.outputStream == StreamTarget::StdOut;
        break;
    case SwitchId::ErrorStream:
        options.errorStream = static_cast<StreamTarget>(digit < 0 ? 2 : digit);
        messagesToStdOut = messagesToStdOut || options.errorStream == StreamTarget::StdOut;
        break;
    case SwitchId::PercentStream:
        options.percentStream = static_cast<StreamTarget>(digit < 0 ? 1 : digit);
        messagesToStdOut = messagesToStdOut || options.percentStream == StreamTarget::StdOut;
        break;
    case SwitchId::LogLevel: options.logLevel = digit < 0 ? 1 : digit; break;
    case SwitchId::DisablePercents: options.disablePercents = true; break;
    case SwitchId::Yes: options.yes = true; break;
    case SwitchId::Recurse:
        if (postfix.empty())
            options.recursion = Recursion::Recursive;
        else if (postfix == "-")
            options.recursion = Recursion::NotRecursive;
        else if (postfix == "0")
            options.recursion = Recursion::WildcardOnly;
        else
            fail("Unsupported switch postfix:", whole);
        break;
    case SwitchId::Type:
        options.types = splitTypes(postfix);
        options.haveTypes = true;
        break;
    case SwitchId::ExcludeType: options.excludedTypes.emplace_back(postfix); break;
    case SwitchId::Method: options.properties.push_back(parseMethodProperty(postfix)); break;
    case SwitchId::Volume: options.volumeSizes.push_back(parseVolumeSize(postfix, whole)); break;
    case SwitchId::Password:
        options.passwordDefined = true;
        options.password = std::string(postfix);
        break;
    case SwitchId::OutputDir: options.outputDir = std::string(postfix); break;
    case SwitchId::WorkDir: options.workingDir = std::string(postfix); break;
    case SwitchId::Include: parseFilterNames(postfix, whole, options.includes); break;
    case SwitchId::Exclude: parseFilterNames(postfix, whole, options.excludes); break;
    case SwitchId::ArchiveInclude: parseFilterNames(postfix, whole, options.archiveIncludes); break;
    case SwitchId::ArchiveExclude: parseFilterNames(postfix, whole, options.archiveExcludes); break;
    case SwitchId::OverwriteMode:
        if (postfix.size() != 1)
            fail("Unsupported switch postfix:", whole);
        switch (postfix[0] | 0x20) {
        case 'a': options.overwrite = OverwriteMode::Overwrite; break;
        case 's': options.overwrite = OverwriteMode::Skip; break;
        case 'u': options.overwrite = OverwriteMode::RenameNew; break;
        case 't': options.overwrite = OverwriteMode::RenameExisting; break;
        default: fail("Unsupported switch postfix:", whole);
        }
        break;
    case SwitchId::NoArchiveName: options.noArchiveName = true; break;
    case SwitchId::StdIn:
        options.stdInMode = true;
        options.stdInName = std::string(postfix);
        break;
    case SwitchId::StdOut: options.stdOutMode = true; break;
    case SwitchId::Technical: options.technicalMode = true; break;
    case SwitchId::AltStreams: options.altStreams = postfix.empty(); break;
    case SwitchId::NoWildcards: options.noWildcards = true; break;
    case SwitchId::CaseSensitive:
        options.caseSensitiveChange = true;
        options.caseSensitive = postfix.empty();
        break;
    case SwitchId::Sfx:
        options.sfxMode = true;
        options.sfxModule = std::string(postfix);
        break;
    case SwitchId::Hash: options.hashMethods.emplace_back(postfix.empty() ? "CRC32" : postfix); break;
    }
}

void parseSwitch(CommandOptions& options, std::string_view arg, bool& messagesToStdOut)
{
    const std::string_view body = arg.substr(1);
    for (const SwitchSpec& spec : kSwitches) {
        if (startsWithIgnoreCase(body, spec.key)) {
            applySwitch(options, spec, body.substr(std::strlen(spec.key)), arg, messagesToStdOut);
            return;
        }
    }
    fail("Unknown switch:", arg);
}

}  // namespace

CommandOptions parseCommandLine(const std::vector<std::string>& args)
{
    CommandOptions options;
    std::vector<NameItem> positional;
    bool switchesEnded = false;
    bool messagesToStdOut = false;  // -bso1, -bse1 or -bsp1 given
    for (size_t index = 0; index < args.size(); ++index) {
        const std::string& arg = args[index];
        if (arg.empty())
            continue;
        if (!switchesEnded && arg == "--") {
            switchesEnded = true;
            continue;
        }
        if (!switchesEnded && arg.size() > 1 && arg[0] == '-') {
            parseSwitch(options, arg, messagesToStdOut);
            continue;
        }
        positional.push_back(NameItem{arg, switchesEnded});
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

    if (options.noWildcards)
        for (auto* items : {&positional, &options.includes, &options.excludes, &options.archiveIncludes,
                            &options.archiveExcludes})
            for (auto& item : *items)
                item.literal = true;

    const bool needsArchive = options.group == CommandGroup::Update || options.group == CommandGroup::Extract ||
                              options.group == CommandGroup::List;
    if (options.stdOutMode && options.outputStream == StreamTarget::StdOut &&
        (options.group == CommandGroup::Update || options.group == CommandGroup::Extract))
        options.outputStream = StreamTarget::None;
    // Reading the archive from standard input, every name is an item to select; with -an the archives
    // come from -ai alone.
    const bool readsNamedArchives = options.group != CommandGroup::Update && (options.stdInMode || options.noArchiveName);
    if (needsArchive && !readsNamedArchives) {
        if (positional.empty()) {
            fail("Cannot find archive name", {});
        } else {
            options.haveArchiveName = true;
            options.archiveName = positional.front().name;
            options.archiveNameLiteral = positional.front().literal;
            positional.erase(positional.begin());
        }
    }
    options.names = std::move(positional);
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

#include "engine/switch_table.h"

#include "engine/engine_error.h"
#include "engine/text_convert.h"

#include <cstring>

namespace brambole::engine::switches {

namespace {

// How the text after a switch key is read, as the front end reads it.
enum class Form {
    Simple,  // nothing may follow
    Minus,   // nothing or "-"
    Char,    // one character of a set (or nothing, when the minimum length is 0)
    String,  // any text of at least the minimum length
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

}  // namespace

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

bool startsWithIgnoreCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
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

}  // namespace brambole::engine::switches

/*
 * Parses the command line against a table of lzip's options. Each argument is taken as a file
 * name, "--", a long option, or a cluster of short options, and every recognized option goes
 * through apply, which sets fields of LunzipOptions. Long names are found by exact match or unique
 * prefix, and short names by a table scan. Options take effect in command-line order, so a later
 * one overrides an earlier one that sets the same field: a level versus "-s" or "-m", "-d" versus
 * "-t", "-q" versus "-v".
 */
#include "lunzip/options.h"

#include "lunzip/number_argument.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// Ten table rows share Id::level, and apply tells them apart by their short name.
enum class Id {
    level, trailingError, memberSize, toStdout, decompress, force, recompress, help, keep, matchLength,
    threads, output, quiet, dictionarySize, volumeSize, test, verbose, version, looseTrailing,
};

struct OptionDef
{
    char shortName;          // 0: long only
    const char* longName;    // nullptr: short only
    bool hasArgument;
    Id id;
};

// Long prefixes must be unique over this whole table: "--d" matches both decompress and
// dictionary-size and is refused, while "--de" picks decompress.
const OptionDef kOptions[] = {
    {'0', "fast", false, Id::level},        {'1', nullptr, false, Id::level},
    {'2', nullptr, false, Id::level},       {'3', nullptr, false, Id::level},
    {'4', nullptr, false, Id::level},       {'5', nullptr, false, Id::level},
    {'6', nullptr, false, Id::level},       {'7', nullptr, false, Id::level},
    {'8', nullptr, false, Id::level},       {'9', "best", false, Id::level},
    {'a', "trailing-error", false, Id::trailingError},
    {'b', "member-size", true, Id::memberSize},
    {'c', "stdout", false, Id::toStdout},
    {'d', "decompress", false, Id::decompress},
    {'f', "force", false, Id::force},
    {'F', "recompress", false, Id::recompress},
    {'h', "help", false, Id::help},
    {'k', "keep", false, Id::keep},
    {'m', "match-length", true, Id::matchLength},
    {'n', "threads", true, Id::threads},
    {'o', "output", true, Id::output},
    {'q', "quiet", false, Id::quiet},
    {'s', "dictionary-size", true, Id::dictionarySize},
    {'S', "volume-size", true, Id::volumeSize},
    {'t', "test", false, Id::test},
    {'v', "verbose", false, Id::verbose},
    {'V', "version", false, Id::version},
    {0, "loose-trailing", false, Id::looseTrailing},
};

// A number that cannot be read is told and counts as 0, as lzip has it: decoding and testing do not use
// it, and compressing then fails for the encoder's invalid argument.
void badNumber(NumberError e, LunzipOptions& o, int& value)
{
    // A readable number is left exactly as the parser set it.
    if (e == NumberError::none)
        return;
    // Only a bad or missing number gets the help hint; a bad multiplier or a value out of limits
    // is told without it.
    o.badNumbers.push_back({numberErrorText(e), e == NumberError::badOrMissing});
    // The zero is needed for "-s", because parseDictionarySize leaves `bytes` at its earlier value
    // on error.
    value = 0;
}

void apply(const OptionDef& def, char shortName, const std::string& argument, LunzipOptions& o)
{
    switch (def.id) {
    case Id::level:
        // Level rows have short names '0' to '9', and "--fast" and "--best" pass their row's short
        // name, so the index is always 0 to 9; for example "-3" sets 2097152 and 8.
        o.dictionarySize = kCompressionLevels[shortName - '0'].dictionarySize;
        o.matchLength = kCompressionLevels[shortName - '0'].matchLength;
        break;
    case Id::matchLength: {
        std::int64_t value = 0;
        const NumberError e = parseNumberArgument(argument, 5, 273, value);
        // On error the parser does not write `value`, so it stays 0 here.
        o.matchLength = int(value);
        badNumber(e, o, o.matchLength);
        break;
    }
    case Id::dictionarySize:
        badNumber(parseDictionarySize(argument, o.dictionarySize), o, o.dictionarySize);
        break;
    case Id::decompress: o.mode = LunzipOptions::Mode::decompress; break;
    case Id::test: o.mode = LunzipOptions::Mode::test; break;
    case Id::toStdout: o.toStdout = true; break;
    case Id::force: o.force = true; break;
    case Id::keep: o.keep = true; break;
    case Id::recompress: o.recompress = true; break;
    case Id::trailingError: o.trailingError = true; break;
    case Id::looseTrailing: o.looseTrailing = true; break;
    case Id::help: o.help = true; break;
    case Id::version: o.version = true; break;
    // "-q" sets -1 outright, so "-v -q" gives -1 while "-q -v" gives 0.
    case Id::quiet: o.verbosity = -1; break;
    case Id::verbose: o.verbosity = std::min(o.verbosity + 1, 4); break;
    case Id::output: o.outputDir = argument; break;
    // Their argument is still consumed, so "-n 4" does not leave "4" as a file name.
    case Id::memberSize: case Id::threads: case Id::volumeSize: break;  // accepted and ignored
    }
}

const OptionDef* findShort(char c)
{
    for (const OptionDef& d : kOptions)
        if (d.shortName == c)
            return &d;
    return nullptr;
}

// Exact match first, else a unique prefix.
const OptionDef* findLong(std::string_view name, bool& ambiguous)
{
    ambiguous = false;
    const OptionDef* found = nullptr;
    for (const OptionDef& d : kOptions) {
        if (!d.longName)
            continue;
        const std::string_view full(d.longName);
        if (full == name)
            return &d;
        // An empty name, as in "--=x", is a prefix of every long name and so comes out ambiguous.
        if (full.substr(0, name.size()) == name) {
            if (found)
                ambiguous = true;
            found = &d;
        }
    }
    // An exact match has already returned above, even after earlier prefix hits.
    return ambiguous ? nullptr : found;
}

}  // namespace

bool parseLunzipOptions(int argc, char** argv, LunzipOptions& options, LunzipOptionError& error)
{
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        // A null argv entry is taken as an empty name.
        const std::string_view arg(argv[i] ? argv[i] : "");
        // "-", "" and anything not starting with '-' are file names, as is every argument after
        // "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            options.files.emplace_back(arg);  // "-" alone is a name too (standard input)
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg[1] == '-') {
            const std::string_view body = arg.substr(2);
            const size_t eq = body.find('=');
            // With no '=', eq is npos and the name is the whole body.
            const std::string_view name = body.substr(0, eq);
            bool ambiguous = false;
            const OptionDef* def = findLong(name, ambiguous);
            if (!def) {
                error = {std::string(ambiguous ? "option '--" : "unrecognized option '--") + std::string(name) +
                         (ambiguous ? "' is ambiguous" : "'")};
                return false;
            }
            std::string argument;
            if (def->hasArgument) {
                if (eq != std::string_view::npos)
                    argument = body.substr(eq + 1);
                else if (i + 1 < argc)
                    argument = argv[++i];
                else {
                    error = {std::string("option '--") + def->longName + "' requires an argument"};
                    return false;
                }
            } else if (eq != std::string_view::npos) {
                error = {std::string("option '--") + def->longName + "' doesn't allow an argument"};
                return false;
            }
            // Long-only rows pass a short name of 0, which apply uses only for levels.
            apply(*def, def->shortName, argument, options);
            continue;
        }
        // A cluster applies its letters in order: "-kfd" sets keep, then force, then decompress.
        for (size_t k = 1; k < arg.size(); ++k) {
            const OptionDef* def = findShort(arg[k]);
            if (!def) {
                // Options applied before the unknown letter stay set in `options`.
                error = {std::string("invalid option -- '") + arg[k] + "'"};
                return false;
            }
            std::string argument;
            if (def->hasArgument) {
                if (k + 1 < arg.size())
                    argument = arg.substr(k + 1);
                else if (i + 1 < argc)
                    argument = argv[++i];
                else {
                    error = {std::string("option requires an argument -- '") + arg[k] + "'"};
                    return false;
                }
                apply(*def, arg[k], argument, options);
                // The cluster's remaining characters were consumed as the argument, so scanning
                // stops here.
                break;
            }
            apply(*def, arg[k], argument, options);
        }
    }
    return true;
}

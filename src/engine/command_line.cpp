/*
 * Turns the argument list into a CommandOptions record, and masks password switches in argv in
 * place. parseCommandLine first sorts the arguments into switch results, which parseSwitch fills,
 * and positional names; the first "--" ends the switches and makes every later name literal. A
 * first pass reads the switches needed before the command is known and hands the options to the
 * streamsKnown callback. The command is then taken from the first name, and a second pass reads
 * names, list files and the switches whose meaning depends on the command's group.
 * defaultUpdateActions supplies the action set that each update command starts from.
 */
#include "engine/command_line.h"

#include "engine/engine_error.h"
#include "engine/list_file.h"
#include "engine/switch_postfixes.h"
#include "engine/switch_table.h"
#include "engine/text_convert.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace brambole::engine {

using namespace switches;

namespace {

// A command word and the group that decides which switches the second pass reads.
struct CommandName {
    const char* name;
    CommandGroup group;
};

// Matched against the lower-cased first name, so "X" also runs extraction.
constexpr CommandName kCommandNames[] = {
    {"a", CommandGroup::Update},  {"u", CommandGroup::Update},    {"d", CommandGroup::Update},
    {"rn", CommandGroup::Update}, {"e", CommandGroup::Extract},   {"x", CommandGroup::Extract},
    {"t", CommandGroup::Extract}, {"l", CommandGroup::List},      {"b", CommandGroup::Benchmark},
    {"i", CommandGroup::Info},    {"h", CommandGroup::Hash},
};

}  // namespace

// Each set holds seven actions and is the starting set of the update targets. "a" compresses in
// the last five slots. "d" keeps only the first slot's Copy and ignores the rest. Every other
// update command ("u", "rn") gets the alternating set.
UpdateActionSet defaultUpdateActions(const std::string& command)
{
    using A = UpdateAction;
    if (command == "a")
        return {A::Copy, A::Copy, A::Compress, A::Compress, A::Compress, A::Compress, A::Compress};
    if (command == "d")
        return {A::Copy, A::Ignore, A::Ignore, A::Ignore, A::Ignore, A::Ignore, A::Ignore};
    return {A::Copy, A::Copy, A::Compress, A::Copy, A::Compress, A::Copy, A::Compress};
}

CommandOptions parseCommandLine(const std::vector<std::string>& args,
                                const std::function<void(const CommandOptions&)>& streamsKnown)
{
    CommandOptions options;
    // One result per SwitchId, indexed by the enum's value; parseSwitch fills in the one that each
    // argument names.
    std::vector<SwitchResult> sw(static_cast<size_t>(SwitchId::Count));
    std::vector<NameItem> positional;
    bool switchesEnded = false;
    for (const std::string& arg : args) {
        if (arg.empty())
            continue;
        // Only the first "--" ends the switches; a later "--" is kept as a literal name.
        if (!switchesEnded && arg == "--") {
            switchesEnded = true;
            continue;
        }
        if (!switchesEnded && arg[0] == '-') {
            parseSwitch(sw, arg);
            continue;
        }
        // The second field marks the name literal when it came after "--".
        positional.push_back(NameItem{arg, switchesEnded});
    }
    const auto given = [&](SwitchId id) { return sw[static_cast<size_t>(id)].given; };
    const auto result = [&](SwitchId id) -> const SwitchResult& { return sw[static_cast<size_t>(id)]; };
    // Reads the first postfix; every call below is made only for a switch known to be given.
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
    // charIndex, the digit after the switch, is taken as the StreamTarget. Any stream sent to
    // standard output is remembered for the -so check.
    const auto stream = [&](SwitchId id, StreamTarget& target) {
        if (!given(id))
            return;
        target = static_cast<StreamTarget>(result(id).charIndex);
        messagesToStdOut = messagesToStdOut || target == StreamTarget::StdOut;
    };
    stream(SwitchId::OutputStream, options.outputStream);
    stream(SwitchId::ErrorStream, options.errorStream);
    stream(SwitchId::PercentStream, options.percentStream);
    // Called before the remaining switches are checked, so their failure messages already go to
    // the streams that -bso and -bse chose.
    if (streamsKnown)
        streamsKnown(options);
    if (given(SwitchId::LogLevel)) {
        const std::string& text = first(SwitchId::LogLevel);
        // -bb alone means level 1. The value is clamped so that the int stays non-negative:
        // 4000000000 becomes 2147483647.
        uint32_t level = 1;
        if (!text.empty() && !parseUInt32(text, level))
            fail("Unsupported switch postfix -bb", text);
        options.logLevel = static_cast<int>(std::min<uint32_t>(level, INT32_MAX));
    }
    if (given(SwitchId::CaseSensitive)) {
        options.caseSensitiveChange = true;
        // The minus form turns case sensitivity off. Without the switch, caseSensitiveChange stays
        // false.
        options.caseSensitive = !result(SwitchId::CaseSensitive).minus;
    }
    if (given(SwitchId::LargePages)) {
        checkLargePages(first(SwitchId::LargePages));
        // checkLargePages vets the postfix first; only "-" turns large pages off.
        options.largePages = first(SwitchId::LargePages) != "-";
    }
    if (given(SwitchId::Affinity) && !first(SwitchId::Affinity).empty()) {
        const std::string& mask = first(SwitchId::Affinity);
        // The affinity mask must be hex digits only; an empty postfix leaves affinityMask unset.
        if (!std::all_of(mask.begin(), mask.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            fail("Unsupported switch postfix -stm", mask);
        options.affinityMask = mask;
    }

    // With help no command is required, so "-h" alone succeeds.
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
    // A command word placed after "--" is rejected even when it names a real command.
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
        // -spf alone gives absolute paths and -spf2 full ones; any other postfix fails.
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
        // charIndex 0 maps to wildcard-only, 1 to not recursive, and anything else to recursive.
        options.recursion = index == 0 ? Recursion::WildcardOnly
                                       : index == 1 ? Recursion::NotRecursive : Recursion::Recursive;
    }
    options.noWildcards = given(SwitchId::NoWildcards);
    // Read before the filters and names below, which each take markMode when they are made.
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

    // With noWildcards set, every filter name is taken literally.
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

    // Every positional name takes the mark mode; names from list files get it when they are
    // created.
    for (auto& item : positional)
        item.mark = options.markMode;

    const bool needsArchive = options.group == CommandGroup::Update || options.group == CommandGroup::Extract ||
                              options.group == CommandGroup::List;
    // With -so, update and extract send their data to standard output, so messages bound there are
    // dropped.
    if (options.stdOutMode && options.outputStream == StreamTarget::StdOut &&
        (options.group == CommandGroup::Update || options.group == CommandGroup::Extract))
        options.outputStream = StreamTarget::None;
    // Reading the archive from standard input, every name is an item to select; with -an the archives
    // come from -ai alone (and a new archive gets no name at all).
    const bool readsNamedArchives = options.noArchiveName ||
                                    (options.stdInMode && (options.group != CommandGroup::Update || command == "rn"));
    // Otherwise the first remaining name is the archive; one that came after "--" is taken
    // literally too.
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
        // The name is never empty here, because empty arguments were skipped, so name[0] is in
        // range. An "@" name after "--" stays an ordinary name.
        if (item.literal || item.name[0] != '@') {
            options.names.push_back(std::move(item));
            continue;
        }
        // Names read from the list are not literal here; the loop below makes them literal under
        // noWildcards.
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
    // Kept as written; they are checked against the plug-in's formats when the command runs.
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
    // These switches are read only for the extract and list groups; other groups ignore them.
    if (extractOrList) {
        if (given(SwitchId::SymLinksDangerous)) {
            const std::string& text = first(SwitchId::SymLinksDangerous);
            // -snld alone gives level 9.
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
            // Accepts no postfix, or 0, 1 or 2.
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
            // charIndex picks from this array, so its order must match the order of the switch's
            // postfix characters.
            options.overwrite = modes[result(SwitchId::OverwriteMode).charIndex];
        }
    } else if (options.group == CommandGroup::Update) {
        if (given(SwitchId::ArchiveInclude))
            fail("-ai switch is not supported for this command", {});
        const UpdateActionSet defaults = defaultUpdateActions(command);
        // The first target, with an empty name, holds the command's default actions; the -u
        // postfixes are parsed against the same defaults.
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
        // Rename accepts only a single target; if the -u switches leave any other count, the
        // command fails.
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

// Overwrites, in place in argv, each -p or -P switch that has a postfix, up to the first "--".
void maskPasswordArguments(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        if (!arg)
            continue;
        if (std::strcmp(arg, "--") == 0)
            return;  // names after it are not switches
        // "-p" with no postfix is left as it is.
        if (arg[0] != '-' || (arg[1] != 'p' && arg[1] != 'P') || arg[2] == '\0')
            continue;
        // One "*" per character of the password, so that the argument still tells its length; the
        // bytes after them are cleared, so that nothing of a password of several-byte characters stays.
        const size_t bytes = std::strlen(arg + 2);
        // For example, "-pé1" holds 3 bytes but 2 wide characters, so it becomes "-p**" followed
        // by one zero byte.
        const size_t characters = utf8ToWide(std::string_view(arg + 2, bytes)).size();
        std::memset(arg + 2, '*', characters);
        std::memset(arg + 2 + characters, 0, bytes - characters);
    }
}

}  // namespace brambole::engine

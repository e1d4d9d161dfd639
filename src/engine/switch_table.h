#pragma once

// The switch table of the command line and the reading of one switch argument against it, as the
// front end reads them. Internal to the parser (command_line.cpp, switch_postfixes.cpp).

#include "engine/command_line.h"

#include <string>
#include <string_view>
#include <vector>

namespace brambole::engine::switches {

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

// What the command line said of one switch: every postfix of a switch that may be repeated.
struct SwitchResult {
    bool given = false;
    bool minus = false;
    int charIndex = -1;
    std::vector<std::string> postfixes;
    std::string whole;  // the first argument that gave it
};

// The offending text goes on a line of its own, after the message, as the front end writes it.
[[noreturn]] void fail(std::string_view message, std::string_view what);

bool startsWithIgnoreCase(std::string_view text, std::string_view prefix);

// Reads one switch into its result, with the front end's rules for what may follow its key.
void parseSwitch(std::vector<SwitchResult>& results, const std::string& arg);

SwitchFlag flagOf(const SwitchResult& result);

}  // namespace brambole::engine::switches

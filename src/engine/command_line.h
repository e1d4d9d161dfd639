#pragma once

// The engine's command line: "7z" <command> [switches...] [--] <archive> [names...].
//
// A switch is an argument that begins with "-" and stands before "--". After "--" every argument is
// a literal name: no switch, no wildcard. Names before "--" may hold the wildcards "*" and "?".
// Switch keys are matched without regard to case; "-p" and "-o" take the rest of the argument.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brambole::engine {

enum class CommandGroup { Update, Extract, List, Benchmark, Info, Hash };

// Where -bso/-bse/-bsp send their stream.
enum class StreamTarget { None = 0, StdOut = 1, StdErr = 2 };

// -r: not given, "-r", "-r-" or "-r0" (recurse only into names with wildcards).
enum class Recursion { Default, Recursive, NotRecursive, WildcardOnly };

// -ao: what an extraction does with files that exist.
enum class OverwriteMode { Ask, Overwrite, Skip, RenameNew, RenameExisting };

// -spm and the "m" of -i/-x: whether a name ending in "/" may match a file, and a plain one a folder.
enum class NameMark { FileOrDir, StrictFile, StrictFileIfWildcard };

struct NameItem {
    std::string name;
    bool literal = false;  // after "--" (or with -spd, or "-iw-!"): no wildcard matching
    // The name's own recursion ("-ir!", "-xr-!", "-xr0!"); Default: the command's.
    Recursion recursion = Recursion::Default;
    NameMark mark = NameMark::FileOrDir;
};

// A switch that may end in "-" (-snl, -snh, -sns, -spe, ...): given or not, and its value.
struct SwitchFlag {
    bool given = false;
    bool value = false;  // true without "-", false with it
    bool isOn(bool fallback) const { return given ? value : fallback; }
};

// -sa: the extension a new archive's name gets.
enum class ArchiveNameMode { Smart, Exact, Add };

// -spf: how source paths go into the archive.
enum class PathMode { Relative, Absolute, Full };

// -u: what an update does with an item in each of the seven states of an item (p, q, r, x, y, z, w).
enum class UpdateAction : uint8_t { Ignore = 0, Copy = 1, Compress = 2, Anti = 3 };
enum UpdateState { kStateNotMatched, kStateOnlyInArchive, kStateOnlyOnDisk, kStateArchiveNewer,
                   kStateArchiveOlder, kStateSame, kStateUnknownNewer, kUpdateStateCount };
using UpdateActionSet = std::array<UpdateAction, kUpdateStateCount>;

struct UpdateTarget {
    std::string archivePath;  // empty: the command's own archive
    UpdateActionSet actions{};
};

// A -m property: "x=5" gives {"x", "5"}, "he" gives {"he", ""} with hasValue false.
struct MethodProperty {
    std::string name;
    std::string value;
    bool hasValue = false;
};

constexpr uint32_t kCodePageUtf8 = 65001;
constexpr uint32_t kCodePageUtf16Le = 1200;
constexpr uint32_t kCodePageUtf16Be = 1201;

struct CommandOptions {
    std::string command;  // lower case: "a", "u", "d", "rn", "e", "x", "t", "l", "b", "i", "h"
    CommandGroup group = CommandGroup::Info;

    bool haveArchiveName = false;
    std::string archiveName;
    bool archiveNameLiteral = false;  // after "--" (or with -spd): no wildcard expansion
    std::vector<NameItem> names;      // file names after the archive (or every name for "h" and "b")
    std::vector<NameItem> includes;   // -i!name, -i@listfile
    std::vector<NameItem> excludes;   // -x!name, -x@listfile
    std::vector<NameItem> archiveIncludes;  // -ai: more archives to work on
    std::vector<NameItem> archiveExcludes;  // -ax: archives left out
    // Names or -i were given but every list file they named was empty: no item is selected, where a
    // command line without any name selects every item.
    bool selectsNothing = false;

    bool help = false;
    bool yes = false;                 // -y
    Recursion recursion = Recursion::Default;
    OverwriteMode overwrite = OverwriteMode::Ask;

    std::vector<std::string> types;           // -t, split at ".": the archive's levels, outermost first
    bool haveTypes = false;
    std::vector<std::string> excludedTypes;   // -stx
    std::vector<MethodProperty> properties;   // -m
    std::vector<uint64_t> volumeSizes;        // -v

    bool passwordDefined = false;             // -p present (its value may be empty)
    std::string password;                     // UTF-8

    std::optional<std::string> outputDir;     // -o
    std::optional<std::string> workingDir;    // -w (empty: the system's temporary folder)

    StreamTarget outputStream = StreamTarget::StdOut;    // -bso
    StreamTarget errorStream = StreamTarget::StdErr;     // -bse
    StreamTarget percentStream = StreamTarget::StdOut;   // -bsp (never drawn)
    int logLevel = 0;                                    // -bb
    bool disablePercents = false;                        // -bd

    bool technicalMode = false;     // -slt
    bool altStreams = false;        // -sns
    bool stdInMode = false;         // -si
    std::string stdInName;
    bool stdOutMode = false;        // -so (the command's own output then goes nowhere unless -bso says where)
    bool sfxMode = false;           // -sfx
    std::string sfxModule;
    bool noWildcards = false;       // -spd: names before "--" are literal too
    bool caseSensitiveChange = false;  // -ssc / -ssc-
    bool caseSensitive = true;
    std::vector<std::string> hashMethods;  // -scrc
    bool noArchiveName = false;     // -an

    bool showTime = false;          // -bt
    bool disableHeaders = false;    // -ba
    bool showDialog = false;        // -ad (a window of the Windows front end: nothing here)
    std::optional<std::string> affinityMask;  // -stm, hexadecimal
    bool emailMode = false;         // -seml (Windows mail only)
    std::string emailAddress;
    std::optional<std::string> hashDir;       // -shd
    std::optional<uint64_t> extractMemLimit;  // -smemx
    bool largePages = false;        // -slp
    uint32_t listFileCodePage = kCodePageUtf8;  // -scs
    int consoleCodePage = -1;       // -scc (-1: not given)
    std::optional<std::string> listFields;    // -slf
    SwitchFlag listPathSlash;       // -slsl
    SwitchFlag listTimestampUtc;    // -slmu
    bool preserveATime = false;     // -ssp
    bool shareForWrite = false;     // -ssw
    bool stopAfterOpenError = false;  // -sse
    ArchiveNameMode archiveNameMode = ArchiveNameMode::Smart;  // -sa
    NameMark markMode = NameMark::FileOrDir;  // -spm
    SwitchFlag elimDup;             // -spe
    PathMode pathMode = PathMode::Relative;  // -spf, -spf2
    std::optional<char> outDirMode; // -spo: 'd', 'c' or 'r'
    SwitchFlag hardLinks;           // -snh
    SwitchFlag symLinks;            // -snl
    SwitchFlag altStreamsSwitch;    // -sns, with its "-"
    std::optional<unsigned> symLinksDangerLevel;  // -snld
    bool ntSecurity = false;        // -sni
    SwitchFlag storeOwnerId;        // -snoi
    SwitchFlag storeOwnerName;      // -snon
    std::optional<std::string> zoneMode;  // -snz
    bool replaceColonForAltStream = false;  // -snr
    bool writeToAltStreamIfColon = false;   // -snc
    SwitchFlag nameTrailReplace;    // -snt
    bool deleteAfterCompressing = false;    // -sdel
    bool setArchiveTimeFromNewest = false;  // -stl
    bool excludeDirItems = false;   // -xtd
    bool excludeFileItems = false;  // -xtf

    // The update group: the archives to write, each with its action set. With "-u-" the command's
    // own archive is not among them.
    bool updateArchiveItself = true;
    std::vector<UpdateTarget> updateTargets;
};

// The default action set of an update command ("a", "u", "d"; "rn" as "u").
UpdateActionSet defaultUpdateActions(const std::string& command);

// Parses the arguments after the program name. Throws CommandLineError. `streamsKnown`, when given, is
// called as soon as the switches are read and the stream switches ("-bso", "-bse", "-bsp") are in
// `options`: the errors found after that (the command, names, list files, postfixes) go where those
// switches send them, as the front end's do.
CommandOptions parseCommandLine(const std::vector<std::string>& args,
                                const std::function<void(const CommandOptions&)>& streamsKnown = {});

// Overwrites, in place, the password of every password switch before "--": the switch then reads as
// "-p" and one "*" per character of the password. The vector's strings are the caller's; argv[0] is
// skipped.
void maskPasswordArguments(int argc, char** argv);

}  // namespace brambole::engine

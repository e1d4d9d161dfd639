#pragma once

// The engine's command line: "7z" <command> [switches...] [--] <archive> [names...].
//
// A switch is an argument that begins with "-" and stands before "--". After "--" every argument is
// a literal name: no switch, no wildcard. Names before "--" may hold the wildcards "*" and "?".
// Switch keys are matched without regard to case; "-p" and "-o" take the rest of the argument.

#include <cstdint>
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

struct NameItem {
    std::string name;
    bool literal = false;  // after "--" (or with -spd): no wildcard matching
    // The name's own recursion ("-ir!", "-xr-!", "-xr0!"); Default: the command's.
    Recursion recursion = Recursion::Default;
};

// A -m property: "x=5" gives {"x", "5"}, "he" gives {"he", ""} with hasValue false.
struct MethodProperty {
    std::string name;
    std::string value;
    bool hasValue = false;
};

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

    bool help = false;
    bool yes = false;                 // -y
    Recursion recursion = Recursion::Default;
    OverwriteMode overwrite = OverwriteMode::Ask;

    std::vector<std::string> types;           // -t, split at "." (outermost first)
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
};

// Parses the arguments after the program name. Throws CommandLineError.
CommandOptions parseCommandLine(const std::vector<std::string>& args);

// Overwrites, in place, the password of every password switch before "--": the switch then reads as
// "-p" and one "*" per character of the password. The vector's strings are the caller's; argv[0] is
// skipped.
void maskPasswordArguments(int argc, char** argv);

}  // namespace brambole::engine

#pragma once

#include <string>
#include <vector>

// lzip's compression levels, -0 to -9: the dictionary size and match length of each; level 6 is the
// default.
struct CompressionLevel { int dictionarySize; int matchLength; };
inline constexpr CompressionLevel kCompressionLevels[10] = {
    {1 << 16, 5},   {1 << 20, 5},  {3 << 19, 6},  {1 << 21, 8},   {3 << 20, 12},
    {1 << 22, 20},  {1 << 23, 36}, {1 << 24, 68}, {3 << 23, 132}, {1 << 25, 273},
};
inline constexpr CompressionLevel kDefaultCompression = kCompressionLevels[6];

struct LunzipOptionError
{
    std::string message;
    bool helpHint = true;  // followed by "Try '... --help' for more information."
};

// The lzip tool's command line. The option table is lzip's own, so that any lzip command line parses;
// "-b", "-n" and "-S" are accepted and ignored.
struct LunzipOptions
{
    enum class Mode { compress, decompress, test };
    Mode mode = Mode::compress;
    bool toStdout = false;         // -c: every output goes to standard output
    bool force = false;            // -f: the output may replace an existing file
    bool keep = false;             // -k: accepted; inputs are never deleted anyway
    bool recompress = false;       // -F: compress also files whose names say they are compressed
    bool trailingError = false;    // -a: data after the last member is an error
    bool looseTrailing = false;    // --loose-trailing: a damaged-looking header after a member is trailing data
    bool help = false;             // -h
    bool version = false;          // -V
    int verbosity = 0;             // -q gives -1, each -v adds one up to 4
    // Compression: a level (-0 ... -9) sets both, "-s" and "-m" set one; the last one given counts.
    int dictionarySize = kDefaultCompression.dictionarySize;  // -s
    int matchLength = kDefaultCompression.matchLength;        // -m
    std::string outputDir;         // -o: the folder that receives decoded files
    std::vector<std::string> files;
    // Numbers for "-m" and "-s" that could not be read, in the order given: told, and counted as 0.
    std::vector<LunzipOptionError> badNumbers;
};

// Parses argv[1..argc). Options may stand anywhere among the file names, short options may be grouped
// ("-kfd"), a short option's argument may be attached ("-o/dir") or follow, long options take "=ARG" or the
// next argument and may be abbreviated while unambiguous, and "--" ends the options. Returns false with
// `error` set on an unknown option, a missing argument and an argument given to an option that takes
// none. A number for "-m" or "-s" that cannot be read or lies outside its limits is no such error: it
// goes to `badNumbers`.
bool parseLunzipOptions(int argc, char** argv, LunzipOptions& options, LunzipOptionError& error);

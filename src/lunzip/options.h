#pragma once

#include <string>
#include <vector>

// The lzip tool's command line. The option table is lzip's own (so that any lzip command line parses),
// but only decoding and testing are carried out; the caller refuses the rest.
struct LunzipOptions
{
    enum class Mode { compress, decompress, test };
    Mode mode = Mode::compress;
    bool toStdout = false;         // -c: refused, the tool runs inside the application
    bool force = false;            // -f: the decoded file may replace an existing one
    bool keep = false;             // -k: accepted; inputs are never deleted anyway
    bool trailingError = false;    // -a: data after the last member is an error
    bool looseTrailing = false;    // --loose-trailing: a damaged-looking header after a member is trailing data
    bool help = false;             // -h
    bool version = false;          // -V
    int verbosity = 0;             // -q gives -1, each -v adds one up to 4
    std::string outputDir;         // -o: the folder that receives the output
    std::vector<std::string> files;
};

// Parses argv[1..argc). Options may stand anywhere among the file names, short options may be grouped
// ("-kfd"), a short option's argument may be attached ("-o/dir") or follow, long options take "=ARG" or the
// next argument and may be abbreviated while unambiguous, and "--" ends the options. Returns false with
// `error` set (for "Try '... --help'") on an unknown option, a missing argument or an argument given to an
// option that takes none.
bool parseLunzipOptions(int argc, char** argv, LunzipOptions& options, std::string& error);

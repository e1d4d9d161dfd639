#pragma once

// The lzip tool: compresses into lzip files and decodes lzip files (".lz", ".tlz", ".lzip", ".tar.lz",
// single and multimember) and lzma-alone files (".lzma") inside the application's process. It shares the
// engine's result record and cancel flag (engine/zip_engine.h), so it never runs beside an engine command.
//
// Command lines the application uses:
//   lunzip -k -f -d -o FOLDER -- ARCHIVE     decode ARCHIVE into FOLDER under lunzipOutputName()
//                                            (an ARCHIVE whose name leaves no file name, ".lz" or
//                                            "..lz", fails: the output would be a folder)
//   lunzip -t -- ARCHIVE                     decode and check without writing
// For everyone else it takes lzip's command line: without -d and -t it compresses (levels -0 to -9,
// -m, -s, -F) each FILE into FILE.lzip; "-c" writes every output to standard output, and standard input
// ("-" or no name at all) is read once and its result written to standard output. Decoding always
// takes its "-o" folder, also where its output goes to standard output.
//
// A file is taken as lzma-alone only when its 13-byte header is one that xz and 7-Zip both accept, and
// its stream must end the file; anything else that is no lzip member is "Bad magic number". Messages
// go to standard error under the program name "pdlzip", each file named once before its messages.
//
// The tool installs no signal handlers and never closes the process's standard streams. A named
// output goes to a temporary file in its folder that is renamed into place only after the whole file was
// written (and, when decoding, checked); "-f" lets that rename replace an existing file. A failure or a
// cancel leaves no partial file and leaves an existing file untouched.

#include <cstdint>
#include <string>
#include <string_view>

extern "C" {

// Runs one lzip command line on the calling thread. Clears the engine's result record and cancel flag,
// reports the input's size and the progress (bytes of the input consumed) in the record, and stops at
// the next 64 KiB step once the cancel flag is set. Returns 0 (success), 1 (cancelled) or 12
// (any failure). After a file decoded or tested without error the record's archive type is "lz" or
// "lzma" and its volume-set flag 0. Why a file failed is recorded also when "-q" silences it: a file
// whose data cannot be decoded (or written) names its one item, lunzipOutputName(), with the tool's
// message (ZipCommandItemProblems); any other failure is the command's error text (ZipCommandErrorText).
int32_t LunzipMain(int32_t argc, char** argv);

// The verbosity of the run in progress as its command line set it ("-q" -1, each "-v" one more; 0 until
// a command line was read). Lock-free, so that a signal handler may read it.
int32_t LunzipVerbosity();

}  // extern "C"

// The name a decoded file gets from the archive's path. The endings ".lzip", ".lz", ".tlz" and ".lzma"
// are tried in this order on a path longer than the ending, bytes compared exactly (letter case counts):
// the archive's file name (the part after the last "/") loses the ending, and ".tlz" becomes ".tar".
// A path with none of them gets ".unknown" appended to its file name.
//   a.lz -> a, a.tar.lz -> a.tar, a.tlz -> a.tar, a.tar.tlz -> a.tar.tar, a.LZ -> a.LZ.unknown,
//   x.gz -> x.gz.unknown
// A name that would leave no file name (/d/.lz, /d/..lz) cannot be decoded into a folder; it is given
// its file name with ".unknown" appended, by which the listing shows it and a failure names it.
// The application's listing of an lzip file names its one entry with this same function.
std::string lunzipOutputName(std::string_view archivePath);

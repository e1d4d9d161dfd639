#pragma once

// The archive engine's whole public surface. The application hands the engine an argument vector,
// exactly as a shell would hand it to a `7z` program, and gets back one result code. While a command
// runs the engine reports progress and a few facts about the opened archive in `g_sZipResult`, stops
// at its next check once the cancel flag is set, and calls back through the four hook pointers.
//
// One command runs at a time in the process: everything below is process-wide. The cancel flag and
// the progress counters are atomics because the application's progress timer and cancel button touch
// them from another thread, and the plug-in reports progress from its worker threads.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Engine result codes. The application compares them by raw value.
enum ZipResultCode : uint32_t {
    ZIP_RESULT_SUCCESS = 0,        // success, also success with warnings
    ZIP_RESULT_CANCELLED = 1,      // the cancel flag stopped the command
    ZIP_RESULT_OUT_OF_MEMORY = 8,
    ZIP_RESULT_PASSWORD = 10,      // password missing or wrong
    ZIP_RESULT_FAILED = 12,        // any other failure
};

// Size of the archive type text in the result record, terminator included.
inline constexpr int kZipArchiveTypeSize = 24;

// Result and progress record of the command that runs or ran last; cleared at the start of every
// engine and lzip command.
struct ZipResult {
    // 0 while a command runs unless a callback already recorded 10; the final code afterwards.
    std::atomic<int32_t> iResult{0};
    // Format name of the opened archive, NUL-terminated, at most 23 characters; empty when nothing
    // was opened. Written on the engine's thread, read by the application after the command.
    char szArchiveType[kZipArchiveTypeSize] = {};
    int32_t iSplitArchive = 0;  // 1 when the opened archive is a volume set
    int32_t iVolumeNum = 0;     // number of volume files of an opened volume set, else 0
    // Progress: items during a listing, bytes otherwise. Read by the progress timer at any time.
    std::atomic<uint64_t> dwCompletedSize{0};
    std::atomic<uint64_t> dwTotalSize{0};
    // Compress and hash commands: sources that could not be read and were left out. Extract and test
    // commands: warnings of the archives as they were opened ("Headers Error"), so items may be
    // missing (ZipCommandWarnings says which). The command still succeeds (result 0), so a caller
    // must not take the work as whole when this is set.
    std::atomic<int32_t> iWarningCount{0};
};

// Size in bytes of the buffer handed to the password hook.
inline constexpr int kZipPasswordBufferSize = 2048;
// Size in bytes of the raw name handed to the entry-name hook (terminator included), and in code
// points of its output buffer (terminator included).
inline constexpr int kZipNameBufferSize = 512;

extern "C" {

// The kind of a listed item: its low bit tells a file (1) from a folder (0). An anti-item (a 7z
// update's record that the entry was deleted, which extraction takes away rather than writes) carries
// kZipListAnti besides: 2 for a folder, 3 for a file.
enum : int32_t { kZipListFolder = 0, kZipListFile = 1, kZipListAnti = 2 };

// One call per listed item: path (UTF-8), modification time ("YYYY-MM-DD HH:MM:SS" local time, or
// empty), attributes ("DRHSA" with "." for unset bits, or empty), kind (above), unpacked size, and a
// time value that is always 0. The texts are valid only during the call.
typedef void (*ZipListArchiveCallback)(const char* pFileName, const char* pMDateTime, const char* pAttribute,
                                       int32_t iType, int64_t dwSize, int64_t dwTime);

// Asked for a password: write it as NUL-terminated UTF-8 into pPassword, which holds iBufferSize
// (kZipPasswordBufferSize) zero bytes; at most iBufferSize - 1 bytes of text.
typedef void (*ZipGetPasswordCallback)(char* pPassword, int32_t iBufferSize);

// Wide-text conversion hook: installed by the application, never called by the engine.
typedef bool (*ZipConvertStringCallback)(const char32_t* pContent, char32_t* pOutput, int32_t iOutputCapacity);

// Decodes a raw 8-bit entry name: pContent holds iContentLen bytes and a terminating zero. The hook
// writes the decoded name as Unicode code points followed by a zero into pOutput, which holds
// iOutputCapacity zeroed units, and returns true; false leaves the name as it was read.
typedef bool (*ZipAutoConvertStringCallback)(const char* pContent, int32_t iContentLen, char32_t* pOutput,
                                             int32_t iOutputCapacity);

// Decodes the raw names of one archive together, so that one decision (one code page) holds for the
// whole archive and a folder reads like the entries inside it. pNames holds iCount names, each
// followed by a zero byte (iNamesLen bytes in all, the zeros included), in the archive's order. The
// hook writes the decoded names in the same order into pOutput, which holds iOutputCapacity zeroed
// units: each name as code points followed by a zero unit, where an empty name (the zero alone)
// leaves that name undecoded. False leaves every name undecoded. When this hook is installed the
// engine asks it instead of the one-name hook; a name left undecoded keeps its stored bytes.
typedef bool (*ZipAutoConvertArchiveCallback)(const char* pNames, int32_t iNamesLen, int32_t iCount,
                                              char32_t* pOutput, int32_t iOutputCapacity);

// Asked at every cancel check (ZipIsNeedCancelProcess), on the thread that checks, before the flag is
// read. A hook that sets the flag (ZipSetCancelProcess) stops the command at that very check. The
// application leaves it empty; the tests cancel through it at a point of the command they choose (so
// much progress in the result record, so much of a file written), which a thread of their own racing the
// command would miss on a loaded machine.
typedef void (*ZipCancelCheckCallback)(void);

// Asked on the writing thread before the engine or the lzip tool writes `size` bytes of an item's data
// to a file, or of an archive it makes; a hook that sets the cancel flag (ZipSetCancelProcess) stops the command before those
// bytes reach the disk. The application watches the room left on its scratch disk through it: a check
// between writes would come too late when one write is larger than what is left.
typedef void (*ZipOutputWriteCallback)(uint64_t size);

// Runs one command (argv[0] "7z", then the command, its switches, "--", the archive and names) on the
// calling thread and returns a ZipResultCode. The strings must be writable: the characters after
// "-p" of a password switch are overwritten with "*" in place.
int32_t ZipExecuteCommand(int32_t argc, char** argv);

// Sets the cancel flag; callable from any thread and from inside a hook.
void ZipSetCancelProcess(void);

// 1 when the cancel flag is set, else 0. Every cancel check of the engine and of the lzip tool goes
// through here, and asks the cancel check hook first when one is set.
int32_t ZipIsNeedCancelProcess(void);

// Asks the output write hook, if any, about `size` bytes about to be written: 1 when the command is to
// stop before writing them (the cancel flag is set), else 0.
int32_t ZipIsWriteRefused(uint64_t size);

// Always 1.
int32_t Test7Zip(void);

// Whether a command that read an archive (listing, extracting, testing) leaves it open for the next
// command on the same archive, which then skips opening it again (kept_archive.h says when it may).
// Off at start; turning it off releases what is kept.
void ZipSetKeepArchivesOpen(int32_t keep);
// Lets the archive kept open go, if any, and returns at once; callable from any thread. Closing the
// handler of a large archive frees its whole directory: that happens on the engine's release thread,
// and a command that opens an archive afterwards waits until it is done. A command that uses the archive
// meanwhile closes it when it ends. Turning keeping off lets it go the same way.
void ZipReleaseKeptArchive(void);

// Runs release(context) once on the engine's release thread, after the archives let go of before, and
// returns at once: the application frees what it built of a large listing there, so that freeing it and
// closing the archive neither hold the calling thread nor meet in the allocator. `release` must not call
// the engine. At the process's end, what is still queued runs before the release thread ends.
void ZipReleaseInBackground(void (*release)(void* context), void* context);
// Waits until the release thread has done everything handed to it so far. Not from a release itself.
void ZipWaitForReleases(void);

}  // extern "C"

// Clears the cancel flag and fills the result record with zeros: the start of every engine and lzip
// command.
void ZipBeginCommand();

// An item the running command could not extract or test, or left out on purpose. An empty name
// stands for the archive as a whole (it could not be opened, or not read to its end).
struct ZipItemProblem {
    std::string name;  // as the archive names it (UTF-8)
    std::string reason;
    bool leftOut = false;  // refused on purpose (a link that leads out of the destination), not failed
};

// The problems of the command that runs or ran last: the first kZipItemProblemLimit of them in the
// order they happened, and how many there were in all. Cleared with the result record.
inline constexpr size_t kZipItemProblemLimit = 300;
struct ZipItemProblems {
    std::vector<ZipItemProblem> items;
    uint64_t total = 0;
};
// Any thread: the plug-in reports item results from its worker threads.
void ZipNoteItemProblem(std::string_view name, std::string_view reason, bool leftOut = false);
ZipItemProblems ZipCommandItemProblems();

// Why the command that runs or ran last failed as a whole, as its final error report says it ("Can
// not open output file x.7z: No space left on device"), also when its error stream was silenced;
// empty after a success or a cancel. Cleared with the result record.
std::string ZipCommandErrorText();
void ZipNoteCommandError(std::string_view text);

// The warnings the archives of the extract or test command that runs or ran last were opened with,
// one text each as its console tells them ("Headers Error"); the first kZipItemProblemLimit of them.
// Cleared with the result record.
void ZipNoteCommandWarning(std::string_view text);
std::vector<std::string> ZipCommandWarnings();

// The files the command that runs or ran last opened for the archive it read last: the archive file,
// then every further volume the plug-in asked for and got (".z01" of a split zip, ".part2.rar", ".002");
// and the volumes it asked for that were not there, whose coming would change the set. Cleared with the
// result record.
struct ZipOpenedFiles {
    std::vector<std::string> files;
    std::vector<std::string> absent;
};
void ZipNoteOpenedFiles(ZipOpenedFiles files);
ZipOpenedFiles ZipCommandOpenedFiles();

// The first volume of a set that the command that runs or ran last found there but could not open, or
// could not read again, for the archive it read last (its path, and the reason in the system's words:
// "Permission denied"); an empty path when none. Such a set is neither missing a volume nor damaged.
// Cleared with the result record.
struct ZipVolumeFailure {
    std::string path;
    std::string reason;
};
ZipVolumeFailure ZipCommandVolumeFailure();

// A password of any length, for a command-line tool that reads it from its input: the hook puts the text
// it read (UTF-8, every byte as read, the line end left out) into `password` and returns true; false
// when nothing could be read. A text holding a zero byte is refused, never cut there.
using ZipReadPasswordCallback = bool (*)(std::string& password);

extern std::atomic<bool> g_bCancelZipProcess;
extern ZipResult g_sZipResult;
extern std::atomic<ZipListArchiveCallback> g_pZipListArchiveCallback;
// The password hook answers in a buffer of kZipPasswordBufferSize bytes: a password that fills it with no
// zero byte left to end it does not fit, and the command refuses it rather than take part of it.
extern std::atomic<ZipGetPasswordCallback> g_pZipGetPasswordCallback;
// The update group's password question ("-p" alone, or a password needed while updating) asks this hook
// instead of the password hook when it is set; false breaks the command off. The command-line tool
// reads the line from its input; the application leaves this empty.
extern std::atomic<ZipReadPasswordCallback> g_pZipReadPasswordCallback;
// Asked when opening, extracting or testing needs a password that the command line did not give; false
// or an empty text leaves the password missing (result 10). The command-line tool reads it from its
// terminal; the application leaves this empty and asks the user itself before it runs the command
// again with "-p".
extern std::atomic<ZipReadPasswordCallback> g_pZipAskMissingPasswordCallback;
extern std::atomic<ZipConvertStringCallback> g_pZipConvertStringCallback;
extern std::atomic<ZipAutoConvertStringCallback> g_pZipAutoConvertStringCallback;
extern std::atomic<ZipAutoConvertArchiveCallback> g_pZipAutoConvertArchiveCallback;
// Called from any thread that checks the flag: the engine's, the lzip tool's and the plug-in's workers.
extern std::atomic<ZipCancelCheckCallback> g_pZipCancelCheckCallback;
// Called from any thread that writes an item's data.
extern std::atomic<ZipOutputWriteCallback> g_pZipOutputWriteCallback;

#pragma once

// What a handler says of an archive as it opens it, and how the commands tell it: its error and
// warning flags and texts, read from the handler; their console texts; and what a command says of an
// archive that did not open.

#include "engine/console.h"
#include "engine/open_chain.h"

#include <optional>
#include <string>

namespace brambole::engine {

// Reads what the level's handler reports of its archive once opened: the error and warning flags and
// the handler's own error and warning text, where the archive starts; and, in a stream of
// `streamSize` bytes (not known for standard input), data left after the archive's end or an archive
// that runs past the stream's end, which some handlers do not flag themselves (a damaged header that
// ends the archive early hides the items after it without a complaint from the handler).
void readOpenProblems(ArchiveLevel& level, std::optional<UInt64> streamSize);

// The text of archive error flags ("Unexpected end of archive", ...), one line per flag.
std::string archiveErrorFlagsText(UInt32 flags);
// Notes each error of the flags as a problem of the archive as a whole in the result record.
void noteArchiveErrorFlags(UInt32 flags);
// Notes each warning of the flags as a warning of the command in the result record.
void noteArchiveWarningFlags(UInt32 flags);

// The line that names a format which could not open the file: "Open ERROR: Can not open the file as
// [TYPE] archive" (WARNING for a file that another format then opened).
void writeTypeErrorLine(ConsoleStream& out, const std::string& typeName, bool warning = false);
// A level's errors and warnings as the front end reports them: "ERRORS:" and the error flags, the
// handler's error text after "ERROR = ", "WARNINGS:" and the warning flags, its warning text after
// "WARNING = ", each only when there is one.
void writeOpenErrorReport(ConsoleStream& out, const ArchiveLevel& level);

// Why an archive did not open, as the front end tells it: "Can not open encrypted archive. Wrong
// password?" when a password was asked for while opening; else, when a format took the file for its
// own (or a -t type named it) and still failed, the path (the inner item's, for an inner level), an
// end of line and that format's type error line; else "Can not open
// the file as archive". Then two ends of line and that format's errors and warnings. The reason, and
// the format's errors, are noted for the engine's callers too.
void writeOpenFailure(ConsoleStream& out, const std::string& path, const ArchiveLink& link, bool passwordAsked,
                      const PluginRegistry& registry);

// A volume of the set that is there and could not be opened, or read again: its path and the reason
// in the system's words ("Permission denied") on a line of their own, noted for the engine's callers.
// False, and nothing written, when no volume failed in this command.
bool writeVolumeFailure(ConsoleStream& out);
// The same as one text, "PATH : REASON"; empty when no volume failed.
std::string volumeFailureText();
// Notes the volume that failed as a problem of the command, named by its path, with its reason.
void noteVolumeFailureProblem();

}  // namespace brambole::engine

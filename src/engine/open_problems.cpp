/*
 * Reads the error and warning state a handler reports after opening, and turns it into console
 * text and notes in the result record. readOpenProblems fills an ArchiveLevel from the handler's
 * archive properties and checks the handler's physical size against the stream's size.
 * archiveErrorFlagsText turns flag bits into lines; writeOpenErrorReport prints them, and
 * forEachFlagText splits them for the note functions. writeOpenFailure combines the link's
 * failedOpen level with these pieces, and the volume functions read the shared volume failure
 * record.
 */
#include "engine/open_problems.h"

#include "engine/engine_error.h"
#include "engine/text_convert.h"
#include "engine/zip_engine.h"
#include "engine/plugin/property_ids.h"
#include "engine/plugin/volume_streams.h"
#include "engine/plugin/variant.h"

#include <string_view>

namespace brambole::engine {

namespace {

// Any status other than S_OK, including S_FALSE for a property the handler lacks, gives an empty
// string.
std::string stringProperty(IInArchive* archive, PROPID id)
{
    PropVariant value;
    if (archive->GetArchiveProperty(id, value.put()) != S_OK)
        return {};
    return wideToUtf8(value.string());
}

// A missing property, or a value that is not unsigned, reads as no flags.
UInt32 flagsProperty(IInArchive* archive, PROPID id)
{
    PropVariant value;
    if (archive->GetArchiveProperty(id, value.put()) != S_OK)
        return 0;
    return static_cast<UInt32>(value.unsignedValue().value_or(0));
}

// Splits the flag text at each line end and calls note once per non-empty line. Each text line
// ends with a newline, so no empty call follows the last one, and flags of 0 call nothing.
template <typename Note>
void forEachFlagText(UInt32 flags, Note note)
{
    const std::string text = archiveErrorFlagsText(flags);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            note(std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

void readOpenProblems(ArchiveLevel& level, std::optional<UInt64> streamSize)
{
    IInArchive* archive = level.archive.get();
    level.errorFlags = flagsProperty(archive, kpidErrorFlags);
    level.warningFlags = flagsProperty(archive, kpidWarningFlags);
    level.errorMessage = stringProperty(archive, kpidError);
    level.warningMessage = stringProperty(archive, kpidWarning);
    level.tailSize = 0;
    level.offset = 0;
    PropVariant offset;
    Int64 start = 0;
    // The offset may come as a signed 64-bit value or as an unsigned one. A negative signed value
    // leaves start below zero, which keeps offset 0 and skips the size check further down.
    if (archive->GetArchiveProperty(kpidOffset, offset.put()) == S_OK) {
        if (offset.vt == VT_I8)
            start = offset.hVal;
        else if (const auto value = offset.unsignedValue())
            start = static_cast<Int64>(*value);
    }
    if (start > 0)
        level.offset = static_cast<UInt64>(start);
    // Without a stream size, as for standard input, only the flags, texts and offset are read.
    if (!streamSize)
        return;
    // The archive ends where its handler's physical size, counted from where it found its start,
    // ends. Padding that belongs to the format (a tar's zero blocks and record padding, an xz
    // stream's padding) is part of that size already.
    PropVariant physical;
    if (archive->GetArchiveProperty(kpidPhySize, physical.put()) != S_OK)
        return;
    const std::optional<UInt64> size = physical.unsignedValue();
    if (!size)
        return;
    // A start past the stream's end leaves nothing to measure the archive against.
    if (start < 0 || static_cast<UInt64>(start) > *streamSize)
        return;
    // An archive longer than its file (a disk image cut short) may list every item while their data
    // is gone; some handlers open it without a complaint.
    if (*size > *streamSize - static_cast<UInt64>(start)) {
        level.errorFlags |= kErrorUnexpectedEnd;
        return;
    }
    // An exact fit has no tail and adds no flag.
    if (*size == *streamSize - static_cast<UInt64>(start))
        return;
    // For a 1000-byte stream with the archive found at 100 and a physical size of 850, the tail is
    // 1000 - 100 - 850 = 50 bytes.
    level.tailSize = *streamSize - static_cast<UInt64>(start) - *size;
    // The tail becomes a warning only when the handler has not already reported it as an error, so
    // it is not told twice.
    if (!(level.errorFlags & kErrorDataAfterEnd))
        level.warningFlags |= kErrorDataAfterEnd;
}

std::string archiveErrorFlagsText(UInt32 flags)
{
    // Entry i names bit i of the flags: bit 0 is "Is not archive" and bit 10 is "CRC Error".
    static const char* const kTexts[] = {
        "Is not archive",        "Headers Error",          "Headers Error in encrypted archive",
        "Unavailable start of archive", "Unconfirmed start of archive", "Unexpected end of archive",
        "There are data after the end of archive", "Unsupported method", "Unsupported feature",
        "Data Error",            "CRC Error",
    };
    std::string text;
    for (unsigned bit = 0; bit < sizeof(kTexts) / sizeof(kTexts[0]); ++bit) {
        if (flags & (1u << bit)) {
            text += kTexts[bit];
            text += '\n';
        }
    }
    // With eleven texts, the mask clears bits 0 through 10. Any higher bit that is set adds a
    // single "Unknown error" line, however many such bits there are.
    const UInt32 unknown = flags & ~((1u << (sizeof(kTexts) / sizeof(kTexts[0]))) - 1);
    if (unknown)
        text += "Unknown error\n";
    return text;
}



void noteArchiveErrorFlags(UInt32 flags)
{
    forEachFlagText(flags, [](std::string_view text) { ZipNoteItemProblem({}, text); });
}

void noteArchiveWarningFlags(UInt32 flags)
{
    forEachFlagText(flags, [](std::string_view text) { ZipNoteCommandWarning(text); });
}

void writeTypeErrorLine(ConsoleStream& out, const std::string& typeName, bool warning)
{
    out << "Open " << (warning ? "WARNING" : "ERROR") << ": Can not open the file as [" << typeName << "] archive\n";
}

void writeOpenErrorReport(ConsoleStream& out, const ArchiveLevel& level)
{
    if (level.errorFlags)
        out << "ERRORS:\n" << archiveErrorFlagsText(level.errorFlags);
    if (!level.errorMessage.empty())
        out << "ERROR = " << escapeControls(level.errorMessage) << '\n';
    if (level.warningFlags)
        out << "WARNINGS:\n" << archiveErrorFlagsText(level.warningFlags);
    if (!level.warningMessage.empty())
        out << "WARNING = " << escapeControls(level.warningMessage) << '\n';
}

void writeOpenFailure(ConsoleStream& out, const std::string& path, const ArchiveLink& link, bool passwordAsked,
                      const PluginRegistry& registry)
{
    const ArchiveLevel& failed = link.failedOpen();
    // The password case wins over a known format. The report then names no format, though the
    // failed level's flags and texts still follow.
    if (passwordAsked) {
        out << kWrongPasswordToOpenText;
        ZipNoteItemProblem({}, kWrongPasswordToOpenText);
    } else if (failed.formatIndex >= 0) {
        // formatIndex indexes the registry's format list, so the registry passed here must be the
        // one the link opened with.
        const std::string& type = registry.formats()[static_cast<size_t>(failed.formatIndex)].name;
        // An inner level's own item path replaces the file path the caller gave.
        out << (failed.path.empty() ? path : wideToUtf8(failed.path)) << '\n';
        writeTypeErrorLine(out, type);
        ZipNoteItemProblem({}, "Can not open the file as [" + type + "] archive");
    } else {
        out << "Can not open the file as archive";
        ZipNoteItemProblem({}, "Can not open the file as archive");
    }
    out << "\n\n";
    writeOpenErrorReport(out, failed);
    // Only the errors are noted. The failed level's warnings reach the console but not the result
    // record.
    noteArchiveErrorFlags(failed.errorFlags);
    if (!failed.errorMessage.empty())
        ZipNoteItemProblem({}, failed.errorMessage);
}

std::string volumeFailureText()
{
    const VolumeFailure failure = volumeFailure();
    // An empty path means that no volume failed, whatever reason is held.
    return failure.path.empty() ? std::string() : failure.path + " : " + failure.reason;
}

bool writeVolumeFailure(ConsoleStream& out)
{
    const std::string text = volumeFailureText();
    if (text.empty())
        return false;
    out << escapeControls(text) << '\n';
    // The note reads the volume failure record again rather than reuse the text built here.
    noteVolumeFailureProblem();
    return true;
}

void noteVolumeFailureProblem()
{
    const VolumeFailure failure = volumeFailure();
    if (!failure.path.empty())
        ZipNoteItemProblem(failure.path, failure.reason);
}

}  // namespace brambole::engine

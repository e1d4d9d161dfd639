#include "engine/extract_reports.h"

#include "engine/open_callback.h"
#include "engine/open_problems.h"
#include "engine/text_convert.h"
#include "engine/zip_engine.h"

#include <algorithm>
#include <cstring>

namespace brambole::engine {

void recordArchiveType(const ArchiveLink& link)
{
    const std::vector<ArchiveLevel>& levels = link.levels();
    const bool split = equalsIgnoreAsciiCase(levels.front().formatName, "split");
    const std::string& name = split ? levels.back().formatName : levels.front().formatName;
    std::memset(g_sZipResult.szArchiveType, 0, sizeof g_sZipResult.szArchiveType);
    std::memcpy(g_sZipResult.szArchiveType, name.data(),
                std::min<size_t>(name.size(), sizeof g_sZipResult.szArchiveType - 1));
    g_sZipResult.iSplitArchive = split ? 1 : 0;
    // A handler's own volumes (RAR) count as a set too, even the last volume opened alone.
    const bool volume = split || link.isVolumeSet() || isVolumeArchive(levels.front().archive.get());
    g_sZipResult.iVolumeNum = volume ? static_cast<int32_t>(std::max<size_t>(link.volumePaths().size(), 1)) : 0;
    g_StdStream << "** type: " << name << ", split=" << g_sZipResult.iSplitArchive
                << ", volume num=" << g_sZipResult.iVolumeNum << " **\n";
    g_StdStream.flush();
}

void reportOpenErrors(const std::string& path, UInt32 flags, const std::string& message)
{
    g_ErrStream << "ERROR: " << path << "\n" << archiveErrorFlagsText(flags);
    if (!message.empty())
        g_ErrStream << escapeControls(message) << '\n';
    g_ErrStream.flush();
    noteArchiveErrorFlags(flags);
    if (!message.empty())
        ZipNoteItemProblem({}, message);
}

uint64_t reportOpenWarnings(const ArchiveLink& link, ConsoleStream& out)
{
    uint64_t count = 0;
    for (const ArchiveLevel& level : link.levels()) {
        if (level.warningFlags) {
            out << "\nWARNINGS:\n" << archiveErrorFlagsText(level.warningFlags);
            noteArchiveWarningFlags(level.warningFlags);
            ++count;
        }
        if (!level.warningMessage.empty()) {
            out << "WARNING = " << escapeControls(level.warningMessage) << '\n';
            ZipNoteCommandWarning(level.warningMessage);
            ++count;
        }
    }
    out.flush();
    return count;
}

ConsoleStream& warningStream(const CommandOptions& options)
{
    return options.stdOutMode && g_StdStream.silenced() ? g_ErrStream : g_StdStream;
}

void printSummary(const Totals& t, bool ok, ConsoleStream& warningOut, const HashBundle* hashes)
{
    ConsoleStream& out = g_StdStream;
    out << '\n';
    if (t.archives > 1)
        out << "Archives: " << t.archives << "\nOK archives: " << t.okArchives << '\n';
    if (t.cantOpen)
        out << "Can't open as archive: " << t.cantOpen << '\n';
    if (t.withErrors)
        out << "Archives with Errors: " << t.withErrors << '\n';
    if (t.withWarnings)
        warningOut << (&warningOut != &out ? "\n" : "") << "Archives with Warnings: " << t.withWarnings << '\n';
    if (t.warnings)
        warningOut << "\nWarnings: " << t.warnings << '\n';
    warningOut.flush();
    if (t.openErrors)
        out << "\nOpen Errors: " << t.openErrors << '\n';
    if (t.itemErrors)
        out << "\nSub items Errors: " << t.itemErrors << '\n';
    if (ok) {
        if (t.folders)
            out << "Folders: " << t.folders << '\n';
        if (t.files != 1 || t.folders)
            out << "Files: " << t.files << '\n';
        out << "Size:       " << t.size << "\nCompressed: " << t.packed << '\n';
        if (hashes) {
            out << '\n';
            hashes->printStat(out);
        }
    }
    out.flush();
}

HRESULT reportArchiveProgress(uint64_t total, const uint64_t* completed)
{
    g_sZipResult.dwTotalSize.store(total, std::memory_order_relaxed);
    if (completed)
        g_sZipResult.dwCompletedSize.store(*completed, std::memory_order_relaxed);
    return CheckBreak2();
}

}  // namespace brambole::engine

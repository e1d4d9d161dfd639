#include "engine/list_command.h"

#include "engine/archive_names.h"
#include "engine/console.h"
#include "engine/engine_error.h"
#include "engine/item_path.h"
#include "engine/kept_archive.h"
#include "engine/main_command.h"
#include "engine/name_filter.h"
#include "engine/one_pass_items.h"
#include "engine/open_callback.h"
#include "engine/open_chain.h"
#include "engine/open_problems.h"
#include "engine/plugin/volume_streams.h"
#include "engine/text_convert.h"
#include "engine/plugin/property_ids.h"
#include "engine/plugin/variant.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <unordered_map>

namespace brambole::engine {

namespace {

bool handlerHasItemProperty(IInArchive* archive, PROPID wanted)
{
    UInt32 count = 0;
    if (archive->GetNumberOfProperties(&count) != S_OK)
        return false;
    for (UInt32 i = 0; i < count; ++i) {
        Bstr name;
        PROPID id = 0;
        VARTYPE type = 0;
        if (archive->GetPropertyInfo(i, name.put(), &id, &type) == S_OK && id == wanted)
            return true;
    }
    return false;
}

HRESULT boolProperty(IInArchive* archive, UInt32 index, PROPID id, bool& result)
{
    PropVariant value;
    const HRESULT status = archive->GetProperty(index, id, value.put());
    if (status != S_OK)
        return status;
    if (value.isEmpty()) {
        result = false;
        return S_OK;
    }
    if (value.vt != VT_BOOL)
        return E_FAIL;
    result = value.boolVal != VARIANT_FALSE;
    return S_OK;
}

// Lists the items of an opened archive's innermost level. Returns a failure status (E_ABORT on
// cancel) that ends the whole command.
HRESULT listItems(const ArchiveLink& link, const CommandContext& context, const NameFilter& filter,
                  ZipListArchiveCallback hook)
{
    IInArchive* archive = link.innermost();
    UInt32 count = 0;
    HRESULT status = archive->GetNumberOfItems(&count);
    if (status != S_OK)
        return status;
    if (count != kUnknownItemCount)
        g_sZipResult.dwTotalSize.store(count, std::memory_order_relaxed);

    const bool marksAux = handlerHasItemProperty(archive, kpidIsAux);
    const bool marksAltStreams = handlerHasItemProperty(archive, kpidIsAltStream);
    const bool marksAnti = handlerHasItemProperty(archive, kpidIsAnti);
    const FormatInfo& format = context.registry.formats()[link.innermostLevel().formatIndex];
    const bool everything = filter.allowsAll();

    std::wstring path;
    std::string listedPath;
    PropVariant value;
    const auto listItem = [&](UInt32 i) -> HRESULT {
        HRESULT status = readItemPath(archive, i, path);
        if (status != S_OK)
            return status;
        if (path.empty())
            path = defaultItemPath(link.innermostLevel().path, format.extensions, format.addExtensions);

        bool flag = false;
        if (marksAux) {
            status = boolProperty(archive, i, kpidIsAux, flag);
            if (status != S_OK)
                return status;
            if (flag)
                return S_OK;
        }
        if (marksAltStreams && !context.options.altStreams) {
            status = boolProperty(archive, i, kpidIsAltStream, flag);
            if (status != S_OK)
                return status;
            if (flag)
                return S_OK;
        }
        bool isDir = false;
        status = boolProperty(archive, i, kpidIsDir, isDir);
        if (status != S_OK)
            return status;

        if (!everything && !filter.matchesItem(path, isDir))
            return S_OK;
        // The name as the extraction writer puts it on disk: stored bytes that nothing decoded are
        // listed as those bytes, so that a listed name finds its file.
        listedPath = wideToNativeName(path);

        UInt64 size = 0;
        status = archive->GetProperty(i, kpidSize, value.put());
        if (status != S_OK)
            return status;
        if (!value.isEmpty()) {
            const auto number = value.unsignedValue();
            if (!number)
                throw ErrorText{"Internal error: the size of an item is not a number"};
            size = *number;
        }

        std::string attributeText;
        status = archive->GetProperty(i, kpidAttrib, value.put());
        if (status == S_OK && (value.isEmpty() || value.vt == VT_UI4))
            attributeText = formatListAttributes(value.isEmpty() ? 0 : value.ulVal, isDir);

        std::string timeText;
        status = archive->GetProperty(i, kpidMTime, value.put());
        if (status == S_OK && value.vt == VT_FILETIME)
            timeText = formatListTime(value.filetime);

        // Listed like any other item (the reference lists it too); the kind says what it is.
        bool anti = false;
        if (marksAnti && boolProperty(archive, i, kpidIsAnti, anti) != S_OK)
            anti = false;

        if (hook)
            hook(listedPath.c_str(), timeText.c_str(), attributeText.c_str(),
                 (isDir ? kZipListFolder : kZipListFile) | (anti ? kZipListAnti : 0), static_cast<int64_t>(size), 0);
        return S_OK;
    };
    // A handler reading a stream once knows its items only as it comes to them.
    if (link.isSequential() && count == kUnknownItemCount)
        return forEachItemInOnePass(archive, [&](UInt32 i) {
            return CheckBreak2() != S_OK ? E_ABORT : listItem(i);
        });
    for (UInt32 i = 0; i < count; ++i) {
        g_sZipResult.dwCompletedSize.store(UInt64(i) + 1, std::memory_order_relaxed);
        if (CheckBreak2() != S_OK)
            return E_ABORT;
        status = listItem(i);
        if (status != S_OK)
            return status;
    }
    return S_OK;
}

}  // namespace

namespace {

// localtime_r looks at /etc/localtime on every call, twice the cost of the rest of an item. The
// offset from UTC is the same within a quarter of an hour (every zone changes its offset on such a
// boundary), so it is asked once per quarter and the fields come from gmtime_r.
bool localFields(Int64 seconds, std::tm& fields)
{
    constexpr Int64 kQuarter = 900;
    static thread_local std::unordered_map<Int64, long> offsets;
    const Int64 quarter = seconds >= 0 ? seconds / kQuarter : -((-seconds + kQuarter - 1) / kQuarter);
    auto found = offsets.find(quarter);
    if (found == offsets.end()) {
        const std::time_t t = static_cast<std::time_t>(quarter * kQuarter);
        std::tm local{};
        if (!localtime_r(&t, &local))
            return false;
        if (offsets.size() > 100000)
            offsets.clear();
        found = offsets.emplace(quarter, local.tm_gmtoff).first;
    }
    const std::time_t shifted = static_cast<std::time_t>(seconds + found->second);
    return gmtime_r(&shifted, &fields) != nullptr;
}

void appendNumber(std::string& out, long long value, int width)
{
    char digits[24];
    int n = 0;
    unsigned long long v = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    while (n < width)
        digits[n++] = '0';
    if (value < 0)
        out.push_back('-');
    while (n)
        out.push_back(digits[--n]);
}

}  // namespace

std::string formatListTime(const FILETIME& time)
{
    if (time.dwLowDateTime == 0 && time.dwHighDateTime == 0)
        return {};
    const Int64 seconds = fileTimeToUnixSeconds(time);
    // Beyond what a calendar year in an int can hold, the time cannot be converted.
    if (seconds > Int64(67767976233316800LL) || seconds < -Int64(67768040609740800LL))
        return {};
    std::tm local{};
    if (!localFields(seconds, local))
        return {};
    std::string text;
    text.reserve(20);
    appendNumber(text, static_cast<long long>(local.tm_year) + 1900, 4);
    text.push_back('-');
    appendNumber(text, local.tm_mon + 1, 2);
    text.push_back('-');
    appendNumber(text, local.tm_mday, 2);
    text.push_back(' ');
    appendNumber(text, local.tm_hour, 2);
    text.push_back(':');
    appendNumber(text, local.tm_min, 2);
    text.push_back(':');
    appendNumber(text, local.tm_sec, 2);
    return text;
}

std::string formatListAttributes(UInt32 attributes, bool isDir)
{
    std::string text(5, '.');
    if (isDir || (attributes & kAttribDirectory))
        text[0] = 'D';
    if (attributes & kAttribReadOnly)
        text[1] = 'R';
    if (attributes & kAttribHidden)
        text[2] = 'H';
    if (attributes & kAttribSystem)
        text[3] = 'S';
    if (attributes & kAttribArchive)
        text[4] = 'A';
    return text;
}

HRESULT ListArchives_callback(const CommandContext& context, const std::vector<std::string>& paths,
                              const NameFilter& filter, UInt64& numErrors, UInt64& numWarnings,
                              ZipListArchiveCallback hook)
{
    const CommandOptions& options = context.options;
    const OpenOptions openOptions = context.readOptions();
    numErrors = 0;
    numWarnings = 0;
    // Of the warnings, those an archive was opened with (items may be missing, or it starts after
    // other data): they make the command's warning exit, as with "x" and "t".
    UInt64 openWarnings = 0;
    HRESULT lastError = S_OK;
    std::vector<std::string> skipped;
    for (const std::string& path : paths) {
        if (std::find(skipped.begin(), skipped.end(), path) != skipped.end())
            continue;
        struct stat st;
        if (options.stdInMode) {
            // Standard input, read as it comes.
        } else if (::stat(path.c_str(), &st) != 0) {
            const int err = errno;
            g_StdStream.flush();
            g_ErrStream << "\nERROR: " << statusMessage(hresultFromErrno(err)) << '\n' << path << "\n\n";
            g_ErrStream.flush();
            ZipNoteItemProblem({}, statusMessage(hresultFromErrno(err)));
            ++numErrors;
            continue;
        } else if (!S_ISREG(st.st_mode)) {
            g_StdStream.flush();
            g_ErrStream << "\nERROR: " << path << " is not a file\n\n";
            g_ErrStream.flush();
            // A FIFO or a device would be read without end: the caller is told why nothing was listed.
            ZipNoteItemProblem({}, "Not a regular file");
            ++numErrors;
            continue;
        }

        std::wstring password = utf8ToHandlerText(options.password);
        const WipeOnExit wipePassword(password);
        auto callback = makeComObject<OpenCallback>(options.passwordDefined, password);
        callback->setSeveralArchives(paths.size() > 1);
        ArchiveOpening opening;
        // A volume that failed belongs to the archive it was read for, not to the next one.
        plugin::forgetVolumeFailure();
        const HRESULT status = options.stdInMode
                                   ? opening.openStandardInput(openOptions)
                                   : opening.open(path, openOptions, *callback, options.passwordDefined, password);
        const ArchiveLink& link = opening.link();
        if (status == E_ABORT)
            return E_ABORT;
        if (status != S_OK) {
            g_StdStream.flush();
            g_ErrStream << "\nERROR: " << path << " : ";
            const bool passwordAsked = callback->passwordWasAsked();
            if (status == S_FALSE || passwordAsked) {
                if (passwordAsked)
                    g_sZipResult.iResult.store(ZIP_RESULT_PASSWORD, std::memory_order_relaxed);
                writeOpenFailure(g_ErrStream, path, link, passwordAsked, context.registry);
            } else {
                lastError = status;
                const std::string volume = volumeFailureText();
                const std::string reason = "opening : " + (volume.empty() ? statusMessage(status) : volume);
                g_ErrStream << escapeControls(reason);
                if (volume.empty())
                    ZipNoteItemProblem({}, reason);
                else
                    noteVolumeFailureProblem();
            }
            g_ErrStream << '\n';
            g_ErrStream.flush();
            ++numErrors;
            continue;
        }

        for (const ArchiveLevel& level : link.levels()) {
            if (!level.warningMessage.empty()) {
                ++openWarnings;
                ZipNoteCommandWarning(level.warningMessage);
            }
            if (level.warningFlags) {
                ++openWarnings;
                noteArchiveWarningFlags(level.warningFlags);
            }
            if (level.errorFlags) {
                ++numErrors;
                noteArchiveErrorFlags(level.errorFlags);
            }
            if (!level.errorMessage.empty()) {
                ++numErrors;
                ZipNoteItemProblem({}, level.errorMessage);
            }
            if (level.errorFlags || !level.errorMessage.empty() || level.warningFlags || !level.warningMessage.empty()) {
                g_StdStream.flush();
                writeOpenErrorReport(g_ErrStream, level);
                g_ErrStream.flush();
            }
            if (options.technicalMode && level.tailSize) {
                g_StdStream << "Tail Size = " << level.tailSize << '\n';
                g_StdStream.flush();
            }
        }
        if (link.openedWithOffset()) {
            g_StdStream.flush();
            g_ErrStream << "WARNING:\n" << path << '\n' << kOpenWithOffsetText << '\n';
            g_ErrStream.flush();
            ZipNoteCommandWarning(kOpenWithOffsetText);
            ++openWarnings;
        }
        // Opened as another format than its name says (a 7z archive named .zip): every item is there
        // and sound, so it is a warning, as "x" and "t" tell it, not an error that would fail the
        // listing of a sound archive.
        if (link.nonOpenFormat() >= 0)
            ++numWarnings;
        // A self-extracting program, whose archive follows it: told, and every item is there.
        if (link.nonOpenFormatBeforeOffset() >= 0) {
            g_StdStream.flush();
            writeTypeErrorLine(g_ErrStream, context.registry.formats()[link.nonOpenFormatBeforeOffset()].name, true);
            g_ErrStream.flush();
            ++numWarnings;
        }
        if (link.isVolumeSet())
            for (size_t v = 1; v < link.volumePaths().size(); ++v)
                skipped.push_back(link.volumePaths()[v]);

        // A listing stopped by the user or by its hook leaves the archive as sound as a whole one.
        const HRESULT listed = listItems(link, context, filter, hook);
        opening.mayKeep(listed == S_OK || listed == E_ABORT);
        if (listed != S_OK)
            return listed;

        if (link.nonOpenFormat() >= 0) {
            g_StdStream << "----------\nPath = " << path << '\n';
            writeTypeErrorLine(g_StdStream, context.registry.formats()[link.nonOpenFormat()].name, true);
        }
        g_StdStream.flush();
    }

    numWarnings += openWarnings;
    g_sZipResult.iWarningCount.store(static_cast<int32_t>(std::min<UInt64>(openWarnings, INT32_MAX)),
                                     std::memory_order_relaxed);
    // The archive, volume and size summary goes with the console headers, which are always off.
    if (numErrors == 1 && lastError != S_OK)
        return lastError;
    return S_OK;
}

int runListCommand(CommandContext& context)
{
    const CommandOptions& options = context.options;
    // The hook as it is when the listing starts; changing the pointer later has no effect on it.
    const ZipListArchiveCallback hook = g_pZipListArchiveCallback.load(std::memory_order_relaxed);
    const std::vector<std::string> paths = expandArchiveNames(options);
    NameFilter filter(options);
    filter.leaveOutKinds(options.excludeDirItems, options.excludeFileItems);
    UInt64 numErrors = 0;
    UInt64 numWarnings = 0;
    throwIfFailed(ListArchives_callback(context, paths, filter, numErrors, numWarnings, hook));
    // With the console headers off, no "Errors:" or "Warnings:" line ends the listing.
    if (numErrors)
        return kExitError;
    return g_sZipResult.iWarningCount.load(std::memory_order_relaxed) ? kExitWarning : kExitSuccess;
}

}  // namespace brambole::engine

// "e", "x" and "t": open each archive named with all its levels, record its type in the result
// record, then extract (through the extraction writer, which keeps every item inside the output
// folder, asking the overwrite question unless the command line answered it) or test the items
// selected, and print the summary.

#include "engine/archive_names.h"
#include "engine/console.h"
#include "engine/engine_commands.h"
#include "engine/engine_error.h"
#include "engine/main_command.h"
#include "engine/open_callback.h"
#include "engine/extract_callback.h"
#include "engine/extract_reports.h"
#include "engine/item_path.h"
#include "engine/item_properties.h"
#include "engine/kept_archive.h"
#include "engine/name_filter.h"
#include "engine/open_chain.h"
#include "engine/open_problems.h"
#include "engine/plugin/volume_streams.h"
#include "engine/overwrite_question.h"
#include "engine/password_state.h"
#include "engine/plugin/property_ids.h"
#include "engine/plugin/variant.h"
#include "engine/rar_items.h"
#include "engine/text_convert.h"
#include "engine/zip_engine.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>

namespace brambole::engine {

namespace {

uint64_t fileSize(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// "-spe": the last name of the output folder as the command line gives it ("" without "-o", or for
// one that ends in "." or ".."), which a root folder of that name duplicates.
std::string outputFolderName(const CommandOptions& options)
{
    if (!options.outputDir)
        return {};
    std::string_view dir = *options.outputDir;
    while (!dir.empty() && dir.back() == '/')
        dir.remove_suffix(1);
    const std::string_view name = dir.substr(dir.rfind('/') + 1);
    return name == "." || name == ".." ? std::string() : std::string(name);
}

// "-spe": whether every item to extract is in the folder `root` (or is that folder), so that it can
// be left out of their paths. `indices` empty: every item of the archive.
bool everyItemBelow(IInArchive* archive, UInt32 count, const std::vector<UInt32>& indices,
                    const std::wstring& defaultPath, const std::string& root)
{
    const auto below = [&](UInt32 index) {
        const ItemProperties props = readItemProperties(archive, index, defaultPath);
        const std::vector<std::string> comps = ExtractWriter::safeComponents(props.path);
        return !comps.empty() && comps.front() == root && (comps.size() > 1 || props.isDir);
    };
    if (indices.empty()) {
        for (UInt32 i = 0; i < count; ++i)
            if (!below(i))
                return false;
        return count > 0;
    }
    return std::all_of(indices.begin(), indices.end(), below);
}

ExistingFiles existingFilesMode(const CommandOptions& options)
{
    // An explicit mode wins over "-y", which only answers questions.
    if (options.overwrite == OverwriteMode::Skip)
        return ExistingFiles::Skip;
    if (options.overwrite == OverwriteMode::RenameNew)
        return ExistingFiles::RenameNew;
    if (options.overwrite == OverwriteMode::RenameExisting)
        return ExistingFiles::RenameExisting;
    if (options.yes || options.overwrite == OverwriteMode::Overwrite)
        return ExistingFiles::Replace;
    return ExistingFiles::Ask;
}

// The extraction driver: opens each archive of `archives` with all its levels, records its type in the
// result record and extracts or tests its selected items, adding up `totals` (and their digests in
// `hashes`, when given). Returns a failure status (E_ABORT on cancel) that ends the command; what
// cannot go on at all (a path that is no archive file, an output folder that cannot be made) leaves
// as the error text the command ends with.
HRESULT Extract(CommandContext& context, const std::vector<std::string>& archives, HashBundle* hashes,
                Totals& totals)
{
    const CommandOptions& options = context.options;
    const bool testMode = options.command == "t";
    const bool fullPaths = options.command != "e";

    // Standard input has nothing to look at before it is read.
    std::vector<uint64_t> archiveSizes(archives.size(), 0);
    if (!options.stdInMode) {
        for (size_t i = 0; i < archives.size(); ++i) {
            struct stat st;
            if (::stat(archives[i].c_str(), &st) != 0)
                throw ErrorText{"there is no such archive"};
            if (S_ISDIR(st.st_mode))
                throw ErrorText{"can't decompress folder"};
            archiveSizes[i] = static_cast<uint64_t>(st.st_size);
        }
    }
    uint64_t totalPackSize = 0;
    for (const uint64_t size : archiveSizes)
        totalPackSize += size;
    const bool several = archives.size() > 1;
    if (several)
        if (const HRESULT broken = reportArchiveProgress(totalPackSize, nullptr); broken != S_OK)
            return broken;

    std::wstring password = utf8ToHandlerText(options.password);
    const WipeOnExit wipePassword(password);
    NameFilter filter(options);
    filter.leaveOutKinds(options.excludeDirItems, options.excludeFileItems);
    const std::string outputDir = options.outputDir && !options.outputDir->empty() ? *options.outputDir : ".";
    ConsoleStream& warningOut = warningStream(options);
    const std::string duplicatedRoot = options.elimDup.isOn(false) ? outputFolderName(options) : std::string();
    // "-snld20" and above: links may lead out of the output folder, as the user asked.
    const bool linksMayLeadOut = options.symLinksDangerLevel && *options.symLinksDangerLevel >= 20;
    // The reader keeps the handler's multithreaded decoding. It decodes a solid block ahead of the
    // writes (progress runs ahead of the files, memory grows by up to a block, bounded by the
    // handler's own memory limit), but single-threaded decoding ("-mmt=1", still available) measured
    // about 25 % slower on a 200 MB two-block archive, against parity with the reference command.
    const OpenOptions openOptions = context.readOptions();

    // An answer for all to the overwrite question holds for the later archives too.
    ExistingFiles existingFiles = existingFilesMode(options);
    ConsoleOverwriteQuestion question(g_StdStream, answerSource());

    std::set<std::string> usedVolumes;
    uint64_t processed = 0;
    bool notOpened = false;
    for (size_t archiveIndex = 0; archiveIndex < archives.size(); ++archiveIndex) {
        const std::string& path = archives[archiveIndex];
        if (usedVolumes.count(path))
            continue;
        // Items that store no modification time get the archive's; standard input has none.
        std::optional<timespec> archiveMTime;
        if (!options.stdInMode) {
            // It may have gone, or been replaced by a folder, while the archives before it were read.
            struct stat st;
            if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
                throw ErrorText{"there is no such archive"};
            archiveMTime = st.st_mtim;
        }
        ++totals.archives;
        // Before the archive is opened, and once its open result is told: the break check.
        if (const HRESULT broken = CheckBreak2(); broken != S_OK)
            return broken;
        g_StdStream << '\n' << (testMode ? "Testing archive: " : "Extracting archive: ") << path << '\n';

        ComPtr<OpenCallback> openCallback = makeComObject<OpenCallback>(options.passwordDefined, password);
        openCallback->setArchivePath(path);
        openCallback->setSeveralArchives(several);
        ArchiveOpening opening;
        // A volume that failed belongs to the archive it was read for, not to the next one.
        plugin::forgetVolumeFailure();
        const HRESULT openStatus = options.stdInMode ? opening.openStandardInput(openOptions)
                                                     : opening.open(path, openOptions, *openCallback,
                                                                    options.passwordDefined, password);
        const ArchiveLink& link = opening.link();
        if (openStatus == E_ABORT)
            return E_ABORT;
        if (!link.levels().empty())
            recordArchiveType(link);
        const uint64_t archiveSize = link.isVolumeSet() ? link.volumesSize() : fileSize(path);
        if (openStatus != S_OK || link.levels().empty()) {
            ++totals.cantOpen;
            // An archive that does not open after a password was asked for: the password was wrong,
            // or missing.
            const bool passwordAsked = openCallback->passwordWasAsked();
            if (passwordAsked)
                recordPasswordFailure();
            g_StdStream.flush();
            g_ErrStream << "ERROR: " << path << '\n';
            writeOpenFailure(g_ErrStream, path, link, passwordAsked, context.registry);
            // Standard input opens only with a type whose handler reads a stream once: say why not.
            if (!passwordAsked && writeVolumeFailure(g_ErrStream)) {
                // The set is there, and one of its volumes could not be opened: that is why.
            } else if (!passwordAsked && openStatus != S_FALSE && openStatus != S_OK) {
                g_ErrStream << statusMessage(openStatus) << '\n';
                ZipNoteItemProblem({}, statusMessage(openStatus));
            }
            g_ErrStream.flush();
            if (const HRESULT broken = CheckBreak2(); broken != S_OK)
                return broken;
            notOpened = true;
            processed += archiveSize;
            if (several)
                g_sZipResult.dwCompletedSize.store(processed, std::memory_order_relaxed);
            continue;
        }
        opening.mayKeep(true);
        const ArchiveLevel& inner = link.innermostLevel();
        const bool rarReadable = rarItemsReadable(link);
        // A RAR whose headers hold what the plug-in does not know: libarchive may read it whole,
        // which is known only once every item has been written and checked.
        const bool headersInDoubt = rarReadable && rarHeadersInDoubt(inner.errorFlags);
        // A damaged archive (cut short, a broken header) is reported and still read as far as it
        // goes, as the reference command does: every sound item is kept. Only a stream that is no
        // archive of its format is left alone.
        bool openError = false;
        bool warned = false;
        bool openWarned = false;  // counted among the summary's warnings
        if ((inner.errorFlags != 0 && !headersInDoubt) || !inner.errorMessage.empty()) {
            ++totals.openErrors;
            openError = true;
            reportOpenErrors(path, headersInDoubt ? 0 : inner.errorFlags, inner.errorMessage);
            if (inner.errorFlags & plugin::kErrorIsNotArc) {
                ++totals.withErrors;
                processed += archiveSize;
                continue;
            }
        }
        if (const uint64_t openWarnings = reportOpenWarnings(link, warningOut)) {
            totals.warnings += openWarnings;
            warned = true;
            openWarned = true;
        }
        if (link.openedWithOffset()) {
            warningOut << "WARNING:\n" << path << '\n' << kOpenWithOffsetText << '\n';
            warningOut.flush();
            ZipNoteCommandWarning(kOpenWithOffsetText);
            ++totals.warnings;
            warned = true;
            openWarned = true;
        }
        const int namedFormat =
            link.nonOpenFormat() >= 0 ? link.nonOpenFormat() : link.nonOpenFormatBeforeOffset();
        if (namedFormat >= 0) {
            // Opened by another format than its name says: every item is there, but it is told.
            g_StdStream << "WARNING:\n" << path << "\nCan not open the file as ["
                        << context.registry.formats()[namedFormat].name << "] archive\nThe file is open as ["
                        << link.innermostLevel().formatName << "] archive\n";
            warned = true;
        }
        // The later paths that are volumes of this set are not archives of their own: the total
        // takes the set's size in place of theirs.
        if (link.isVolumeSet() && !options.stdInMode) {
            int64_t correction = static_cast<int64_t>(archiveSize - archiveSizes[archiveIndex]);
            for (const std::string& volume : link.volumePaths()) {
                const auto later = std::find(archives.begin() + static_cast<std::ptrdiff_t>(archiveIndex) + 1,
                                             archives.end(), volume);
                if (later != archives.end() && !usedVolumes.count(volume))
                    correction -= static_cast<int64_t>(archiveSizes[static_cast<size_t>(later - archives.begin())]);
            }
            if (correction != 0) {
                totalPackSize =
                    static_cast<uint64_t>(std::max<int64_t>(static_cast<int64_t>(totalPackSize) + correction, 0));
                if (several)
                    if (const HRESULT broken = reportArchiveProgress(totalPackSize, nullptr); broken != S_OK)
                        return broken;
            }
        }
        for (const std::string& volume : link.volumePaths())
            usedVolumes.insert(volume);
        if (const HRESULT broken = CheckBreak2(); broken != S_OK)
            return broken;

        IInArchive* archive = link.innermost();
        UInt32 count = 0;
        if (const HRESULT status = archive->GetNumberOfItems(&count); status != S_OK)
            return status;
        std::vector<UInt32> indices;
        const bool all = filter.allowsAll();
        const bool sequential = link.isSequential();
        // Whether the names and wildcards select the item; an item without a name goes by the archive's.
        const std::wstring unnamed = defaultItemPath(link.archiveFileName(), {}, {});
        const auto selected = [archive, &filter, unnamed](UInt32 index) {
            std::wstring itemPath;
            if (readItemPath(archive, index, itemPath) != S_OK || itemPath.empty())
                itemPath = unnamed;
            if (!filter.mayMatchItem(itemPath))
                return false;
            PropVariant isDir;
            return filter.matchesItem(itemPath, archive->GetProperty(index, plugin::kpidIsDir, isDir.put()) == S_OK &&
                                                    isDir.boolean() == true);
        };
        if (!all && !sequential) {
            for (UInt32 i = 0; i < count; ++i)
                if (selected(i))
                    indices.push_back(i);
        }
        const bool nothingToDo = !sequential && (all ? count == 0 : indices.empty());
        if (nothingToDo) {
            g_StdStream << "\nNo files to process\n";
            g_StdStream.flush();
            if (const HRESULT broken = CheckBreak2(); broken != S_OK)
                return broken;
        }

        std::unique_ptr<ExtractWriter> writer;
        // "-spf": items with absolute paths are written there, by a writer of their own.
        std::unique_ptr<ExtractWriter> absoluteWriter;
        // Nothing to extract makes no output folder, as with the front end.
        if (!testMode && !options.stdOutMode && !nothingToDo) {
            writer = std::make_unique<ExtractWriter>(outputDir, existingFiles);
            if (options.pathMode == PathMode::Absolute) {
                absoluteWriter = std::make_unique<ExtractWriter>("/", existingFiles);
                absoluteWriter->writeBesideOutput(*writer);
            }
            for (ExtractWriter* w : {writer.get(), absoluteWriter.get()}) {
                if (!w)
                    continue;
                w->setOverwriteQuestion(&question);
                if (linksMayLeadOut)
                    w->allowLinksLeadingOut();
                std::string error;
                if (!w->open(error))
                    throw ErrorText{error};
            }
        }
        const FormatInfo& format = context.registry.formats()[static_cast<size_t>(inner.formatIndex)];
        std::wstring defaultPath = link.levels().size() > 1 ? inner.path : link.archiveFileName();
        defaultPath = defaultItemPath(defaultPath, format.extensions, format.addExtensions);
        ComPtr<CExtractCallbackConsole> callback = makeComObject<CExtractCallbackConsole>(
            archive, writer.get(), options.passwordDefined, password, fullPaths, !several, defaultPath);
        callback->setAbsoluteWriter(absoluteWriter.get());
        callback->setLogLevel(options.logLevel);
        if (archiveMTime)
            callback->setArchiveMTime(*archiveMTime);
        if (writer && fullPaths && !duplicatedRoot.empty() && !sequential &&
            everyItemBelow(archive, count, all ? std::vector<UInt32>{} : indices, defaultPath, duplicatedRoot))
            callback->setRemovedRoot(duplicatedRoot);
        if (options.stdOutMode && !testMode)
            callback->setDataToStandardOutput();
        callback->setHashBundle(hashes);
        if (!all && sequential)
            callback->setItemSelection(selected);
        callback->setAsideUndecodable(rarReadable, rarReadable && rarItemsAlwaysThroughLibarchive());
        if (openCallback->passwordWasAsked() && (options.passwordDefined || passwordGivenByHook()) &&
            g_sZipResult.iResult.load(std::memory_order_relaxed) != ZIP_RESULT_PASSWORD)
            callback->setPasswordProven();
        // The zip handler checks the password against each encrypted item's own check value and
        // reports a refused one as a wrong password.
        if (equalsIgnoreAsciiCase(format.name, "zip"))
            callback->setPasswordCheckedPerItem();
        if (rarReadable)
            callback->setEncryptedDecodable([archive, &context](UInt32 index) {
                return rarItemDecodedHere(archive, index, context.registry);
            });
        // Quit, or no answer to read: the command ends, as a break or with the reason. What was
        // extracted before stays, the links met before the question too; the item the question was
        // about was not touched.
        const auto stopped = [&] {
            if (!(writer && writer->stopped()) && !(absoluteWriter && absoluteWriter->stopped()))
                return false;
            callback->abortInFlight();
            for (ExtractWriter* w : {writer.get(), absoluteWriter.get()})
                if (w)
                    w->finish();
            if (!question.failure().empty())
                throw ErrorText{question.failure()};
            return true;
        };
        HRESULT status = S_OK;
        if (all || sequential || !indices.empty())
            status = all || sequential ? archive->Extract(nullptr, 0xFFFFFFFFu, testMode ? 1 : 0, callback.get())
                         : archive->Extract(indices.data(), static_cast<UInt32>(indices.size()), testMode ? 1 : 0,
                                            callback.get());
        // A handler that failed as a whole is not trusted with the next command.
        if (status != S_OK && status != E_ABORT)
            opening.mayKeep(false);
        // The writer whose write failed (a full disk), if any.
        const auto failedWriter = [&]() -> ExtractWriter* {
            for (ExtractWriter* w : {writer.get(), absoluteWriter.get()})
                if (w && w->lastWriteErrno() != 0)
                    return w;
            return nullptr;
        };
        // RAR items the plug-in could not decode: a second reader, into the same callback and writer.
        // The plug-in's own failure stays the archive's error; its items still get their second read,
        // unless the user cancelled or the disk is full.
        const std::vector<UInt32> setAside = callback->takeSetAside();
        if (!setAside.empty() && status != E_ABORT && CheckBreak2() == S_OK &&
            !failedWriter()) {
            if (status != S_OK)
                callback->abortInFlight();
            const HRESULT second = extractRarItems(link.volumePaths(), archive, setAside, *callback, testMode,
                                                context.registry);
            if (status == S_OK || second == E_ABORT)
                status = second;
        }
        callback->settlePasswordFailures();
        if (stopped())
            return E_ABORT;
        // The extraction's result: the break check after it (a cancel the plug-in did not see yet).
        if (status == E_ABORT || CheckBreak2() != S_OK) {
            // The plug-in leaves the item in flight without a result: its partial file goes.
            callback->abortInFlight();
            return E_ABORT;
        }
        bool archiveError = false;
        // A volume that could not be read again (its permission taken away, the file replaced) is named
        // with its reason, also where the handler made an item's error of it: the archive itself is not
        // at fault.
        const std::string volume = volumeFailureText();
        if (status != S_OK || !volume.empty()) {
            // A write that failed (a full disk) is the item's error, named by the system's reason.
            if (ExtractWriter* failed = failedWriter())
                callback->addItemError({}, failed->lastError());
            callback->abortInFlight();
            const std::string reason = !volume.empty() ? volume
                                       : status == E_FAIL && !options.passwordDefined && !passwordGivenByHook() &&
                                                 callback->passwordWasAsked()
                                           ? std::string(kPasswordNeededText)
                                           : statusMessage(status);
            g_ErrStream << "ERROR: " << (volume.empty() ? path + " : " : std::string()) << escapeControls(reason)
                        << '\n';
            if (volume.empty())
                ZipNoteItemProblem({}, reason);
            else
                noteVolumeFailureProblem();
            archiveError = true;
        }
        for (ExtractWriter* w : {writer.get(), absoluteWriter.get()}) {
            if (!w)
                continue;
            w->finish();
            if (stopped())
                return E_ABORT;
            // An answer for all given for the output folder's items holds for the next archive.
            if (w == writer.get())
                existingFiles = w->existingFiles();
            // A link refused for leading out is left out on purpose.
            for (const LinkError& error : w->finishErrors())
                callback->addItemError(error.leftOutPath, error.reason, !error.leftOutPath.empty(), error.console);
        }
        const ExtractCounters& counters = callback->counters();
        if (headersInDoubt) {
            if (!openError && !archiveError && counters.itemErrors == 0 &&
                rarReadsNoMoreItems(link.volumePaths(), count)) {
                // Every item came out whole, but the handler's complaint still stands: a warning like
                // any other of the opening, in the exit code and for the engine's callers.
                warningOut << "WARNING: " << path << "\n" << archiveErrorFlagsText(inner.errorFlags);
                warningOut.flush();
                noteArchiveWarningFlags(inner.errorFlags);
                if (!openWarned)
                    ++totals.warnings;
                warned = true;
            } else {
                if (!openError)
                    ++totals.openErrors;
                openError = true;
                reportOpenErrors(path, inner.errorFlags, {});
            }
        }
        totals.folders += counters.folders;
        totals.files += counters.files;
        totals.size += counters.size;
        totals.itemErrors += counters.itemErrors;
        totals.packed += sequential ? link.standardInputSize() : archiveSize;
        if (archiveError || openError || counters.itemErrors)
            ++totals.withErrors;
        else if (warned)
            ++totals.withWarnings;
        else
            ++totals.okArchives;
        processed += archiveSize;
        if (several)
            g_sZipResult.dwCompletedSize.store(processed, std::memory_order_relaxed);
    }

    if (several || notOpened)
        return reportArchiveProgress(totalPackSize, &processed);
    return S_OK;
}

}  // namespace

int runExtractCommand(CommandContext& context)
{
    const CommandOptions& options = context.options;
    const std::vector<std::string> archives = expandArchiveNames(options);
    std::optional<HashBundle> hashes;
    if (!options.hashMethods.empty())
        hashes.emplace(context.registry, options.hashMethods);
    Totals totals;
    const HRESULT status = Extract(context, archives, hashes ? &*hashes : nullptr, totals);

    ConsoleStream& warningOut = warningStream(options);
    const bool failed = totals.cantOpen || totals.withErrors || totals.openErrors || totals.itemErrors;
    // An archive that opened with warnings may have lost items on the way: that is not all right.
    if (status == S_OK && !failed && !totals.warnings)
        g_StdStream << "Everything is Ok\n";
    printSummary(totals, status == S_OK && !failed, warningOut, hashes ? &*hashes : nullptr);
    g_sZipResult.iWarningCount.store(static_cast<int32_t>(std::min<uint64_t>(totals.warnings, INT32_MAX)),
                                     std::memory_order_relaxed);
    throwIfFailed(status);
    if (failed)
        return kExitError;
    return totals.warnings ? kExitWarning : kExitSuccess;
}

}  // namespace brambole::engine

// "a", "u", "d" and "rn": create an archive, or write a changed copy of an existing one. The new
// archive is always written under a temporary name beside its destination and takes its real name
// only when it is complete, so a cancel or a failure leaves neither an archive nor a volume behind.

#include "engine/archive_out_stream.h"
#include "engine/console.h"
#include "engine/engine_commands.h"
#include "engine/engine_error.h"
#include "engine/extract_writer.h"
#include "engine/main_command.h"
#include "engine/open_callback.h"
#include "engine/open_chain.h"
#include "engine/name_case.h"
#include "engine/name_filter.h"
#include "engine/password_state.h"
#include "engine/sfx_module.h"
#include "engine/size_text.h"
#include "engine/source_scanner.h"
#include "engine/standard_streams.h"
#include "engine/stdin_source.h"
#include "engine/text_convert.h"
#include "engine/update_callback.h"
#include "engine/update_source.h"
#include "engine/update_stages.h"
#include "engine/zip_engine.h"
#include "engine/plugin/property_ids.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace brambole::engine {

using namespace update_stages;

namespace {

enum class UpdateKind { Add, Update, Delete, Rename };

UpdateKind kindOf(const std::string& command)
{
    if (command == "u")
        return UpdateKind::Update;
    if (command == "d")
        return UpdateKind::Delete;
    if (command == "rn")
        return UpdateKind::Rename;
    return UpdateKind::Add;
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Scans the sources, with the bytes found so far as progress; a cancel ends the command.
std::unique_ptr<SourceScanner> scanSources(const CommandOptions& options)
{
    auto scanner = std::make_unique<SourceScanner>([](uint64_t bytes) {
        g_sZipResult.dwCompletedSize.store(bytes, std::memory_order_relaxed);
        return CheckBreak2() == S_OK;
    });
    if (!scanner->scan(sourceNames(options), options.excludes, options.recursion, options.caseSensitive))
        throw SystemError{E_ABORT};
    scanner->leaveOutKinds(options.excludeDirItems, options.excludeFileItems);
    return scanner;
}

void reportWarnings(const std::vector<std::string>& warnings)
{
    if (warnings.empty() || g_ErrStream.silenced())
        return;
    g_StdStream.flush();
    for (const std::string& w : warnings)
        g_ErrStream << "WARNING: " << w << '\n';
    g_ErrStream.flush();
}

}  // namespace

int runUpdateCommand(CommandContext& context)
{
    const CommandOptions& options = context.options;
    const PluginRegistry& registry = context.registry;
    const UpdateKind kind = kindOf(options.command);
    // With -an the archive has no name of its own: the name is the format's extension alone.
    if (!options.haveArchiveName && !options.noArchiveName)
        throw CommandLineError{"Cannot find archive name"};
    if (!options.haveArchiveName && !options.haveTypes)
        throw ErrorText{"type of archive is not specified"};
    // An archive is written at one level: a chain of types names none to write.
    if (context.openTypes.size() > 1)
        throw SystemError{E_NOTIMPL};
    // -sdel deletes sources only where every file on disk is compressed into the one archive written:
    // with an action set that keeps or skips some, a deleted file could be one that no archive holds.
    if (options.deleteAfterCompressing) {
        if (options.updateTargets.size() != 1)
            throw SystemError{E_NOTIMPL};
        for (const UpdateTarget& target : options.updateTargets)
            for (int state : {kStateOnlyOnDisk, kStateArchiveNewer, kStateArchiveOlder, kStateSame, kStateUnknownNewer})
                if (target.actions[static_cast<size_t>(state)] != UpdateAction::Compress)
                    throw SystemError{E_NOTIMPL};
    }
    const bool fromStdIn = options.stdInMode && (kind == UpdateKind::Add || kind == UpdateKind::Update);
    // The data read from standard input is the archive's one new item: file names beside it would
    // be left out without a word.
    if (fromStdIn && !options.names.empty())
        throw CommandLineError{"File names can not be given with -si"};
    if (options.stdOutMode && ::isatty(STDOUT_FILENO))
        throw CommandLineError{"I won't write compressed data to a terminal"};

    std::string archivePath = options.archiveName;
    if (options.archiveNameMode == ArchiveNameMode::Add)
        archivePath = withFormatExtension(context, archivePath);
    const uint64_t volumeSize = options.volumeSizes.empty() ? 0 : options.volumeSizes.front();
    // The module of the reference command finds no archive split after it.
    if (options.sfxMode && volumeSize != 0)
        throw CommandLineError{"A self-extracting archive can not be split into volumes"};

    // The archive to change, when there is one.
    std::unique_ptr<UpdateSource> old;
    int format = -1;
    // "d" and "rn" need the archive, unless nothing is to be written at all ("-u-" alone).
    const bool writesNothing = options.updateTargets.empty();
    if (exists(archivePath) || (kind != UpdateKind::Add && kind != UpdateKind::Update && !writesNothing)) {
        if (volumeSize != 0)
            throw ErrorText{"Updating for multivolume archives is not implemented"};
        old = openUpdateSource(context, archivePath);
        format = old->formatIndex();
        if (!registry.formats()[static_cast<size_t>(format)].canUpdate)
            throw ErrorText{archivePath + " : Can not update this type of archive"};
        if (!context.openTypes.empty() && context.openTypes.front() >= 0 && context.openTypes.front() != format)
            throw ErrorText{archivePath + " : The archive is of another type"};
    } else {
        format = chooseNewFormat(context, archivePath);
        if (volumeSize == 0 && exists(archivePath)) {
            old = openUpdateSource(context, archivePath);
            format = old->formatIndex();
        }
    }
    const FormatInfo& formatInfo = registry.formats()[static_cast<size_t>(format)];
    std::string sfxModule;
    if (options.sfxMode) {
        // The default module extracts 7z archives only; another format after it makes a program
        // that cannot open its own archive.
        if (options.sfxModule.empty() && !equalsIgnoreAsciiCase(formatInfo.name, "7z"))
            throw ErrorText{std::string("The ") + kDefaultSfxModule + " module extracts 7z archives only"};
        sfxModule = findSfxModule(options.sfxModule);
    }

    // Sources from disk, or standard input.
    std::unique_ptr<SourceScanner> scanner;
    if (fromStdIn) {
        scanner = std::make_unique<SourceScanner>();
        scanner->items().push_back(standardInputSource(
            options.stdInName.empty() ? defaultStandardInputName(archivePath) : options.stdInName));
    } else if (kind == UpdateKind::Add || kind == UpdateKind::Update) {
        scanner = scanSources(options);
        applyPathMode(scanner->items(), options.pathMode);
    }
    std::vector<std::string> warnings = scanner ? scanner->warnings() : std::vector<std::string>();
    if (scanner && !fromStdIn && !writesNothing) {
        ItemCounts found;
        // The scan counts the bytes of files; a link's own size (its target's length) only once it
        // is stored.
        for (const SourceItem& source : scanner->items())
            found.add(source.isDir(), source.isLink() ? 0 : source.size);
        g_StdStream << "Scanning the drive:\n" << countsText(found) << "\n\n";
    }

    std::map<std::string, const SourceItem*, NameOrder> sourcesByPath(NameOrder{options.caseSensitive});
    if (scanner) {
        for (const SourceItem& source : scanner->items()) {
            auto [it, inserted] = sourcesByPath.emplace(source.archivePath, &source);
            if (!inserted)
                throw ErrorText{"Duplicate filename on disk:\n" + source.archivePath + "\n" + it->second->archivePath};
        }
    }
    // The old items the command's names select ("d": the items to delete; "a", "u": the items whose
    // file is looked for on disk), against those it leaves alone.
    const NameFilter selected(options);
    const auto pairs = kind == UpdateKind::Rename ? renamePairs(options.names)
                                                  : std::vector<std::pair<std::string, std::string>>();

    // The items of one new archive under an action set: the old ones kept (renamed, or replaced by a
    // source of the same path), then the new ones.
    const auto planItems = [&](const UpdateActionSet& actions, ItemCounts& dropped) {
        std::vector<UpdateItem> items;
        std::set<const SourceItem*> placed;  // sources settled by an old item of their path
        std::vector<const SourceItem*> replacing;
        if (old) {
            for (UInt32 i = 0; i < old->itemCount(); ++i) {
                ItemProperties props = old->item(i);
                const SourceItem* source = nullptr;
                UpdateState state = kStateNotMatched;
                if (kind == UpdateKind::Rename) {
                    state = kStateNotMatched;
                } else if (auto it = sourcesByPath.find(props.path); it != sourcesByPath.end()) {
                    source = it->second;
                    state = compareWithArchive(*source, props, formatInfo.name);
                } else if (kind == UpdateKind::Delete ? selected.matches(props.path, props.isDir)
                                                      : selected.allowsAll() || selected.matches(props.path, props.isDir)) {
                    state = kStateOnlyInArchive;
                }
                // "a" replaces whatever the disk holds, "rn" keeps every item.
                UpdateAction action = kind == UpdateKind::Rename ? UpdateAction::Copy : actions[state];
                if (source)
                    placed.insert(source);
                UpdateItem item;
                switch (action) {
                case UpdateAction::Ignore:
                    dropped.add(props.isDir, props.size);
                    continue;
                case UpdateAction::Compress:
                    if (source)
                        replacing.push_back(source);
                    else
                        dropped.add(props.isDir, props.size);
                    continue;
                case UpdateAction::Anti:
                    item.anti = true;
                    item.old = std::move(props);
                    items.push_back(std::move(item));
                    continue;
                case UpdateAction::Copy: break;
                }
                item.archiveIndex = i;
                if (kind == UpdateKind::Rename) {
                    std::string to = renamed(props.path, pairs, options.caseSensitive);
                    if (to != props.path) {
                        item.renamed = true;
                        props.path = std::move(to);
                        item.old = std::move(props);
                    }
                }
                items.push_back(std::move(item));
            }
        }
        if (scanner) {
            const std::set<const SourceItem*> replaces(replacing.begin(), replacing.end());
            for (const SourceItem& source : scanner->items()) {
                UpdateAction action = UpdateAction::Compress;
                if (placed.count(&source))
                    action = replaces.count(&source) ? UpdateAction::Compress : UpdateAction::Ignore;
                else
                    action = actions[kStateOnlyOnDisk];
                UpdateItem item;
                if (action == UpdateAction::Anti) {
                    item.anti = true;
                    item.old.path = source.archivePath;
                    item.old.isDir = source.isDir();
                } else if (action == UpdateAction::Compress) {
                    item.source = &source;
                    item.replacesOld = replaces.count(&source) != 0;
                } else {
                    continue;
                }
                items.push_back(std::move(item));
            }
        }
        if (options.hardLinks.isOn(false) && (formatInfo.flags & plugin::kHandlerFlagHardLinks))
            linkHardLinks(items);
        return items;
    };

    // -sni and -sns: security descriptors and alternate streams exist only on Windows; the
    // reference ends such a command as not implemented.
    if (options.ntSecurity || options.altStreams)
        throw SystemError{E_NOTIMPL};

    // The archives to write: the command's own (unless "-u-"), and those of "-u...!name", in order.
    struct Target {
        std::string path;
        bool main = false;
        std::vector<UpdateItem> items;
        std::unique_ptr<ArchiveOutput> output;
        uint64_t size = 0;
        std::vector<const SourceItem*> stored;
        ItemCounts dropped;
    };
    std::vector<Target> targets;
    for (const UpdateTarget& target : options.updateTargets) {
        Target t;
        t.main = target.archivePath.empty();
        t.path = t.main ? archivePath : target.archivePath;
        if (!t.main && options.archiveNameMode == ArchiveNameMode::Add)
            t.path = withFormatExtension(context, t.path);
        else if (!t.main && options.archiveNameMode == ArchiveNameMode::Smart && extensionOf(t.path).empty() &&
                 !formatInfo.extensions.empty())
            t.path += "." + formatInfo.extensions.front();
        t.items = planItems(target.actions, t.dropped);
        if (isSingleStreamFormat(formatInfo.name) && t.items.size() != 1)
            throw ErrorText{"The " + formatInfo.name + " format holds exactly one file"};
        targets.push_back(std::move(t));
    }

    const bool passwordGiven = options.passwordDefined && !options.password.empty();
    PasswordState password(passwordGiven, utf8ToHandlerText(options.password), options.passwordDefined && !passwordGiven);
    UpdateCallbackOptions callbackOptions;
    callbackOptions.logLevel = options.logLevel;
    callbackOptions.stopAfterOpenError = options.stopAfterOpenError;
    callbackOptions.storeOwnerId = options.storeOwnerId.isOn(false);
    callbackOptions.storeOwnerName = options.storeOwnerName.isOn(false);
    callbackOptions.old = old.get();

    std::vector<std::string> readWarnings;
    UInt64 filesRead = 0;
    for (Target& target : targets) {
        const bool updating = old && target.main;
        g_StdStream << (updating ? "Updating archive: " : "Creating archive: ")
                    << (options.stdOutMode && target.main ? "stdout" : target.path) << "\n\n";
        printPlan(target.items, target.dropped, old.get());
        g_StdStream.flush();

        // The writer and its settings.
        ComPtr<IOutArchive> writer;
        if (old)
            writer = old->outArchive();
        else
            throwIfFailed(registry.createOutArchive(format, writer));
        if (!writer)
            throw ErrorText{target.path + " : Can not update this type of archive"};
        std::vector<MethodProperty> properties = options.properties;
        // The 7z writer keeps what stood before an old archive (its module, when it was
        // self-extracting); the new module takes its place instead of going before it.
        if (!sfxModule.empty() && old && equalsIgnoreAsciiCase(formatInfo.name, "7z"))
            properties.push_back(MethodProperty{"rsfx", {}, false});
        if (HRESULT status = applyHandlerProperties(writer.get(), properties); status != S_OK)
            throw SystemError{status};

        // With -so the archive goes to standard output and no file is made; only the writers that
        // write in one pass take a stream that cannot seek.
        const bool toStdOut = options.stdOutMode && target.main;
        target.output = std::make_unique<ArchiveOutput>(target.path, volumeSize);
        ArchiveOutput& output = *target.output;
        uint64_t streamed = 0;
        std::string error;
        if (!toStdOut && !output.create(error)) {
            // As the front end tells it: the file that could not be made, then the system's reason as
            // the command's end.
            const int err = errno;
            g_StdStream.flush();
            if (!g_ErrStream.silenced()) {
                g_ErrStream << "\nError:\n" << error << '\n';
                g_ErrStream.flush();
            }
            throw ErrorText{systemErrorText(err), "System ERROR:", error};
        }
        HRESULT status = S_OK;
        {
            ComPtr<ArchiveOutStream> file;
            ComPtr<ISequentialOutStream> stream;
            if (toStdOut) {
                stream = ComPtr<ISequentialOutStream>(makeComObject<StdOutStream>(&streamed).get());
            } else {
                file = makeComObject<ArchiveOutStream>(output);
                stream = ComPtr<ISequentialOutStream>(file.get());
            }
            if (!sfxModule.empty()) {
                const uint64_t moduleSize = writeSfxModule(sfxModule, *stream);
                g_StdStream << "Write SFX: " << sfxModule << " : " << moduleSize << " bytes\n";
                if (file) {
                    file = makeComObject<ArchiveOutStream>(output, moduleSize);
                    stream = ComPtr<ISequentialOutStream>(file.get());
                }
            }
            ComPtr<UpdateCallback> callback = makeComObject<UpdateCallback>(target.items, password, callbackOptions);
            status = writer->UpdateItems(stream.get(), static_cast<UInt32>(target.items.size()), callback.get());
            const auto more = callback->warnings();
            readWarnings.insert(readWarnings.end(), more.begin(), more.end());
            filesRead += callback->filesRead();
            target.stored = callback->storedSources();
            if (status != S_OK && file && !file->error().empty() && status != E_ABORT)
                error = file->error();
            if (status != S_OK && status != E_ABORT && error.empty())
                error = password.refusal();
            writer.reset();
        }
        if (status == S_OK && CheckBreak2() != S_OK)
            status = E_ABORT;
        if (status == S_OK && !sfxModule.empty() && !toStdOut && !output.makeOwnerExecutable(error))
            status = E_FAIL;
        if (status != S_OK) {
            for (Target& t : targets)
                if (t.output)
                    t.output->discard();
            if (!error.empty() && status != E_ABORT)
                throw ErrorText{error};
            throw SystemError{status};
        }
        target.size = toStdOut ? streamed : output.size();
        // Another archive is a new file and takes its name now; the command's own archive replaces
        // the old one last, once nothing reads the old one any more.
        if (!target.main && !output.commit(false, error))
            throw ErrorText{error};
    }
    if (old)
        old->close();
    for (Target& target : targets) {
        std::string error;
        if (target.main && !(options.stdOutMode) && !target.output->commit(old != nullptr, error))
            throw ErrorText{error};
        // -stl: the archive's time is that of its newest item.
        if (options.setArchiveTimeFromNewest && !(options.stdOutMode && target.main) && volumeSize == 0) {
            if (const auto newest = newestItemTime(target.items)) {
                const timespec times[2] = {{0, UTIME_OMIT}, *newest};
                ::utimensat(AT_FDCWD, target.path.c_str(), times, 0);
            }
        }
    }
    // -sdel: only now that every archive holding them is complete and in place.
    if (options.deleteAfterCompressing) {
        std::vector<const SourceItem*> stored;
        for (const Target& target : targets)
            stored.insert(stored.end(), target.stored.begin(), target.stored.end());
        std::sort(stored.begin(), stored.end());
        stored.erase(std::unique(stored.begin(), stored.end()), stored.end());
        deleteStoredSources(stored);
    }

    warnings.insert(warnings.end(), readWarnings.begin(), readWarnings.end());
    reportWarnings(warnings);
    g_sZipResult.iWarningCount.store(static_cast<int32_t>(warnings.size()), std::memory_order_relaxed);
    if (!targets.empty())
        g_StdStream << "\nFiles read from disk: " << filesRead << "\nArchive size: " << sizeText(targets.back().size)
                    << "\n";
    if (warnings.empty())
        g_StdStream << "Everything is Ok\n";
    else
        g_StdStream << "Warnings: " << warnings.size() << '\n';
    g_StdStream.flush();
    return warnings.empty() ? kExitSuccess : kExitWarning;
}

}  // namespace brambole::engine

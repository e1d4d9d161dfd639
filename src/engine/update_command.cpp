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
#include "engine/name_filter.h"
#include "engine/password_state.h"
#include "engine/sfx_module.h"
#include "engine/source_scanner.h"
#include "engine/standard_streams.h"
#include "engine/stdin_source.h"
#include "engine/text_convert.h"
#include "engine/update_callback.h"
#include "engine/update_source.h"
#include "engine/zip_engine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

namespace brambole::engine {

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

std::string extensionOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size())
        return std::string();
    return path.substr(dot + 1);
}

bool isSingleStreamFormat(const std::string& name)
{
    return equalsIgnoreAsciiCase(name, "xz") || equalsIgnoreAsciiCase(name, "gzip") ||
           equalsIgnoreAsciiCase(name, "bzip2");
}

// The format of a new archive: -t, else the archive name's extension, else 7z. A name without an
// extension gets the format's own, as the reference command does.
int chooseNewFormat(const CommandContext& context, std::string& archivePath)
{
    const PluginRegistry& registry = context.registry;
    int format = -1;
    if (!context.openTypes.empty() && context.openTypes.front() >= 0)
        format = context.openTypes.front();
    const std::string ext = extensionOf(archivePath);
    if (format < 0 && !ext.empty()) {
        for (size_t i = 0; i < registry.formats().size(); ++i) {
            const FormatInfo& f = registry.formats()[i];
            if (f.canUpdate && f.hasExtension(ext)) {
                format = static_cast<int>(i);
                break;
            }
        }
    }
    if (format < 0)
        format = registry.findFormat("7z");
    if (format < 0)
        throw ErrorText{"7-Zip cannot find the code that works with archives."};
    const FormatInfo& info = registry.formats()[static_cast<size_t>(format)];
    if (!info.canUpdate)
        throw CommandLineError{"Unsupported archive type: " + info.name};
    // A self-extracting archive is a program: its name is taken as given.
    if (ext.empty() && !info.extensions.empty() && !context.options.sfxMode)
        archivePath += "." + info.extensions.front();
    return format;
}

// Pairs of old and new names for "rn".
std::vector<std::pair<std::string, std::string>> renamePairs(const std::vector<NameItem>& names)
{
    if (names.size() % 2 != 0)
        throw CommandLineError{"Incorrect item in rename: names must come in pairs"};
    std::vector<std::pair<std::string, std::string>> pairs;
    for (size_t i = 0; i + 1 < names.size(); i += 2) {
        std::string from, to;
        for (const auto& c : ExtractWriter::safeComponents(names[i].name))
            from += (from.empty() ? "" : "/") + c;
        for (const auto& c : ExtractWriter::safeComponents(names[i + 1].name))
            to += (to.empty() ? "" : "/") + c;
        pairs.emplace_back(from, to);
    }
    return pairs;
}

// An item is found by its plain path, so that "./a.txt", as tar often stores it, is "a.txt".
std::string renamed(const std::string& path, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    std::string plain;
    for (const auto& c : ExtractWriter::safeComponents(path))
        plain += (plain.empty() ? "" : "/") + c;
    for (const auto& [from, to] : pairs) {
        if (plain == from)
            return to;
        if (plain.size() > from.size() && plain.compare(0, from.size(), from) == 0 && plain[from.size()] == '/')
            return to + plain.substr(from.size());
    }
    return path;
}

bool newer(const SourceItem& source, const ItemProperties& old)
{
    if (!old.hasMTime)
        return true;
    if (source.mtime.tv_sec != old.mtime.tv_sec)
        return source.mtime.tv_sec > old.mtime.tv_sec;
    return source.mtime.tv_nsec > old.mtime.tv_nsec;
}

// Scans the sources, with the bytes found so far as progress; a cancel ends the command.
std::unique_ptr<SourceScanner> scanSources(const CommandOptions& options)
{
    auto scanner = std::make_unique<SourceScanner>([](uint64_t bytes) {
        g_sZipResult.dwCompletedSize.store(bytes, std::memory_order_relaxed);
        return CheckBreak2() == S_OK;
    });
    if (!scanner->scan(sourceNames(options), options.excludes, options.recursion))
        throw SystemError{E_ABORT};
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
    if (!options.haveArchiveName)
        throw CommandLineError{"Cannot find archive name"};
    const bool fromStdIn = options.stdInMode && (kind == UpdateKind::Add || kind == UpdateKind::Update);
    // The data read from standard input is the archive's one new item: file names beside it would
    // be left out without a word.
    if (fromStdIn && !options.names.empty())
        throw CommandLineError{"File names can not be given with -si"};
    if (options.stdOutMode && ::isatty(STDOUT_FILENO))
        throw CommandLineError{"I won't write compressed data to a terminal"};

    std::string archivePath = options.archiveName;
    const uint64_t volumeSize = options.volumeSizes.empty() ? 0 : options.volumeSizes.front();
    // The module of the reference command finds no archive split after it.
    if (options.sfxMode && volumeSize != 0)
        throw CommandLineError{"A self-extracting archive can not be split into volumes"};

    // The archive to change, when there is one.
    std::unique_ptr<UpdateSource> old;
    int format = -1;
    if (exists(archivePath) || (kind != UpdateKind::Add && kind != UpdateKind::Update)) {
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
    }
    std::vector<std::string> warnings = scanner ? scanner->warnings() : std::vector<std::string>();

    // The items of the new archive: the old ones kept (renamed, or replaced by a source of the same
    // path), then the new ones.
    std::vector<UpdateItem> items;
    std::map<std::string, const SourceItem*> sourcesByPath;
    if (scanner) {
        for (const SourceItem& source : scanner->items()) {
            auto [it, inserted] = sourcesByPath.emplace(source.archivePath, &source);
            if (!inserted)
                throw ErrorText{"Duplicate filename on disk:\n" + it->second->diskPath + "\n" + source.diskPath};
        }
    }
    std::set<std::string> keptInstead;  // sources not added: "u" found the archive's copy as new
    if (old) {
        const NameFilter deleted(kind == UpdateKind::Delete ? options.names : std::vector<NameItem>(),
                                 options.includes, options.excludes, options.recursion);
        const auto pairs = kind == UpdateKind::Rename ? renamePairs(options.names)
                                                      : std::vector<std::pair<std::string, std::string>>();
        for (UInt32 i = 0; i < old->itemCount(); ++i) {
            ItemProperties props = old->item(i);
            // As the front end selects: with no name and no -i, every item not excluded.
            if (kind == UpdateKind::Delete && deleted.matches(props.path, props.isDir))
                continue;
            if (auto it = sourcesByPath.find(props.path); it != sourcesByPath.end()) {
                if (kind == UpdateKind::Add || newer(*it->second, props))
                    continue;  // the source takes the item's place
                keptInstead.insert(props.path);
            }
            UpdateItem item;
            item.archiveIndex = i;
            if (kind == UpdateKind::Rename) {
                std::string to = renamed(props.path, pairs);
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
        for (const SourceItem& source : scanner->items()) {
            if (keptInstead.count(source.archivePath))
                continue;
            UpdateItem item;
            item.source = &source;
            items.push_back(std::move(item));
        }
    }
    if (isSingleStreamFormat(formatInfo.name) && items.size() != 1)
        throw ErrorText{"The " + formatInfo.name + " format holds exactly one file"};

    // The writer and its settings.
    ComPtr<IOutArchive> writer;
    if (old)
        writer = old->outArchive();
    else
        throwIfFailed(registry.createOutArchive(format, writer));
    if (!writer)
        throw ErrorText{archivePath + " : Can not update this type of archive"};
    std::vector<MethodProperty> properties = options.properties;
    // The 7z writer keeps what stood before an old archive (its module, when it was self-extracting);
    // the new module takes its place instead of going before it.
    if (!sfxModule.empty() && old && equalsIgnoreAsciiCase(formatInfo.name, "7z"))
        properties.push_back(MethodProperty{"rsfx", {}, false});
    if (HRESULT status = applyHandlerProperties(writer.get(), properties); status != S_OK)
        throw SystemError{status};

    const bool passwordGiven = options.passwordDefined && !options.password.empty();
    PasswordState password(passwordGiven, utf8ToHandlerText(options.password), options.passwordDefined && !passwordGiven);

    g_StdStream << (old ? "Updating archive: " : "Creating archive: ") << (options.stdOutMode ? "stdout" : archivePath)
                << "\n";
    g_StdStream.flush();

    // With -so the archive goes to standard output and no file is made; only the writers that write
    // in one pass take a stream that cannot seek.
    ArchiveOutput output(archivePath, volumeSize);
    uint64_t streamed = 0;
    std::string error;
    if (!options.stdOutMode && !output.create(error))
        throw ErrorText{error};
    HRESULT status = S_OK;
    std::vector<std::string> readWarnings;
    UInt64 filesRead = 0;
    {
        ComPtr<ArchiveOutStream> file;
        ComPtr<ISequentialOutStream> stream;
        if (options.stdOutMode) {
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
        ComPtr<UpdateCallback> callback = makeComObject<UpdateCallback>(items, password);
        status = writer->UpdateItems(stream.get(), static_cast<UInt32>(items.size()), callback.get());
        readWarnings = callback->warnings();
        filesRead = callback->filesRead();
        if (status != S_OK && file && !file->error().empty() && status != E_ABORT)
            error = file->error();
        writer.reset();
    }
    if (status == S_OK && CheckBreak2() != S_OK)
        status = E_ABORT;
    if (status == S_OK && !sfxModule.empty() && !options.stdOutMode && !output.makeOwnerExecutable(error))
        status = E_FAIL;
    if (status != S_OK) {
        output.discard();
        if (!error.empty() && status != E_ABORT)
            throw ErrorText{error};
        throw SystemError{status};
    }
    if (old)
        old->close();
    if (!options.stdOutMode && !output.commit(old != nullptr, error))
        throw ErrorText{error};

    warnings.insert(warnings.end(), readWarnings.begin(), readWarnings.end());
    reportWarnings(warnings);
    g_sZipResult.iWarningCount.store(static_cast<int32_t>(warnings.size()), std::memory_order_relaxed);
    g_StdStream << "\nFiles read from disk: " << filesRead << "\nArchive size: "
                << (options.stdOutMode ? streamed : output.size()) << " bytes\n";
    if (warnings.empty())
        g_StdStream << "Everything is Ok\n";
    else
        g_StdStream << "Warnings: " << warnings.size() << '\n';
    g_StdStream.flush();
    return warnings.empty() ? kExitSuccess : kExitWarning;
}

}  // namespace brambole::engine

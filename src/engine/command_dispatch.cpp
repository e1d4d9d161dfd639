#include "engine/command_dispatch.h"

#include "engine/command_table.h"
#include "engine/console.h"
#include "engine/engine_error.h"
#include "engine/kept_archive.h"
#include "engine/main_command.h"
#include "engine/password_state.h"
#include "engine/usage_text.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

namespace brambole::engine {

namespace {

std::FILE* streamFile(StreamTarget target)
{
    switch (target) {
    case StreamTarget::None: return nullptr;
    case StreamTarget::StdOut: return stdout;
    case StreamTarget::StdErr: return stderr;
    }
    return stdout;
}

void resolveTypes(CommandContext& context)
{
    const PluginRegistry& registry = context.registry;
    for (const std::string& type : context.options.types) {
        if (type == "*") {
            context.openTypes.push_back(-1);
            continue;
        }
        const int index = registry.findFormat(type);
        if (index < 0)
            throw CommandLineError{"Unsupported archive type:\n" + type};
        context.openTypes.push_back(index);
    }
    for (const std::string& type : context.options.excludedTypes) {
        const int index = registry.findFormat(type);
        if (index < 0)
            throw CommandLineError{"Unsupported archive type:\n" + type};
        context.excludedFormats.push_back(index);
    }
}

// -bt: the command's times, written when it ends, whichever way it ends: kernel and user time of the
// process and their sum, and the time on the clock, each with its share of the clock's time.
class TimeStatistics {
public:
    TimeStatistics() : m_start(std::chrono::steady_clock::now()) { ::getrusage(RUSAGE_SELF, &m_usage); }
    TimeStatistics(const TimeStatistics&) = delete;
    TimeStatistics& operator=(const TimeStatistics&) = delete;
    ~TimeStatistics()
    {
        rusage now{};
        ::getrusage(RUSAGE_SELF, &now);
        const auto micro = [](const timeval& a, const timeval& b) {
            return std::max<int64_t>(0, (int64_t{a.tv_sec} - b.tv_sec) * 1000000 + (a.tv_usec - b.tv_usec));
        };
        const int64_t kernel = micro(now.ru_stime, m_usage.ru_stime);
        const int64_t user = micro(now.ru_utime, m_usage.ru_utime);
        const int64_t global = std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now() - m_start).count();
        line("Kernel  Time", kernel, global);
        line("User    Time", user, global);
        line("Process Time", kernel + user, global);
        line("Global  Time", global, global);
        g_StdStream << '\n';
        g_StdStream.flush();
    }

private:
    static void line(const char* name, int64_t micros, int64_t global)
    {
        char text[96];
        const int64_t percent = global > 0 ? micros * 100 / global : 0;
        std::snprintf(text, sizeof text, "\n%s =%6lld.%03lld =%5lld%%", name, static_cast<long long>(micros / 1000000),
                      static_cast<long long>(micros / 1000 % 1000), static_cast<long long>(percent));
        g_StdStream << text;
    }

    std::chrono::steady_clock::time_point m_start;
    rusage m_usage{};
};

}  // namespace

int Main2(int argc, char** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        // The classic front end's UTF-16 conversion switches, taken only as the first two arguments:
        // names here are UTF-8 bytes either way, so they are consumed and change nothing. Later on
        // they are ordinary arguments.
        if (i <= 2 && (std::strcmp(argv[i], "-utf16") == 0 || std::strcmp(argv[i], "-no-utf16") == 0))
            continue;
        if (argv[i][0] != '\0')
            args.emplace_back(argv[i]);
    }
    maskPasswordArguments(argc, argv);
    // The copies of the arguments hold the password switch unmasked.
    struct WipeArguments {
        std::vector<std::string>& args;
        ~WipeArguments()
        {
            for (std::string& arg : args)
                wipeSecret(arg);
        }
    } wipeArguments{args};

    if (args.empty()) {
        g_StdStream << kUsageText;
        g_StdStream.flush();
        return kExitSuccess;
    }

    const auto applyStreams = [](const CommandOptions& streams) {
        g_StdStream.setTarget(streamFile(streams.outputStream));
        g_ErrStream.setTarget(streamFile(streams.errorStream));
    };
    CommandOptions options = parseCommandLine(args, applyStreams);
    const WipeOnExit wipePassword(options.password);
    // Again: -so takes standard output from the messages once the command is known.
    applyStreams(options);
    if (options.help) {
        g_StdStream << kUsageText;
        g_StdStream.flush();
        return kExitSuccess;
    }

    std::optional<TimeStatistics> timeStatistics;
    if (options.showTime)
        timeStatistics.emplace();

    const CommandEntry* entry = findCommand(options.command);
    PluginRegistry registry;
    registry.setCaseSensitive(options.caseSensitiveChange, options.caseSensitive);
    throwIfFailed(registry.load());

    const bool worksOnArchives = options.group == CommandGroup::Update || options.group == CommandGroup::Extract ||
                                 options.group == CommandGroup::List;
    if (worksOnArchives && registry.formats().empty()) {
        if (registry.mainLibraryError().empty())
            throw ErrorText{"7-Zip cannot find the code that works with archives."};
        throw ErrorText{"Can't load module " + registry.mainLibraryError()};
    }

    // A command that writes archives may write the one kept open: it goes first, with its descriptors.
    if (options.group == CommandGroup::Update) {
        releaseKeptArchive();
        awaitReleases(false);
    }

    CommandContext context{options, registry, {}, {}};
    resolveTypes(context);

    if (!entry) {
        g_StdStream.flush();
        g_ErrStream << "\nERROR: Incorrect command line\n";
        g_ErrStream.flush();
        throw ExitCodeError{kExitCommandLine};
    }
    return entry->run(context);
}

}  // namespace brambole::engine

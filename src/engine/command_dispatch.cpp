#include "engine/command_dispatch.h"

#include "engine/command_table.h"
#include "engine/console.h"
#include "engine/engine_error.h"
#include "engine/main_command.h"
#include "engine/password_state.h"
#include "engine/usage_text.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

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
        if (type.empty() || type == "*") {
            context.openTypes.push_back(-1);
            continue;
        }
        const int index = registry.findFormat(type);
        if (index < 0)
            throw CommandLineError{"Unsupported archive type: " + type};
        context.openTypes.push_back(index);
    }
    for (const std::string& type : context.options.excludedTypes) {
        const int index = registry.findFormat(type);
        if (index < 0)
            throw CommandLineError{"Unsupported archive type: " + type};
        context.excludedFormats.push_back(index);
    }
}

// -bt: the time the command took, as the front end tells it once the command is over, whether it
// succeeded or not: kernel, user and both CPU times, and the time on the clock, each with its share of
// the clock's. The engine runs in the caller's process, so the times are those of this command, not of
// the process since it started.
class ExecutionTimes {
public:
    ExecutionTimes() : start_(std::chrono::steady_clock::now()), startUsage_(usage()) {}
    ExecutionTimes(const ExecutionTimes&) = delete;
    ExecutionTimes& operator=(const ExecutionTimes&) = delete;
    ~ExecutionTimes()
    {
        const rusage now = usage();
        const auto cpuMs = [](const timeval& from, const timeval& to) {
            return (to.tv_sec - from.tv_sec) * 1000LL + (to.tv_usec - from.tv_usec) / 1000;
        };
        const long long kernel = cpuMs(startUsage_.ru_stime, now.ru_stime);
        const long long user = cpuMs(startUsage_.ru_utime, now.ru_utime);
        const long long global =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
        g_StdStream << '\n';
        line("Kernel ", kernel, global);
        line("User   ", user, global);
        line("Process", kernel + user, global);
        line("Global ", global, global);
        g_StdStream.flush();
    }

private:
    static rusage usage()
    {
        rusage r{};
        ::getrusage(RUSAGE_SELF, &r);
        return r;
    }
    // "Kernel  Time =     0.020 =   41%"
    static void line(const char* name, long long ms, long long global)
    {
        char text[80];
        const long long percent = global > 0 ? ms * 100 / global : 0;
        std::snprintf(text, sizeof text, "%s Time =%6lld.%03lld =%5lld%%\n", name, ms / 1000, ms % 1000, percent);
        g_StdStream << std::string_view(text);
    }

    std::chrono::steady_clock::time_point start_;
    rusage startUsage_;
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

    CommandOptions options = parseCommandLine(args);
    const WipeOnExit wipePassword(options.password);
    g_StdStream.setTarget(streamFile(options.outputStream));
    g_ErrStream.setTarget(streamFile(options.errorStream));
    if (options.help) {
        g_StdStream << kUsageText;
        g_StdStream.flush();
        return kExitSuccess;
    }

    std::optional<ExecutionTimes> times;
    if (options.showTime)
        times.emplace();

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

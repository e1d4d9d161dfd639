#include "engine/command_dispatch.h"

#include "engine/command_table.h"
#include "engine/console.h"
#include "engine/engine_error.h"
#include "engine/main_command.h"
#include "engine/password_state.h"
#include "engine/usage_text.h"

#include <cstdio>
#include <cstring>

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

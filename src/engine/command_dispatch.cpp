#include "engine/command_dispatch.h"

#include "engine/console.h"
#include "engine/engine_error.h"
#include "engine/main_command.h"
#include "engine/usage_text.h"

namespace brambole::engine {

int dispatchCommand(int argc, char** argv)
{
    if (argc <= 1) {
        g_StdStream << kUsageText;
        g_StdStream.flush();
        return kExitSuccess;
    }
    (void)argv;
    throw CommandLineError{"Unsupported command"};
}

}  // namespace brambole::engine

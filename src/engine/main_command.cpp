#include "engine/main_command.h"

#include "engine/command_dispatch.h"
#include "engine/console.h"
#include "engine/engine_error.h"
#include "engine/item_path.h"
#include "engine/zip_engine.h"

#include <new>
#include <string>

namespace brambole::engine {

namespace {

constexpr const char* kMemoryMessage = "ERROR: Can't allocate required memory!";

int internalError(int code)
{
    g_StdStream.flush();
    if (!g_ErrStream.silenced()) {
        g_ErrStream << "\n\nInternal Error #" << code << '\n';
        g_ErrStream.flush();
    }
    return code;
}

// The final report of a failed command; its reason is also kept for the application, whose error
// stream is silenced.
void reportFailure(std::string_view heading, std::string_view text = {})
{
    ZipNoteCommandError(text.empty() ? heading : text);
    reportError(heading, text);
}

}  // namespace

int mainCommand(int argc, char** argv)
{
    resetConsoleStreams();
    // The zip handler decodes legacy names with the calling thread's locale and settles how it does so
    // when an archive is opened; under "C" every stored byte arrives as one unit for the name hook.
    ScopedCLocale locale;
    try {
        const int code = Main2(argc, argv);
        return code == kExitWarning ? kExitSuccess : code;
    } catch (const std::bad_alloc&) {
        reportFailure(kMemoryMessage);
        return kExitMemory;
    } catch (const CommandLineError& e) {
        reportFailure("Command Line Error:", e.message);
        return kExitCommandLine;
    } catch (const SystemError& e) {
        if (e.status == E_OUTOFMEMORY) {
            reportFailure(kMemoryMessage);
            return kExitMemory;
        }
        if (e.status == E_ABORT) {
            reportError("Break signaled");
            return kExitBreak;
        }
        reportFailure("System ERROR:", statusMessage(e.status));
        return kExitError;
    } catch (const ExitCodeError& e) {
        return internalError(e.code);
    } catch (const ErrorText& e) {
        reportFailure(e.heading, e.text);
        if (!e.note.empty())
            ZipNoteCommandError(e.note);
        return kExitError;
    } catch (...) {
        reportFailure("Unknown Error");
        return kExitError;
    }
}

}  // namespace brambole::engine

#pragma once

// The ways a command can fail. They are thrown inside the engine and turned into exit codes by
// mainCommand; none crosses the C interface.

#include "engine/plugin/plugin_types.h"

#include <string>
#include <utility>

namespace brambole::engine {

// The command line could not be parsed: written as "Command Line Error:" and the message.
struct CommandLineError {
    std::string message;
};

// An operation ended with a failure status (E_ABORT when the cancel flag stopped it).
struct SystemError {
    HRESULT status;
};

// A plain error text, written under its heading ("ERROR:" unless the front end words it otherwise).
// `note`, when given, is what the application is told instead of the text.
struct ErrorText {
    explicit ErrorText(std::string text, std::string heading = "ERROR:", std::string note = {})
        : text(std::move(text)), heading(std::move(heading)), note(std::move(note))
    {
    }
    std::string text;
    std::string heading;
    std::string note;
};

// A command the dispatcher has no branch for ends with this exit code.
struct ExitCodeError {
    int code;
};

// Throws SystemError for a failure status.
inline void throwIfFailed(HRESULT status)
{
    if (status != S_OK)
        throw SystemError{status};
}

// What opening an archive says when it asked for a password, given or not, and what extracting an
// item says when it needed one that the command line did not give (the handlers themselves only fail
// without a reason).
inline constexpr char kWrongPasswordToOpenText[] = "Can not open encrypted archive. Wrong password?";
inline constexpr char kPasswordNeededText[] = "A password is needed: give it with -p";

}  // namespace brambole::engine

#pragma once

// The engine's console text: an output and an error stream per command. The application never reads
// them; they serve the command-line tool and diagnostics. Either may be silenced for one command
// (-bso0 / -bse0) or sent to the other standard stream; every command starts with the defaults.

#include <cstdio>
#include <string>
#include <string_view>

namespace brambole::engine {

class ConsoleStream {
public:
    explicit ConsoleStream(std::FILE* target = nullptr) : m_target(target) {}

    void setTarget(std::FILE* target) { m_target = target; }
    std::FILE* target() const { return m_target; }
    bool silenced() const { return m_target == nullptr; }

    ConsoleStream& operator<<(std::string_view text);
    ConsoleStream& operator<<(char c);
    ConsoleStream& operator<<(unsigned long long value);
    ConsoleStream& operator<<(long long value);
    ConsoleStream& operator<<(unsigned value) { return *this << static_cast<unsigned long long>(value); }
    ConsoleStream& operator<<(int value) { return *this << static_cast<long long>(value); }
    ConsoleStream& operator<<(unsigned long value) { return *this << static_cast<unsigned long long>(value); }
    ConsoleStream& operator<<(long value) { return *this << static_cast<long long>(value); }
    void flush();

private:
    std::FILE* m_target;
};

// The command's output and error streams.
extern ConsoleStream g_StdStream;
extern ConsoleStream g_ErrStream;

// Points both streams back at standard output and standard error.
void resetConsoleStreams();

// Flushes the output stream, then writes "\n\n", the text and an end of line to the error stream:
// how every failure of a command is reported.
void reportError(std::string_view heading, std::string_view text = {});

// The system's message for a status: errno-based statuses get strerror, the others a fixed text.
const char* statusMessage(int status);
// A system error as the front end words it: "errno=2 : No such file or directory".
std::string systemErrorText(int err);

// A name from an archive made fit for one line of text: "\n", "\r" and "\t", "\xHH" for the other
// control characters; nothing else changes. A name can then not forge a line or a column of a
// listing or of an error report.
std::string escapeControls(std::string_view text);

}  // namespace brambole::engine

// The engine as a command: hands its arguments to ZipExecuteCommand (with argv[0] "7z") and exits
// with the result code, or 1 for a success with warnings (sources that could not be read, archives
// opened with warnings), or 255 for a break (a signal, or Quit at the overwrite question, which reads
// standard input), as the reference command does. A list command prints one line per item:
//   <modified>\t<attributes>\t<kind: 1 file, 0 folder, 3 or 2 a deleted file or folder>\t<size>\t<path>
// Control characters in a path are written as "\n", "\t", "\xHH" (see escapeControls).
// A leading "--count" (taken by this tool, not the engine) makes the list hook only count the items
// and print the count at the end.
// SIGINT, SIGTERM and SIGHUP cancel the command, which removes its partial files; the tool then ends
// with "Break signaled" and 255, as the reference command does.

#include "engine/console.h"
#include "engine/main_command.h"
#include "engine/password_state.h"
#include "engine/zip_engine.h"
#ifdef BRAMBOLE_ENTRY_NAME_DECODER
#include "services/charset_detect.h"
#include "services/entry_name_decoder.h"
#endif

#include "interrupt_signals.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

unsigned long long g_itemCount = 0;

void printItem(const char* path, const char* time, const char* attributes, int32_t kind, int64_t size, int64_t)
{
    // A name holding a line end or a tab would forge a line or a column.
    const std::string name = brambole::engine::escapeControls(path);
    std::printf("%s\t%s\t%d\t%lld\t%s\n", time, attributes, kind, static_cast<long long>(size), name.c_str());
}

void countItem(const char*, const char*, const char*, int32_t, int64_t, int64_t)
{
    ++g_itemCount;
}

// Adds a byte to a text that holds a password. It grows by copies, each of which wipes the room it
// leaves, so that no part of the password is left behind in freed memory.
void appendSecret(std::string& text, char c)
{
    if (text.size() == text.capacity()) {
        std::string larger;
        larger.reserve(std::max<size_t>(64, text.capacity() * 2));
        larger.assign(text);
        brambole::engine::wipeSecret(text);
        text.swap(larger);
    }
    text.push_back(c);
}

// Reads one line of standard input into line, whole whatever its length: every byte as read, the line
// end dropped (a carriage return before it stays, as the reference command keeps it). Without echo on a
// terminal; the prompt's line is ended afterwards. One byte at a time, so that nothing of a password
// lingers in a stream buffer; a signal (Ctrl-C) ends the reading. False when the input ended before
// anything was read.
bool readPasswordLine(std::string& line)
{
    termios saved{};
    const bool quiet = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (quiet) {
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    char c = 0;
    bool lineRead = false;
    while (::read(STDIN_FILENO, &c, 1) == 1) {
        lineRead = true;
        if (c == '\n')
            break;
        appendSecret(line, c);
    }
    c = 0;
    if (quiet)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    return lineRead;
}

// The password typed once for this command: every later request gets it without asking again.
std::string g_typedPassword;
bool g_passwordTyped = false;

// Reads the password the archive needs from the terminal, without echo, as the reference command does.
// Nothing is read when standard input is no terminal: the password stays missing.
bool askPasswordOnTerminal(std::string& password)
{
    if (!g_passwordTyped && ::isatty(STDIN_FILENO)) {
        g_passwordTyped = true;
        std::fputs("\nEnter password (will not be echoed):", stdout);
        std::fflush(stdout);
        readPasswordLine(g_typedPassword);
    }
    password.reserve(g_typedPassword.size());
    password.assign(g_typedPassword);
    return !password.empty();
}

// The password of a new archive asked for by "-p" without a value: one line of standard input (the
// terminal without echo), as the reference command reads it; the engine has written the prompt. When
// nothing can be read (the end of the input), the engine breaks the command off rather than encrypt
// with an empty password that nobody typed.
bool askNewPassword(std::string& password)
{
    return readPasswordLine(password);
}

}  // namespace

int main(int argc, char** argv)
{
    // With TZ unset, every local-time conversion (the zip handler makes one per item time) reads
    // /etc/localtime again; naming the same zone file once keeps the zone and skips the rereads.
    if (!std::getenv("TZ"))
        setenv("TZ", ":/etc/localtime", 0);

    bool countOnly = false;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--count") == 0) {
        countOnly = true;
        first = 2;
    }
    std::vector<char*> args;
    static char programName[] = "7z";
    args.push_back(programName);
    for (int i = first; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);

    g_pZipListArchiveCallback = countOnly ? countItem : printItem;
    g_pZipAskMissingPasswordCallback = askPasswordOnTerminal;
    g_pZipReadPasswordCallback = askNewPassword;
#ifdef BRAMBOLE_ENTRY_NAME_DECODER
    // Names stored in a legacy code page are listed and extracted as the application shows them.
    g_pZipAutoConvertStringCallback = globalDecodeEntryName;
    g_pZipAutoConvertArchiveCallback = globalDecodeArchiveEntryNames;
    // Standard output is the listing, or the items themselves with -so.
    setCharsetDetectLog(nullptr);
#endif
    brambole::tools::set_signals();
    const int32_t result = ZipExecuteCommand(static_cast<int32_t>(args.size() - 1), args.data());
    if (countOnly)
        std::printf("%llu items\n", g_itemCount);
    std::fflush(stdout);
    brambole::engine::wipeSecret(g_typedPassword);
    if (brambole::tools::interruptedBySignal()) {
        // A command that ended before it saw the signal still ends as broken off.
        if (result != ZIP_RESULT_CANCELLED)
            std::fputs("\nBreak signaled\n", stderr);
        return brambole::engine::kExitBreak;
    }
    if (result == ZIP_RESULT_CANCELLED)
        return brambole::engine::kExitBreak;
    // Warnings only (a source that could not be read while adding, an archive opened with warnings
    // whose items may be missing) are a success for the engine's callers, which read the count; a
    // command line gets the warning exit code 1.
    if (result == ZIP_RESULT_SUCCESS && g_sZipResult.iWarningCount.load(std::memory_order_relaxed) > 0)
        return 1;
    return result;
}

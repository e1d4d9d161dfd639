#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Messages of one lzip run on standard error, shown at verbosity 0 and up ("-q" silences them).
// Messages about a file follow its name, which is shown once per file: at verbosity 1 and up in a column
// as wide as the longest name of the run, so that the files' lines ("ok", "done", the members' ratios)
// line up.
class Reporter
{
public:
    // `invocation` is how the tool was called (argv[0]), for the help hint.
    Reporter(std::string program, std::string invocation, int verbosity)
        : m_program(std::move(program)), m_invocation(std::move(invocation)), m_verbosity(verbosity)
    {
    }

    int verbosity() const { return m_verbosity; }
    // The width of the name column from verbosity 1 up: the longest file name of the run.
    void setLongestName(std::size_t length) { m_longestName = m_verbosity >= 1 ? length : 0; }
    // The file the next messages are about; its name is shown again before the first of them, and its
    // first message is kept anew.
    void Pp_set_name(std::string file);

    // "program: text[: reason]"
    void tool(const std::string& text, int errnum = 0) const;
    // "program: file: text[: reason]": the file itself cannot be read as the format (it cannot be
    // opened, its first header is missing or no header at all).
    void fileError(const std::string& text, int errnum = 0) const;
    // A message of decoding or compressing the file: "program: file: " (the name column, shown once per
    // file) and then "text[: reason]"; later messages about the file (the checks of one trailer) follow
    // on lines of their own.
    void Pp_show_msg(const std::string& text, int errnum = 0) const;
    // From `level` up: text on the file's line, which stays open for more (the next member's ratio).
    void verbose(int level, const std::string& text) const { showOnLine(level, text, false); }
    // From `level` up: the text that ends the file's line ("ok", "done").
    void verboseEnd(int level, const std::string& text) const { showOnLine(level, text, true); }
    // "Try 'invocation --help' for more information."
    void helpHint() const;

    // The first message about the file (or of the run) with its reason, without the program and file names ("File ends
    // unexpectedly at pos 35535."), kept whatever the verbosity: the caller tells it in its own words.
    const std::string& firstMessage() const { return m_firstMessage; }

private:
    void keep(const std::string& text) const;
    // Shows the file's name column once per file.
    void showName() const;
    void showOnLine(int level, const std::string& text, bool endsLine) const;
    // Ends a file's line left open, so that a line of its own starts on a line of its own.
    void endOpenLine() const;

    std::string m_program;
    std::string m_invocation;
    std::string m_file;
    std::size_t m_longestName = 0;
    mutable bool m_firstPost = true;
    mutable bool m_lineOpen = false;
    int m_verbosity;
    mutable std::string m_firstMessage;
};

// "3.123:1, 32.02% ratio, 67.98% saved" for a member or a file, or "no data compressed" when either
// size is 0.
std::string compressionRatio(std::uint64_t uncompressed, std::uint64_t compressed);

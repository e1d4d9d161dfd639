#pragma once

#include <cstdint>
#include <string>

// Messages of one lzip run on standard error, shown at verbosity 0 and up ("-q" silences them).
// File messages name the file they are about.
class Reporter
{
public:
    // `invocation` is how the tool was called (argv[0]), for the help hint.
    Reporter(std::string program, std::string invocation, int verbosity)
        : m_program(std::move(program)), m_invocation(std::move(invocation)), m_verbosity(verbosity)
    {
    }

    int verbosity() const { return m_verbosity; }
    // The file the next messages are about; its first message is kept anew.
    void setFile(std::string file)
    {
        m_file = std::move(file);
        m_fileNamed = false;
        m_firstMessage.clear();
    }

    // "program: text[: reason]"
    void tool(const std::string& text, int errnum = 0) const;
    // "program: file: text[: reason]"; the file is named once, later messages about it (the checks of
    // one trailer) follow on lines of their own.
    void file(const std::string& text, int errnum = 0) const;
    // A line shown only from `level` up.
    void verbose(int level, const std::string& text) const;
    // "Try 'invocation --help' for more information."
    void helpHint() const;

    // The first message about the file (or of the run) with its reason, without the program and file names ("File ends
    // unexpectedly at pos 35535."), kept whatever the verbosity: the caller tells it in its own words.
    const std::string& firstMessage() const { return m_firstMessage; }

private:
    void keep(const std::string& text) const;

    std::string m_program;
    std::string m_invocation;
    std::string m_file;
    mutable bool m_fileNamed = false;
    int m_verbosity;
    mutable std::string m_firstMessage;
};

// "3.123:1, 32.02% ratio, 67.98% saved" for a member or a file, or "no data compressed" when either
// size is 0.
std::string compressionRatio(std::uint64_t uncompressed, std::uint64_t compressed);

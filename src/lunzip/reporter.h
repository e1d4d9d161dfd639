#pragma once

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
    void setFile(std::string file) { m_file = std::move(file); }

    // "program: text[: reason]"
    void tool(const std::string& text, int errnum = 0) const;
    // "program: file: text[: reason]"
    void file(const std::string& text, int errnum = 0) const;
    // A line shown only from `level` up.
    void verbose(int level, const std::string& text) const;
    // "Try 'invocation --help' for more information."
    void helpHint() const;

private:
    std::string m_program;
    std::string m_invocation;
    std::string m_file;
    int m_verbosity;
};

#pragma once

#include <string>

// Messages of one lzip run on standard error, shown at verbosity 0 and up ("-q" silences them).
// File messages name the file they are about.
class Reporter
{
public:
    Reporter(std::string program, int verbosity) : m_program(std::move(program)), m_verbosity(verbosity) {}

    int verbosity() const { return m_verbosity; }
    void setFile(std::string file) { m_file = std::move(file); }

    // "program: text[: reason]"
    void tool(const std::string& text, int errnum = 0) const;
    // "program: file: text[: reason]"
    void file(const std::string& text, int errnum = 0) const;
    // A line shown only from `level` up.
    void verbose(int level, const std::string& text) const;

private:
    std::string m_program;
    std::string m_file;
    int m_verbosity;
};

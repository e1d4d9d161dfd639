#pragma once

// The question an extraction asks when an item's name is taken on disk and the command line chose no
// answer (no "-y", no "-ao..."): both entries shown, then "(Y)es / (N)o / (A)lways / (S)kip all /
// A(u)to rename all / (Q)uit?", answered by one line of standard input, whether or not that is a
// terminal. The application never comes here: every extraction it runs passes "-y".

#include "engine/console.h"

#include <cstdint>
#include <ctime>
#include <string>

namespace brambole::engine {

enum class OverwriteAnswer {
    Yes,            // replace this one
    No,             // keep the existing one, skip the item
    YesToAll,       // replace this one and every later one
    SkipAll,        // skip this one and every later one
    AutoRenameAll,  // this one and every later one take a free name ("name_1.ext")
    Quit,           // end the command as a break
};

// Where the answers come from, one line at a time, without its line end.
class AnswerSource {
public:
    enum class Read { Line, End, Failed };
    virtual ~AnswerSource() = default;
    virtual Read readLine(std::string& line) = 0;
};

// The source the question reads: the process's standard input unless a test set another.
AnswerSource& answerSource();
// Tests script the answers through here; nullptr goes back to standard input.
void setAnswerSource(AnswerSource* source);

// Writes "? " once on `out` (when given), then the choices, and reads lines until one answers: the
// line is trimmed and its first character, in either case, answers (y, n, a, s, u, q); any other
// line asks again. Throws ErrorText at the end of the input ("Unexpected end of input stream"), for
// a zero byte ("Illegal character in input stream") and when reading fails ("Error reading input
// stream").
OverwriteAnswer scanUserYesNoAllQuit(ConsoleStream* out, AnswerSource& in);

// One side of the question: the entry on disk, or the item of the archive.
struct OverwriteEntry {
    std::string path;
    bool hasSize = false;
    uint64_t size = 0;
    bool hasMTime = false;
    timespec mtime{};
};

// What the extraction writer asks when it meets an existing entry. It is asked from inside the
// plug-in's extraction, so it never throws: an answer that cannot be read ends the extraction the
// way Quit does, and the asker keeps the reason for the command to report.
class OverwriteQuestion {
public:
    virtual ~OverwriteQuestion() = default;
    virtual OverwriteAnswer ask(const OverwriteEntry& existing, const OverwriteEntry& incoming) = 0;
};

// The command's question: "Would you like to replace the existing file:" with the path, size and
// modification time of both entries on `out`, then scanUserYesNoAllQuit on `in`. A set cancel flag
// (Ctrl-C while the question waits) answers Quit.
class ConsoleOverwriteQuestion final : public OverwriteQuestion {
public:
    ConsoleOverwriteQuestion(ConsoleStream& out, AnswerSource& in) : m_out(out), m_in(in) {}
    OverwriteAnswer ask(const OverwriteEntry& existing, const OverwriteEntry& incoming) override;
    // Why no answer could be read; empty when every question got one.
    const std::string& failure() const { return m_failure; }

private:
    ConsoleStream& m_out;
    AnswerSource& m_in;
    std::string m_failure;
};

}  // namespace brambole::engine

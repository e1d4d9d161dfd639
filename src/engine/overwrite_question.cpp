/*
 * Asks the overwrite question on the console and reads its answer. ConsoleOverwriteQuestion::ask
 * writes both entries with writeEntry. scanUserYesNoAllQuit then reads lines from an AnswerSource
 * until one starts with a choice letter. The source is the one set through setAnswerSource or,
 * when none is set, a static reader of standard input. Read failures become ErrorText exceptions,
 * which ask catches and keeps as its failure text.
 */
#include "engine/overwrite_question.h"

#include "engine/engine_error.h"
#include "engine/open_callback.h"
#include "engine/size_text.h"
#include "engine/zip_engine.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace brambole::engine {

namespace {

// Standard input, one byte at a time: nothing beyond the line is taken from the stream, so the next
// question (or whatever reads after the command) gets the rest.
class StandardInput final : public AnswerSource {
public:
    // Reads one byte per call, so the stream is never read past the line end.
    Read readLine(std::string& line) override
    {
        line.clear();
        char c = 0;
        while (true) {
            const ssize_t n = ::read(STDIN_FILENO, &c, 1);
            if (n == 1) {
                if (c == '\n')
                    return Read::Line;
                line.push_back(c);
                continue;
            }
            // An end of input after some bytes still returns that unfinished line; only an end
            // with nothing read is End.
            if (n == 0)
                return line.empty() ? Read::End : Read::Line;
            // Ctrl-C interrupts the wait; the question then sees the cancel flag.
            if (errno == EINTR && !ZipIsNeedCancelProcess())
                continue;
            // Any other error, or an interrupt once a cancel has been asked for, ends reading as
            // Failed.
            return Read::Failed;
        }
    }
};

// Shared by every question: g_source, when set, is used instead of this standard input reader.
StandardInput g_standardInput;
AnswerSource* g_source = nullptr;

constexpr char kChoices[] = "(Y)es / (N)o / (A)lways / (S)kip all / A(u)to rename all / (Q)uit? ";

std::string trimmed(const std::string& line)
{
    // The newline is not in this set because readLine already drops it; the carriage return left
    // by a CRLF line end is trimmed here.
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    size_t begin = 0;
    size_t end = line.size();
    while (begin < end && space(line[begin]))
        ++begin;
    while (end > begin && space(line[end - 1]))
        --end;
    return line.substr(begin, end - begin);
}

std::string localTimeText(const timespec& time)
{
    const std::time_t seconds = time.tv_sec;
    std::tm local{};
    char text[32];
    // A time that cannot be converted, or a text too long for the buffer, gives an empty string,
    // and writeEntry then leaves out the Modified line.
    if (!localtime_r(&seconds, &local) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
        return {};
    return text;
}

void writeEntry(ConsoleStream& out, const OverwriteEntry& entry)
{
    // The names come from the archive and the disk: no control character reaches the terminal.
    out << "  Path:     " << escapeControls(entry.path) << '\n';
    if (entry.hasSize)
        out << "  Size:     " << sizeText(entry.size) << '\n';
    if (entry.hasMTime) {
        const std::string time = localTimeText(entry.mtime);
        if (!time.empty())
            out << "  Modified: " << time << '\n';
    }
}

}  // namespace

AnswerSource& answerSource()
{
    return g_source ? *g_source : g_standardInput;
}

void setAnswerSource(AnswerSource* source)
{
    g_source = source;
}

OverwriteAnswer scanUserYesNoAllQuit(ConsoleStream* out, AnswerSource& in)
{
    if (out)
        *out << "? ";
    std::string line;
    while (true) {
        if (out) {
            *out << kChoices;
            out->flush();
        }
        switch (in.readLine(line)) {
        case AnswerSource::Read::Line:
            break;
        case AnswerSource::Read::End:
            throw ErrorText{"Unexpected end of input stream"};
        case AnswerSource::Read::Failed:
            throw ErrorText{"Error reading input stream"};
        }
        // A zero byte ends the question at once instead of being treated as an unknown answer.
        if (line.find('\0') != std::string::npos)
            throw ErrorText{"Illegal character in input stream"};
        const std::string answer = trimmed(line);
        // A blank or space-only line prints the choices again, without the leading question mark.
        if (answer.empty())
            continue;
        // Only the first character counts: "yes", "y" and "yellow" all answer Yes.
        switch (std::tolower(static_cast<unsigned char>(answer.front()))) {
        case 'y': return OverwriteAnswer::Yes;
        case 'n': return OverwriteAnswer::No;
        case 'a': return OverwriteAnswer::YesToAll;
        case 's': return OverwriteAnswer::SkipAll;
        case 'u': return OverwriteAnswer::AutoRenameAll;
        case 'q': return OverwriteAnswer::Quit;
        default: break;
        }
    }
}

OverwriteAnswer ConsoleOverwriteQuestion::ask(const OverwriteEntry& existing, const OverwriteEntry& incoming)
{
    // The break check before the question and after it.
    if (CheckBreak2() != S_OK)
        return OverwriteAnswer::Quit;
    m_out << "\nWould you like to replace the existing file:\n";
    writeEntry(m_out, existing);
    m_out << "with the file from archive:\n";
    writeEntry(m_out, incoming);
    // Quit stays the answer when reading throws.
    OverwriteAnswer answer = OverwriteAnswer::Quit;
    try {
        answer = scanUserYesNoAllQuit(&m_out, m_in);
    } catch (const ErrorText& error) {
        // A read failure caused by a break is not kept as the failure; the break itself answers
        // Quit below.
        if (CheckBreak2() == S_OK)
            m_failure = error.text;
    }
    m_out << '\n';
    m_out.flush();
    // A break during the question overrides whatever was typed.
    return CheckBreak2() != S_OK ? OverwriteAnswer::Quit : answer;
}

}  // namespace brambole::engine

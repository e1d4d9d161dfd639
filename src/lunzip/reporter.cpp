/*
 * Writes the tool's messages to standard error, prefixed by the program name and, for per-file
 * lines, by the current file name padded to the longest name so those lines align. showOnLine may
 * leave a line open for later text to continue, and every other kind of output ends an open line
 * first. The first message after each Pp_set_name is kept, even when quiet.
 */
#include "lunzip/reporter.h"

#include <cstdio>
#include <cstring>

namespace {

std::string withReason(const std::string& text, int errnum)
{
    // An errnum of 0 gives the text alone; otherwise strerror's text follows after ": ".
    return errnum ? text + ": " + std::strerror(errnum) : text;
}

}  // namespace

void Reporter::Pp_set_name(std::string file)
{
    endOpenLine();
    m_file = std::move(file);
    // The name prefix is printed again, once, before the new file's first line.
    m_firstPost = true;
    m_firstMessage.clear();
}

void Reporter::keep(const std::string& text) const
{
    // Only the first message per file is kept, and it is kept before any verbosity check.
    if (m_firstMessage.empty())
        m_firstMessage = text;
}

void Reporter::showName() const
{
    if (!m_firstPost)
        return;
    m_firstPost = false;
    // With a longest name of 10 and the file "a.lz", six spaces follow the name's colon.
    const std::size_t padding = m_longestName > m_file.size() ? m_longestName - m_file.size() : 0;
    std::fprintf(stderr, "%s: %s: %*s", m_program.c_str(), m_file.c_str(), int(padding), "");
}

void Reporter::endOpenLine() const
{
    if (m_lineOpen)
        std::fputc('\n', stderr);
    m_lineOpen = false;
}

void Reporter::tool(const std::string& text, int errnum) const
{
    keep(withReason(text, errnum));
    if (m_verbosity < 0)
        return;
    endOpenLine();
    std::fprintf(stderr, "%s: %s\n", m_program.c_str(), withReason(text, errnum).c_str());
}

void Reporter::fileError(const std::string& text, int errnum) const
{
    keep(withReason(text, errnum));
    if (m_verbosity < 0)
        return;
    endOpenLine();
    // This line always starts fresh and is not padded, unlike the ones from showName.
    std::fprintf(stderr, "%s: %s: %s\n", m_program.c_str(), m_file.c_str(), withReason(text, errnum).c_str());
}

void Reporter::Pp_show_msg(const std::string& text, int errnum) const
{
    keep(withReason(text, errnum));
    if (m_verbosity < 0)
        return;
    showName();
    // Unlike fileError, this continues an open line after its name prefix.
    std::fprintf(stderr, "%s\n", withReason(text, errnum).c_str());
    m_lineOpen = false;
}

void Reporter::showOnLine(int level, const std::string& text, bool endsLine) const
{
    // Level 2 text appears only with "-vv" or more, and none of it is kept as the file's message.
    if (m_verbosity < level)
        return;
    showName();
    // A trailing space instead of a newline leaves the line open for the next piece.
    std::fprintf(stderr, "%s%c", text.c_str(), endsLine ? '\n' : ' ');
    m_lineOpen = !endsLine;
}

void Reporter::helpHint() const
{
    if (m_verbosity < 0)
        return;
    endOpenLine();
    std::fprintf(stderr, "Try '%s --help' for more information.\n", m_invocation.c_str());
}

std::string compressionRatio(std::uint64_t uncompressed, std::uint64_t compressed)
{
    // Guards the divisions below: 1000 in and 250 out give "4.000:1, 25.00% ratio, 75.00% saved".
    if (uncompressed == 0 || compressed == 0)
        return "no data compressed";
    const double in = double(uncompressed);
    const double out = double(compressed);
    char text[96];
    std::snprintf(text, sizeof text, "%.3f:1, %.2f%% ratio, %.2f%% saved", in / out, 100.0 * out / in,
                  100.0 - 100.0 * out / in);
    return text;
}

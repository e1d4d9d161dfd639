/*
 * Writes the engine's console text through two ConsoleStream globals, each holding a FILE pointer
 * that is null when the stream is silenced. Every write checks that pointer and does nothing when
 * it is null. resetConsoleStreams puts stdout and stderr back. reportError flushes the output
 * stream before writing the error, so both texts come out in order. statusMessage and
 * escapeControls turn statuses and names into text fit for one line.
 */
#include "engine/console.h"

#include "engine/plugin/plugin_types.h"

#include <cstring>

namespace brambole::engine {

ConsoleStream g_StdStream(stdout);
ConsoleStream g_ErrStream(stderr);

ConsoleStream& ConsoleStream::operator<<(std::string_view text)
{
    if (m_target && !text.empty())
        std::fwrite(text.data(), 1, text.size(), m_target);
    return *this;
}

ConsoleStream& ConsoleStream::operator<<(char c)
{
    if (m_target)
        std::fputc(c, m_target);
    return *this;
}

ConsoleStream& ConsoleStream::operator<<(unsigned long long value)
{
    if (m_target)
        std::fprintf(m_target, "%llu", value);
    return *this;
}

ConsoleStream& ConsoleStream::operator<<(long long value)
{
    if (m_target)
        std::fprintf(m_target, "%lld", value);
    return *this;
}

void ConsoleStream::flush()
{
    if (m_target)
        std::fflush(m_target);
}

void resetConsoleStreams()
{
    g_StdStream.setTarget(stdout);
    g_ErrStream.setTarget(stderr);
}

void reportError(std::string_view heading, std::string_view text)
{
    g_StdStream.flush();
    // With the error stream silenced, the output is still flushed but no error text is written.
    if (g_ErrStream.silenced())
        return;
    g_ErrStream << "\n\n" << heading << '\n';
    if (!text.empty())
        g_ErrStream << text << '\n';
    g_ErrStream.flush();
}

std::string systemErrorText(int err)
{
    return "errno=" + std::to_string(err) + " : " + std::strerror(err);
}

const char* statusMessage(int status)
{
    const auto code = static_cast<unsigned>(status);
    // A status whose high 16 bits are 0x8007 carries an errno in its low 16 bits: 0x80070002 gives
    // strerror(2). The two statuses tested first get fixed texts instead.
    if ((code & 0xFFFF0000u) == 0x80070000u) {
        if (status == E_OUTOFMEMORY)
            return "Can't allocate required memory";
        if (status == E_INVALIDARG)
            return "The parameter is incorrect";
        return std::strerror(static_cast<int>(code & 0xFFFFu));
    }
    switch (status) {
    case S_FALSE: return "The operation failed";
    case E_NOTIMPL: return "Function is not implemented";
    case E_NOINTERFACE: return "No such interface supported";
    case E_ABORT: return "Operation aborted";
    case E_FAIL: return "Unspecified error";
    case STG_E_INVALIDFUNCTION: return "Invalid function";
    default: return "Unknown error";
    }
}

std::string escapeControls(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Bytes at or above 0x80 are kept, so UTF-8 passes unchanged. Other control bytes
            // become their hex value: 0x1B gives "\x1B", its high nibble 1 and its low nibble B.
            if (byte < 0x20 || byte == 0x7F) {
                static const char kHex[] = "0123456789ABCDEF";
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    return out;
}

}  // namespace brambole::engine

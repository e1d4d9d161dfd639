/*
 * Prints the "i" listing from the registry in the command context. It lists each loaded plug-in
 * library with its index, version and path. It then prints one line per format with its capability
 * letters, extensions and hex signatures, one per codec with encoder/decoder marks and a hex id,
 * and one per hasher with its digest size and hex id. The helpers in the unnamed namespace build
 * the fixed-width columns.
 */
#include "engine/command_table.h"
#include "engine/console.h"
#include "engine/main_command.h"
#include "engine/plugin/property_ids.h"

#include <cstdio>

namespace brambole::engine {

namespace {

// Seven columns, one letter per capability or '.' when absent: an updatable format whose only flag
// is signature search gives "C...F..".
std::string formatFlags(const FormatInfo& format)
{
    std::string text;
    text += format.canUpdate ? 'C' : '.';
    text += (format.flags & kHandlerFlagKeepName) ? 'K' : '.';
    text += (format.flags & kHandlerFlagAltStreams) ? 'A' : '.';
    text += (format.flags & kHandlerFlagNtSecure) ? 'S' : '.';
    text += (format.flags & kHandlerFlagFindSignature) ? 'F' : '.';
    text += (format.flags & kHandlerFlagSymLinks) ? 'L' : '.';
    text += (format.flags & kHandlerFlagHardLinks) ? 'H' : '.';
    return text;
}

std::string hexBytes(const std::string& bytes)
{
    std::string text;
    // Room for two hex digits, the space and the terminator; bytes 0x1F 0x8B give "1F 8B" once the
    // trailing space is dropped.
    char buffer[4];
    for (unsigned char b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X ", b);
        text += buffer;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

// Pads with spaces up to width but never cuts, so a longer text keeps its length and shifts the
// columns after it.
std::string padded(std::string text, size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

}  // namespace

// "i": the libraries, formats, codecs and hashers of the loaded plug-in.
int runInfoCommand(CommandContext& context)
{
    const PluginRegistry& registry = context.registry;
    ConsoleStream out(g_StdStream.silenced() ? stdout : g_StdStream.target());

    out << "\nLibs:\n";
    for (size_t i = 0; i < registry.libraries().size(); ++i) {
        const PluginLibrary* lib = registry.libraries()[i].library;
        char version[32];
        // The high 16 bits are the major number and the low 16 the minor, printed with two digits:
        // 0x00180005 prints as "24.05".
        std::snprintf(version, sizeof version, "%u.%02u", lib->version >> 16, lib->version & 0xFFFF);
        out << ' ' << static_cast<unsigned>(i) << " : " << version << " : " << lib->path << '\n';
    }

    out << "\nFormats:\n";
    for (const FormatInfo& format : registry.formats()) {
        std::string extensions;
        for (size_t e = 0; e < format.extensions.size(); ++e) {
            if (e)
                extensions += ' ';
            extensions += format.extensions[e];
            // An added extension pairs with the extension of the same index and is shown in
            // parentheses unless it is "*".
            if (e < format.addExtensions.size() && format.addExtensions[e] != "*")
                extensions += " (" + format.addExtensions[e] + ")";
        }
        std::string signatures;
        for (const auto& signature : format.signatures) {
            if (!signatures.empty())
                signatures += " || ";
            signatures += hexBytes(signature);
        }
        out << ' ' << formatFlags(format) << "  " << padded(format.name, 10) << ' ' << padded(extensions, 26);
        if (format.signatureOffset)
            out << " offset=" << static_cast<unsigned>(format.signatureOffset);
        out << ' ' << signatures << '\n';
    }

    out << "\nCodecs:\n";
    for (const CodecInfo& codec : registry.codecs()) {
        char id[24];
        std::snprintf(id, sizeof id, "%llX", static_cast<unsigned long long>(codec.id));
        out << ' ' << (codec.hasEncoder ? 'E' : '.') << (codec.hasDecoder ? 'D' : '.') << "  " << padded(id, 8)
            << ' ' << codec.name << '\n';
    }

    out << "\nHashers:\n";
    for (const HasherInfo& hasher : registry.hashers()) {
        char id[24];
        std::snprintf(id, sizeof id, "%llX", static_cast<unsigned long long>(hasher.id));
        out << ' ' << padded(std::to_string(hasher.digestSize), 3) << ' ' << padded(id, 6) << ' ' << hasher.name
            << '\n';
    }
    out.flush();
    return kExitSuccess;
}

}  // namespace brambole::engine

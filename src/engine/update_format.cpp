#include "engine/update_stages.h"

#include "engine/engine_error.h"
#include "engine/text_convert.h"

namespace brambole::engine::update_stages {

std::string extensionOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size())
        return std::string();
    return path.substr(dot + 1);
}

bool isSingleStreamFormat(const std::string& name)
{
    return equalsIgnoreAsciiCase(name, "xz") || equalsIgnoreAsciiCase(name, "gzip") ||
           equalsIgnoreAsciiCase(name, "bzip2");
}

// The format of a new archive: -t, else the archive name's extension, else 7z. A name without an
// extension gets the format's own, as the reference command does; -sae keeps the name as it is, and
// with -saa the extension was added already and names no format.
int chooseNewFormat(const CommandContext& context, std::string& archivePath)
{
    const PluginRegistry& registry = context.registry;
    const ArchiveNameMode nameMode = context.options.archiveNameMode;
    int format = -1;
    if (!context.openTypes.empty() && context.openTypes.front() >= 0)
        format = context.openTypes.front();
    const std::string ext = extensionOf(archivePath);
    if (format < 0 && !ext.empty() && nameMode != ArchiveNameMode::Add) {
        for (size_t i = 0; i < registry.formats().size(); ++i) {
            const FormatInfo& f = registry.formats()[i];
            if (f.canUpdate && f.hasExtension(ext)) {
                format = static_cast<int>(i);
                break;
            }
        }
    }
    if (format < 0)
        format = registry.findFormat("7z");
    if (format < 0)
        throw ErrorText{"7-Zip cannot find the code that works with archives."};
    const FormatInfo& info = registry.formats()[static_cast<size_t>(format)];
    if (!info.canUpdate)
        throw CommandLineError{"Unsupported archive type:\n" + info.name};
    // A self-extracting archive is a program: its name is taken as given.
    if (ext.empty() && !info.extensions.empty() && !context.options.sfxMode && nameMode == ArchiveNameMode::Smart)
        archivePath += "." + info.extensions.front();
    return format;
}

// -saa: the name given and the extension of the format (-t, else 7z), whatever the name ends with.
std::string withFormatExtension(const CommandContext& context, const std::string& name)
{
    int format = !context.openTypes.empty() && context.openTypes.front() >= 0 ? context.openTypes.front()
                                                                               : context.registry.findFormat("7z");
    if (format < 0)
        return name;
    const FormatInfo& info = context.registry.formats()[static_cast<size_t>(format)];
    return info.extensions.empty() ? name : name + "." + info.extensions.front();
}

}  // namespace brambole::engine::update_stages

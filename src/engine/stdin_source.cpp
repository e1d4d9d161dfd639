/*
 * Builds the single source item of "-si" from what fstat reports about standard input, and derives
 * its default stored name from the archive's file name.
 */
#include "engine/stdin_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace brambole::engine {

SourceItem standardInputSource(const std::string& name)
{
    SourceItem item;
    item.archivePath = name;
    item.standardInput = true;
    struct stat st;
    if (::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode)) {
        item.mode = st.st_mode;
        item.mtime = st.st_mtim;
        item.atime = st.st_atim;
        item.ctime = st.st_ctim;
        // Bytes read from standard input before the command no longer count: a 100-byte file at
        // offset 30 gives 70, and a failed lseek gives the whole size.
        const off_t start = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
        item.size = start >= 0 && start <= st.st_size ? static_cast<uint64_t>(st.st_size - start)
                                                      : static_cast<uint64_t>(st.st_size);
        return item;
    }
    item.mode = S_IFREG | 0644;
    item.sizeUnknown = true;
    ::clock_gettime(CLOCK_REALTIME, &item.mtime);
    item.atime = item.mtime;
    item.ctime = item.mtime;
    return item;
}

std::string defaultStandardInputName(const std::string& archivePath)
{
    const size_t slash = archivePath.rfind('/');
    std::string name = slash == std::string::npos ? archivePath : archivePath.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // Requiring dot > 0 keeps a name such as ".profile" whole.
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

}  // namespace brambole::engine

/*
 * Reads the Umask line of /proc/self/status as octal and keeps only its permission bits, falling
 * back to 022 when the file or the line is missing.
 */
#include "posix/creation_mask.h"

#include <cstdio>

namespace posix {

mode_t processUmask()
{
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return static_cast<mode_t>(mask & 0777);
    }
    return 022;
}

}  // namespace posix

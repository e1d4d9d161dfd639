#pragma once

#include <sys/types.h>

namespace posix {

// The process's file mode creation mask, read without changing it: umask() sets the mask to ask for
// it, for every thread at once, and a file another thread creates in that moment gets the wrong mode.
// 022 when it cannot be read.
mode_t processUmask();

}  // namespace posix

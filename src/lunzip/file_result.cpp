#include "lunzip/file_result.h"

#include <cstdio>

int userCancel(const Reporter& reporter)
{
    if (reporter.verbosity() >= 0) {
        std::fputs("lunzip: user cancel\n", stdout);
        std::fflush(stdout);
    }
    return kFileEnvironment;
}

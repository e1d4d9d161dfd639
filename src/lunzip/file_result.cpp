/*
 * Common ends of a file's processing: the cancel notice and read or write failure reports, each
 * giving the environment result.
 */
#include "lunzip/file_result.h"

#include "engine/zip_engine.h"

#include <cerrno>
#include <cstdio>

int userCancel()
{
    std::fputs("lunzip: user cancel\n", stdout);
    std::fflush(stdout);
    return kFileEnvironment;
}

int ioFailed(const Reporter& reporter, const char* what)
{
    // errno is saved before the cancel check and the report can change it.
    const int err = errno;
    if (ZipIsNeedCancelProcess())
        return userCancel();
    reporter.Pp_show_msg(what, err);
    return kFileEnvironment;
}

// A preload library that plays a file system without RENAME_NOREPLACE (NFS, sshfs and other FUSE
// mounts): renameat2 with that flag fails with EINVAL and does nothing. With BRAMBOLE_REFUSE_LINKS set,
// linkat fails with EPERM as well, as on a file system without hard links. Every refusal adds a line
// to the file named by BRAMBOLE_REFUSED_LOG, if set, so that a test can tell the preload was in effect.

#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

static void noteRefusal(const char* from, const char* to)
{
    const char* log = getenv("BRAMBOLE_REFUSED_LOG");
    if (!log || !*log)
        return;
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    char line[8192];
    const int n = snprintf(line, sizeof line, "%s -> %s\n", from, to);
    if (n > 0)
        (void)!write(fd, line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
    close(fd);
}

__attribute__((visibility("default"))) int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, unsigned int flags)
{
    if (flags & RENAME_NOREPLACE) {
        noteRefusal(oldpath, newpath);
        errno = EINVAL;
        return -1;
    }
    if (flags != 0) {
        errno = EINVAL;
        return -1;
    }
    return renameat(olddirfd, oldpath, newdirfd, newpath);
}

__attribute__((visibility("default"))) int linkat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath,
                                                  int flags)
{
    const char* refuse = getenv("BRAMBOLE_REFUSE_LINKS");
    if (refuse && *refuse) {
        noteRefusal(oldpath, newpath);
        errno = EPERM;
        return -1;
    }
    return (int)syscall(SYS_linkat, olddirfd, oldpath, newdirfd, newpath, flags);
}

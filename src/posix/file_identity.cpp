/*
 * Compares identities field by field; the path form accepts regular files only, and both forms
 * copy the same stat fields.
 */
#include "posix/file_identity.h"

namespace posix {

bool FileIdentity::operator==(const FileIdentity& other) const
{
    // Nanoseconds count as well, so two writes in the same second still differ.
    return device == other.device && inode == other.inode && size == other.size &&
           mtime.tv_sec == other.mtime.tv_sec && mtime.tv_nsec == other.mtime.tv_nsec &&
           ctime.tv_sec == other.ctime.tv_sec && ctime.tv_nsec == other.ctime.tv_nsec;
}

bool fileIdentityOf(const char* path, FileIdentity& identity)
{
    struct stat st;
    // A folder, device or missing path gives false and leaves identity untouched.
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    identity = fileIdentityOf(st);
    return true;
}

FileIdentity fileIdentityOf(const struct stat& st)
{
    FileIdentity identity;
    identity.device = st.st_dev;
    identity.inode = st.st_ino;
    identity.size = st.st_size;
    identity.mtime = st.st_mtim;
    identity.ctime = st.st_ctim;
    return identity;
}

}  // namespace posix

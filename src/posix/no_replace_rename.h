#pragma once

// The one rename that never replaces, shared by every layer (no Qt, no other dependency).
//
// renameat2(RENAME_NOREPLACE) where the file system has it. Some refuse the flag (NFS, sshfs and
// other FUSE mounts answer EINVAL; some ENOSYS or EOPNOTSUPP); there a form that still never
// replaces takes over:
// - a file, a link or any other non-folder: a hard link at the new name (which fails on a taken
//   name), then the old name removed; where the file system has no hard links, the new name is first
//   reserved by an exclusive create and the item renamed over that reservation;
// - a folder: the new name is reserved by mkdir (which fails on a taken name), and the folder renamed
//   over its own empty reservation. Should another process put something into the reservation in
//   between, the rename fails (ENOTEMPTY) and nothing is replaced.
// Both results are 0 or an errno value (EEXIST when the new name is taken); errno is left at it too.

namespace posix {

int renameNoReplaceAt(int fromDir, const char* from, int toDir, const char* to);
int renameNoReplace(const char* from, const char* to);

// The fallback form alone, as used after the file system refused RENAME_NOREPLACE.
int renameNoReplaceFallbackAt(int fromDir, const char* from, int toDir, const char* to);

}  // namespace posix

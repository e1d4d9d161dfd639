#pragma once

// A start from an odd environment (a cron job, `env -i`, a service, su without a login) may lack the
// variables Qt builds its folders on. Without them Qt warns at every start, makes a runtime folder in the
// shared /tmp, or tries to make "/.cache"; so they are filled in before Qt reads them.

#include <QString>

namespace platform {

// The home folder that the password database gives for the real user id; empty without one (or with
// one that is not an absolute path).
QString accountHomeFolder();

// Sets what is missing, each only where it is unset or not an absolute path: HOME from the password
// database, then XDG_RUNTIME_DIR as the private folder that the single-instance channel uses without
// one (made with mode 0700 in the user's cache). Run first in main, before any thread starts.
void settleStartEnvironment();

}  // namespace platform

#pragma once

// A start from an odd environment (a cron job, `env -i`, a service, su without a login) may lack the
// variables Qt builds its folders on. Without them Qt warns at every start, makes a runtime folder in the
// shared /tmp, or tries to make "/.cache"; so they are filled in before Qt reads them.

#include <QString>

namespace platform {

// The home folder that the password database gives for the real user id; empty without one (or with
// one that is not an absolute path).
QString accountHomeFolder();

// Sets what is missing, each where it is unset or not an absolute path: HOME from the password
// database, then XDG_RUNTIME_DIR as the private folder that the single-instance channel uses without
// one (in the user's cache), also where the one named cannot be used (see isUsableRuntimeFolder). Makes nothing: a start that opens no window leaves no folder behind. Run
// first in main, before any thread starts.
void settleStartEnvironment();

// Makes the runtime folder that settleStartEnvironment chose, with mode 0700, where it is missing: Qt's
// GUI application uses it from its start. Nothing when the environment named its own.
void makeSettledRuntimeFolder();

}  // namespace platform

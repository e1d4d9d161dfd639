#pragma once

#include <QString>

namespace platform {

// What the current process may do with a path, as the kernel decides it for the effective
// user (permission bits, ACLs, read-only mounts). Tests install a fake to observe denial
// without dropping privileges.
class AccessQuery {
public:
    enum Right : int { MayRead = 4, MayWrite = 2, MaySearch = 1 };  // the values of R_OK, W_OK, X_OK

    virtual ~AccessQuery() = default;

    // True when every right in `rights` (an OR of Right values) is granted for the path.
    // A missing path grants nothing.
    virtual bool allows(const QString& path, int rights) = 0;

    // True when opening the path for reading is refused for want of permission (its mode, an access
    // list, a security module): what the reader that opens it would meet. False for a path that opens,
    // and for one whose open fails for another reason (nothing there, no descriptor left), which that
    // reader meets and tells itself. A replacement that answers only `allows` refuses what it does not
    // grant MayRead on an existing path.
    virtual bool refusesReading(const QString& path);
};

// The query in use: faccessat with AT_EACCESS unless a replacement is installed.
AccessQuery& accessQuery();

// Installs a replacement (tests); nullptr restores the kernel's answer. The caller keeps ownership.
void setAccessQuery(AccessQuery* replacement);

}  // namespace platform

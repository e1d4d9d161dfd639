#pragma once

#include "platform/access_query.h"

namespace brambole::test {

// Refuses writing everywhere while it lives (the kernel's answer is replaced). The access check still
// tries its probe file, so a folder that takes no new file at all, such as /proc, is refused even to root.
class NoWriteAccess : public platform::AccessQuery {
public:
    NoWriteAccess() { platform::setAccessQuery(this); }
    ~NoWriteAccess() override { platform::setAccessQuery(nullptr); }
    bool allows(const QString&, int rights) override { return (rights & MayWrite) == 0; }
};

}  // namespace brambole::test

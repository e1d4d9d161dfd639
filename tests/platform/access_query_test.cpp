#include "platform/access_query.h"

#include "support/unprivileged_child.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using platform::AccessQuery;

// The kernel's answer for an unprivileged user: permission bits deny, and the answer is the
// one for the effective ids.
TEST(AccessQuery, KernelAnswersForTheEffectiveUser)
{
    brambole::test::ReachableDir reach;
    const std::string open = reach.folder("open", 0777);
    const std::string readOnly = reach.folder("read-only", 0555);
    const std::string closed = reach.folder("closed", 0700);

    // Run as root, the child becomes "nobody", whom the 0700 folder of root shuts out; run as
    // an ordinary user, the child stays its owner.
    const bool childIsStranger = ::geteuid() == 0;
    const int status = brambole::test::runUnprivileged([&] {
        AccessQuery& q = platform::accessQuery();
        const auto p = [](const std::string& s) { return QString::fromStdString(s); };
        int failures = 0;
        failures += !q.allows(p(open), AccessQuery::MayRead | AccessQuery::MayWrite | AccessQuery::MaySearch);
        failures += !q.allows(p(readOnly), AccessQuery::MayRead | AccessQuery::MaySearch);
        failures += q.allows(p(readOnly), AccessQuery::MayWrite);
        failures += q.allows(p(closed), AccessQuery::MayRead) == childIsStranger;
        failures += q.allows(p(reach.path() + "/missing"), AccessQuery::MayRead);
        failures += q.allows(QString(), AccessQuery::MayRead);
        return failures;
    });
    EXPECT_EQ(status, 0);
}

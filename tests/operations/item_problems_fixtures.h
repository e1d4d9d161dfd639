#pragma once

// The helpers of the end-to-end tests of damaged archives and of items left out: a job whose window
// alerts are recorded, the extraction request it is given, and archives made by Python at test time.

#include "operations/file_transfer_job.h"
#include "ops_fixtures.h"
#include "ops_fixtures_jobs.h"
#include "support/test_env.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <memory>

namespace itemproblems {

inline QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

inline int python(const QString& script)
{
    const QString file = opstest::writeFile(opstest::scratchDir("py") + "/make.py", script.toUtf8());
    return brambole::test::runCommand("python3 '" + file.toStdString() + "'");
}

inline UncompressFileInfo request(const QString& archive, const QString& destination)
{
    UncompressFileInfo info = opstest::extractRequest(archive, destination);
    info.bEnableNotify = true;
    return info;
}

}  // namespace itemproblems

class ItemProblemsEndToEnd : public ::testing::Test {
protected:
    std::shared_ptr<UncompressResult> extract(const UncompressFileInfo& info)
    {
        const auto result = job.extract({info});
        // The window's alert comes through the GUI thread's queue after the job.
        opstest::waitUntil([&] { return !job.host.problemAlerts.isEmpty(); }, 2000);
        return result;
    }

    opstest::JobTest job;
};

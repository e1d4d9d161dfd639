#pragma once

// A job that holds the engine, with a progress sheet of its own, until the test lets it end.

#include "operations/zip_manager.h"
#include "platform/progress_sheet.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace brambole::test {

// Holds the engine with a job of its own, which shows a sheet, until it is released.
class HeldJob {
public:
    HeldJob()
    {
        ZipManager::JobFrame frame;
        frame.iOperate = ZipOperate::extract;
        frame.strTitle = QStringLiteral("big.7z");
        frame.strMessage = QStringLiteral("Extracting");
        started = ZipManager::share().runJob(
            frame,
            [this] {
                while (!m_release.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            },
            [this] { m_finished = true; });
        const auto sheet = platform::currentProgressSheet();
        token = sheet ? sheet->token() : 0;
    }
    ~HeldJob() { (void)end(); }

    // Lets the job end and waits until it has, its completion included.
    bool end()
    {
        m_release = true;
        return !started || QTest::qWaitFor([&] { return m_finished && !ZipManager::share().isWork(); }, 30000);
    }

    bool started = false;
    ProgressToken token = 0;

private:
    std::atomic<bool> m_release{false};
    bool m_finished = false;
};

}  // namespace brambole::test

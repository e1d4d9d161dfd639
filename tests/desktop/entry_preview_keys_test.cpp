// Down pressed ten times, a tenth of a second apart, over the entries of a large zip with the preview
// shown, under a window manager on a machine with a busy loop per processor. Each entry the selection
// rests on is extracted for the preview under a progress sheet that waits before it comes up: a preview
// that ends sooner makes no window, which would take the keys meant for the list. The keys come from the
// X server (xdotool); the windows made on it are counted by xev on the root window.
//
// BRAMBOLE_MANY_ENTRIES (20000 unless set) sets the size of the zip, BRAMBOLE_KEY_ROUNDS (2) how many
// rounds of ten presses are judged; each round prints what it saw.

#include "dialogs/progress_sheet_dialog.h"
#include "operations/zip_manager.h"
#include "preview/preview_controller.h"
#include "shell/window_fixture.h"
#include "shell/window_operation_host.h"
#include "support/busy_processors.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <fstream>

namespace {

using window_test::WindowTest;

int setting(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Runs a program with the event loop turning, so that the window answers the X server meanwhile.
bool run(const QString& program, const QStringList& arguments, int timeoutMs = 120000)
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

// Top-level entries e000000.txt, e000001.txt, ... each holding its own name.
bool writeManyEntriesZip(const QString& path, int count)
{
    const QString script = QStringLiteral(
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    for i in range(int(sys.argv[2])):\n"
        "        name = 'e%06d.txt' % i\n"
        "        z.writestr(name, name + '\\n')\n");
    return run(QStringLiteral("python3"), {QStringLiteral("-c"), script, path, QString::number(count)});
}

// The windows made on the X server while it lives, as xev on the root window sees them.
class CreatedWindows {
public:
    CreatedWindows()
    {
        m_xev.setProcessChannelMode(QProcess::SeparateChannels);
        m_xev.setStandardErrorFile(QProcess::nullDevice());
        QObject::connect(&m_xev, &QProcess::readyReadStandardOutput, [this] {
            m_text += m_xev.readAllStandardOutput();
        });
        // Line by line, as the events come, also into a pipe.
        m_xev.start(QStringLiteral("stdbuf"), {QStringLiteral("-oL"), QStringLiteral("xev"), QStringLiteral("-root"),
                                               QStringLiteral("-event"), QStringLiteral("substructure")});
    }
    ~CreatedWindows()
    {
        m_xev.kill();
        m_xev.waitForFinished(5000);
    }
    // True once xev reports a window made for the purpose: it listens from then on. It may not yet when
    // the first ones are made, so one is made each second until it does.
    bool listening()
    {
        if (!m_xev.waitForStarted(30000))
            return false;
        for (int tries = 0; tries < 30 && count() == 0; ++tries) {
            QWidget probe;
            probe.resize(40, 40);
            probe.show();
            (void)window_test::WindowTest::waitUntil([&] { return count() > 0; }, 1000);
        }
        return count() > 0;
    }
    int count() const { return int(m_text.count("CreateNotify event")); }
    void reset() { m_text.clear(); }

private:
    QProcess m_xev;
    QByteArray m_text;
};

// Each job's sheet as the application shows it, and how long each job ran: from the sheet asked for to
// the sheet taken down.
class TimedSheets : public ProgressSheetDialogPresenter {
public:
    using ProgressSheetDialogPresenter::ProgressSheetDialogPresenter;

    void present(const std::shared_ptr<GlobalProgressBarController>& sheet) override
    {
        m_started.insert(sheet->token(), QElapsedTimer());
        m_started[sheet->token()].start();
        ProgressSheetDialogPresenter::present(sheet);
    }
    void dismiss(const std::shared_ptr<GlobalProgressBarController>& sheet) override
    {
        if (m_started.contains(sheet->token())) {
            const qint64 ran = m_started.take(sheet->token()).elapsed();
            ++(ran < kShowDelayMs * 19 / 20 ? quick : slow);
        }
        ProgressSheetDialogPresenter::dismiss(sheet);
    }
    int quick = 0;  // jobs that ended within the delay: they make no window
    int slow = 0;

private:
    QHash<ProgressToken, QElapsedTimer> m_started;
};

double loadAverage()
{
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

class EntryPreviewKeysTest : public WindowTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("version")}), 0)
            << "xdotool is needed: scripts/install-deps test installs it";
        ZipManager::share().setHost(&host);
        platform::setProgressSheetPresenter(&sheets);
        WindowTest::SetUp();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        platform::setProgressSheetPresenter(nullptr);
        ZipManager::share().setHost(nullptr);
    }

    WindowOperationHost host{&window};
    TimedSheets sheets{&window};
};

}  // namespace

TEST_F(EntryPreviewKeysTest, EveryDownArrivesAndAQuickPreviewMakesNoWindow)
{
    const int entries = setting("BRAMBOLE_MANY_ENTRIES", 20000);
    const int rounds = setting("BRAMBOLE_KEY_ROUNDS", 2);
    constexpr int kPresses = 10;
    ASSERT_GT(entries, rounds * kPresses);
    ASSERT_TRUE(writeManyEntriesZip(path(QStringLiteral("many.zip")), entries));
    window.resize(1100, 700);
    openPreview();
    ASSERT_TRUE(waitLoaded([&] {
        archive->autoJudgeShowContent(folder, QStringLiteral("many.zip"), OperateFileType::LocalArchiveFile,
                                      ContentSources::workspace);
    }));
    ZipOutlineView* outline = archive->m_ctrlArchiveTable;
    const auto currentRow = [&] { return outline->currentIndex().row(); };
    const auto previewed = [&](int r) {
        return preview->currentFilePath().endsWith(QStringLiteral("/e%1.txt").arg(r, 6, 10, QLatin1Char('0')));
    };
    // A click on the first row gives the outline the keyboard, as a user's hand does.
    const QRect first = outline->visualRect(archive->m_model->index(0, 0));
    const QPoint at = outline->viewport()->mapToGlobal(first.center());
    ASSERT_TRUE(run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitUntil([&] { return outline->hasFocus() && currentRow() == 0 && previewed(0); }, 60000));

    CreatedWindows created;
    ASSERT_TRUE(created.listening()) << "xev reported no window";
    brambole::test::BusyProcessors busy;
    // A preview that runs past the delay (the machine may be that busy) shows its sheet, a window that
    // takes the keys while it is up, as it should: such a round gives no verdict, and another is played.
    int judged = 0;
    int allArrived = 0;
    int played = 0;
    for (; judged < rounds && played < 3 * rounds; ++played) {
        SCOPED_TRACE(played);
        // Nothing of the round before is under way.
        ASSERT_TRUE(waitUntil([&] { return !ZipManager::share().isWork() && !archive->isPreviewPending(); }, 60000));
        QTest::qWait(300);
        created.reset();
        sheets.quick = sheets.slow = 0;
        const int from = currentRow();
        QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")};
        for (int i = 0; i < kPresses; ++i)
            keys << QStringLiteral("Down");
        ASSERT_TRUE(run(QStringLiteral("xdotool"), keys));
        // Every press has arrived once the selection stands on the tenth row below; a press that went
        // elsewhere leaves it short for good.
        const bool arrived = waitUntil([&] { return currentRow() == from + kPresses; }, 10000);
        ASSERT_TRUE(waitUntil(
            [&] { return !ZipManager::share().isWork() && !archive->isPreviewPending() && previewed(currentRow()); },
            60000));
        QTest::qWait(500);  // what xev has to say of the last preview
        std::printf("round %d: rows moved %d of %d, previews ended within the delay %d, after it %d, "
                    "windows created %d, load %.1f\n",
                    played + 1, currentRow() - from, kPresses, sheets.quick, sheets.slow, created.count(), loadAverage());
        std::fflush(stdout);
        allArrived += arrived ? 1 : 0;
        if (sheets.slow > 0)
            continue;
        ++judged;
        EXPECT_TRUE(arrived) << "rows moved: " << currentRow() - from << " of " << kPresses;
        EXPECT_GT(sheets.quick, 0) << "no preview ran within the round";
        EXPECT_EQ(created.count(), 0) << "windows made for previews that ended within the delay";
    }
    std::printf("rounds played %d, every press arrived in %d; judged (no preview past the delay) %d\n", played,
                allArrived, judged);
    if (judged == 0)
        GTEST_SKIP() << "every round had a preview that ran past the delay: the machine is too busy to judge";
}

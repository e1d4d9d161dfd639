// A job's result that the settings have shown in the file manager, on a desktop where no program can
// show it (a bare window manager): told once in the run, as a warning that says how to stop it, and
// never in the way of work handed over from another start meanwhile.

#include "dialogs/alerts.h"
#include "model/memory_settings_store.h"
#include "model/settings_records.h"
#include "model/settings_store.h"
#include "model/strings.h"
#include "operations/extract_chosen_items.h"
#include "operations/operations_startup.h"
#include "operations/zip_manager.h"
#include "platform/single_instance.h"
#include "shell/app_delegate.h"
#include "shell/main_window.h"
#include "shell/window_operation_host.h"
#include "support/desktop_children.h"
#include "support/shown_dialogs.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using brambole::test::FakeXdgOpen;
using brambole::test::shownDialogs;

class ResultRevealFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = _G_;
        setSettingsStore(std::make_unique<MemorySettingsStore>());
        _G_.sGeneralConfig.bShowStatusBar = false;
    }
    void TearDown() override { _G_ = saved; }
    GlobalConfig saved;
};

QString notShown(const QString& path)
{
    return localizedString(QStringLiteral("msg.revealFailed")).arg(path);
}

TEST_F(ResultRevealFailure, ToldOnceAsAWarningThatNamesTheSettingAndHoldsNothingBack)
{
    FakeXdgOpen opener(3);
    MainWindowController window;
    window.show();
    WindowOperationHost host(&window);
    auto alertsUp = [&] { return shownDialogs<QMessageBox>(&window); };

    host.revealFiles({QStringLiteral("/dl/a.7z")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alertsUp().isEmpty(); }, 10000));
    QPointer<QMessageBox> alert = alertsUp().first();
    const QString told = alert->informativeText();
    EXPECT_TRUE(told.startsWith(notShown(QStringLiteral("/dl/a.7z")) + u'\n')) << told.toStdString();
    EXPECT_TRUE(told.contains(u'\u201c' + localizedString(QStringLiteral("msg.settingsShowInFileManager")) + u'\u201d'))
        << told.toStdString();
    EXPECT_EQ(alert->property(kAlertKindProperty).toString(), alertIconName(AlertKind::warning));

    // Work handed over from another start while it is up goes ahead, as it would without it; a
    // question in front of the window still holds it back until it is answered.
    const QString file = QString::fromStdString(brambole::test::makeScratchDir("handed-over")) + "/a.txt";
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    QStringList compressed;
    AppDelegate delegate(&window);
    delegate.setCompressAsDefault([&](const QStringList& paths) { compressed << paths; });
    delegate.setBusyCheck([] { return answerAwaited(); });
    delegate.handleRequest({platform::InstanceVerb::Compress, {file}});
    EXPECT_EQ(compressed, QStringList{file});
    EXPECT_EQ(delegate.waitingRequests(), 0);
    {
        QDialog question(&window);
        question.setWindowModality(Qt::ApplicationModal);
        question.show();
        delegate.handleRequest({platform::InstanceVerb::Compress, {file}});
        EXPECT_EQ(delegate.waitingRequests(), 1);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return compressed.size() == 2; }, 5000));
    // Nor does a job's failure, told with its items or in a line, hold anything back.
    host.showItemProblems(QStringLiteral("a.7z"), QStringLiteral("failed"), {QStringLiteral("x: CRC Failed")}, true);
    host.showMessage(QStringLiteral("a.zip could not be opened"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() != alert.data(); }, 5000));
    delegate.handleRequest({platform::InstanceVerb::Compress, {file}});
    EXPECT_EQ(compressed.size(), 3);
    EXPECT_EQ(delegate.waitingRequests(), 0);
    for (QWidget* shown : QApplication::topLevelWidgets())
        if (shown != alert.data() && shown->isVisible() && qobject_cast<QDialog*>(shown) && shown != &window)
            shown->close();

    // Later results that cannot be shown, while it is up and after it has gone, stay quiet.
    host.revealFiles({QStringLiteral("/dl/b/c.zip")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return opener.opened().size() == 2; }, 10000));
    QTest::qWait(300);  // time for an alert too many
    EXPECT_EQ(alertsUp().size(), 1);
    EXPECT_EQ(alert->informativeText(), told);
    QTest::keyClick(alert, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alert || !alert->isVisible(); }, 5000));
    host.revealFiles({QStringLiteral("/dl/a.7z")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return opener.opened().size() == 3; }, 10000));
    QTest::qWait(300);
    EXPECT_TRUE(alertsUp().isEmpty());
}

// The chosen items of an archive are revealed whatever the settings say, so a failure to show them
// names no setting. It is told as a job's result is: once in the run, as a warning, as soon as the
// opener has failed; the extractions after it stay quiet rather than each bringing the same alert late
// over what the user does next. The job results' one warning, with its setting, is still to come.
TEST_F(ResultRevealFailure, ChosenItemsThatCannotBeShownAreToldOnceWithoutTheSetting)
{
    initOperations();
    FakeXdgOpen opener(3);
    MainWindowController window;
    window.show();
    WindowOperationHost host(&window);
    ZipManager::share().setHost(&host);
    struct PutBack {
        ~PutBack() { ZipManager::share().setHost(nullptr); }
    } putBack;
    auto alertsUp = [&] { return shownDialogs<QMessageBox>(&window); };

    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("chosen-reveal"));
    QFile source(dir + QStringLiteral("/real.txt"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("archive real\n");
    source.close();
    const QString archive = dir + QStringLiteral("/mixed.7z");
    QProcess reference;
    reference.start(QStringLiteral(BRAMBOLE_REFERENCE_7Z),
                    {QStringLiteral("a"), QStringLiteral("-bd"), archive, source.fileName()});
    ASSERT_TRUE(reference.waitForFinished(60000));
    ASSERT_EQ(reference.exitCode(), 0);
    auto row = std::make_shared<FileInfo>();
    row->m_strFilePath = QStringLiteral("real.txt");
    row->m_iType = OperateFileType::ArchiveSubFile;

    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const QString dest = dir + QStringLiteral("/out") + QString::number(run);
        ASSERT_TRUE(QDir().mkpath(dest));
        bool done = false;
        ASSERT_TRUE(uncompressChooseFileFromArchiveTable({row}, dest, archive, QString(),
                                                         [&](const QStringList&) { done = true; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return done && opener.opened().size() == run + 1; }, 60000));
        if (run > 0) {
            QTest::qWait(300);  // time for an alert too many
            EXPECT_TRUE(alertsUp().isEmpty());
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !alertsUp().isEmpty(); }, 5000));
        QPointer<QMessageBox> alert = alertsUp().first();
        EXPECT_EQ(alert->informativeText(), notShown(dest + QStringLiteral("/real.txt")));
        EXPECT_EQ(alert->property(kAlertKindProperty).toString(), alertIconName(AlertKind::warning));
        alert->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !alert || !alert->isVisible(); }, 5000));
    }

    host.revealFiles({QStringLiteral("/dl/a.7z")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alertsUp().isEmpty(); }, 10000));
    EXPECT_TRUE(alertsUp().first()->informativeText().contains(
        localizedString(QStringLiteral("msg.settingsShowInFileManager"))));
    alertsUp().first()->close();
}

}  // namespace

#include "model/strings.h"
#include "operations/launcher_services.h"
#include "operations/zip_manager.h"
#include "platform/password_prompt.h"
#include "shell/test_archive_action.h"
#include "dialogs/alert_kinds.h"
#include "dialogs/alerts.h"
#include "dialogs/item_problems_alert.h"
#include "dialogs/password_window.h"
#include "itemviews/name_editing.h"
#include "services/standard_folders.h"
#include "services/text_encoding.h"
#include "support/deny_reading.h"
#include "support/progress_sheet_fixture.h"
#include "support/scratch_mount.h"
#include "support/test_env.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <vector>

namespace {

using TestAction = brambole::test::ProgressSheetFixture;

// The alert on show once the job has ended; null when none came in time (or the job still runs).
QMessageBox* waitForAlert(QWidget& window)
{
    QMessageBox* found = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            for (QMessageBox* box : window.findChildren<QMessageBox*>())
                if (box->isVisible())
                    found = box;
            return found != nullptr && !ZipManager::share().isWork();
        },
        60000);
    return shown ? found : nullptr;
}

// The item problems alert on show once the job has ended; null when none came in time.
ItemProblemsAlert* waitForProblemsAlert(QWidget& window)
{
    ItemProblemsAlert* found = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            for (ItemProblemsAlert* alert : window.findChildren<ItemProblemsAlert*>())
                if (alert->isVisible())
                    found = alert;
            return found != nullptr && !ZipManager::share().isWork();
        },
        60000);
    return shown ? found : nullptr;
}

QStringList buttonTexts(QMessageBox* box)
{
    QStringList texts;
    for (QAbstractButton* button : box->buttons())
        texts << button->text();
    texts.sort();
    return texts;
}

QAbstractButton* buttonNamed(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

// A zip made by the reference command, under the given name.
QString makeZip(const QString& dir, const QString& name)
{
    QFile src(dir + "/inside.txt");
    if (!src.open(QIODevice::WriteOnly))
        return {};
    src.write("inside\n");
    src.close();
    const QString zip = dir + "/made.zip";
    QProcess p;
    p.start(QStringLiteral(BRAMBOLE_REFERENCE_7Z), {"a", "-tzip", "-bd", zip, dir + "/inside.txt"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QFile::remove(dir + "/inside.txt");
    const QString target = dir + u'/' + name;
    return QFile::rename(zip, target) ? target : QString();
}

}  // namespace

TEST_F(TestAction, MisnamedArchiveIsOfferedItsExtensionAndTheRenameNeverReplaces)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("testaction"));
    const QString archive = makeZip(dir, QStringLiteral("report.docx"));
    ASSERT_FALSE(archive.isEmpty());

    // A file of the offered name is there: the rename refuses and says so.
    QFile taken(dir + "/report.zip");
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("mine");
    taken.close();
    globalTestArchiveFile(&window, archive);
    QMessageBox* report = waitForAlert(window);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->text(), "report.docx");
    EXPECT_EQ(buttonTexts(report), (QStringList{"OK", "Use \".zip\""}));
    EXPECT_EQ(report->property(kAlertKindProperty).toString(), "dialog-information");
    buttonNamed(report, "Use \".zip\"")->click();
    QMessageBox* told = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QMessageBox* box : window.findChildren<QMessageBox*>())
            if (box->isVisible() && box->informativeText().contains("report.zip"))
                told = box;
        return told != nullptr;
    }, 5000));
    // In the words of a taken name typed in a row.
    EXPECT_EQ(told->informativeText(), globalRenameFailureText(archive, "report.zip", EEXIST));
    told->close();
    EXPECT_TRUE(QFile::exists(archive));
    QFile mine(dir + "/report.zip");
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), "mine");
    mine.close();

    // Escape dismisses the report and renames nothing.
    QFile::remove(dir + "/report.zip");
    globalTestArchiveFile(&window, archive);
    QPointer<QMessageBox> dismissed = waitForAlert(window);
    ASSERT_TRUE(dismissed);
    QTest::keyClick(dismissed, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dismissed || !dismissed->isVisible(); }, 5000));
    QTest::qWait(100);
    EXPECT_TRUE(QFile::exists(archive));
    EXPECT_FALSE(QFile::exists(dir + "/report.zip"));

    // With the name free, the file gets it.
    globalTestArchiveFile(&window, archive);
    report = waitForAlert(window);
    ASSERT_TRUE(report);
    buttonNamed(report, "Use \".zip\"")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dir + "/report.zip"); }, 5000));
    EXPECT_FALSE(QFile::exists(archive));

    // A name that fits: one button.
    globalTestArchiveFile(&window, dir + "/report.zip");
    report = waitForAlert(window);
    ASSERT_TRUE(report);
    EXPECT_EQ(buttonTexts(report), QStringList{"OK"});
    EXPECT_EQ(report->property(kAlertKindProperty).toString(), "dialog-information");
    report->close();

    // A file that no format opens and that does not begin like an archive is said to be none, in the
    // common alert under the application's name; an archive cut short is a failed test.
    QFile plain(dir + "/plain.txt");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("just text\n");
    plain.close();
    QFile whole(dir + "/report.zip");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(dir + "/cut.zip");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(whole.size() / 2));
    cut.close();
    globalTestArchiveFile(&window, dir + "/plain.txt");
    report = waitForAlert(window);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->text() + " / " + report->informativeText(),
              " / This file is not an archive that Brambole can open.");
    report->close();

    // The failed test names what failed: the archive's own error and the item cut in its data.
    globalTestArchiveFile(&window, dir + "/cut.zip");
    ItemProblemsAlert* failed = waitForProblemsAlert(window);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->title(), "cut.zip");
    EXPECT_TRUE(failed->message().startsWith("The test failed: the archive is damaged or incomplete."));
    EXPECT_EQ(failed->kind(), AlertKind::information);
    EXPECT_TRUE(failed->lines().contains("Unexpected end of archive")) << failed->lines().join(u'|').toStdString();
    failed->close();
}

// The "all right" report only tells: a request handed over from a second start meanwhile goes ahead
// beside it. The offer of another name waits for the user's answer.
TEST_F(TestAction, TheAllRightReportHoldsNothingBack)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("testaction-telling"));
    const struct {
        const char* name;
        bool awaited;
    } cases[] = {
        {"fits.zip", false},
        {"misnamed.docx", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString archive = makeZip(dir, QString::fromLatin1(c.name));
        ASSERT_FALSE(archive.isEmpty());
        globalTestArchiveFile(&window, archive);
        QMessageBox* report = waitForAlert(window);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->buttons().size(), c.awaited ? 2 : 1);
        EXPECT_EQ(answerAwaited(), c.awaited);
        report->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A volume set that opened as a set and failed its test asks for its volumes to be checked.
TEST_F(TestAction, AFailedVolumeSetSaysToCheckItsVolumes)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("testaction-set"));
    ASSERT_EQ(brambole::test::runCommand("cd '" + dir.toStdString() +
                                         "' && head -c 60000 /dev/urandom > noise.bin && '" BRAMBOLE_REFERENCE_7Z
                                         "' a -bd -v25k set.7z noise.bin >/dev/null"),
              0);
    QFile middle(dir + "/set.7z.002");
    ASSERT_TRUE(middle.open(QIODevice::ReadWrite));
    ASSERT_TRUE(middle.seek(5000));
    middle.write(QByteArray(100, 'X'));
    middle.close();

    globalTestArchiveFile(&window, dir + "/set.7z.001");
    ItemProblemsAlert* failed = waitForProblemsAlert(window);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->title(), "set.7z.001");
    EXPECT_TRUE(failed->message().startsWith(localizedString("msg.testFailCheckSplit"))) << failed->message().toStdString();
    failed->close();
}

// A part of a volume set carries the name its set gives it: a good Test of it offers no other name (the
// offered ".tgz" would have taken the part out of its set, which then ends early; ".rar" would have made
// a second first volume of it).
TEST_F(TestAction, APartOfAVolumeSetIsNeverOfferedAnotherName)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("testaction-parts"));
    ASSERT_EQ(brambole::test::runCommand("cd '" + dir.toStdString() +
                                         "' && head -c 200000 /dev/urandom > noise.bin && zip -q -s 64k split.zip "
                                         "noise.bin && '" BRAMBOLE_REFERENCE_7Z "' a -bd -ttar tg.tar noise.bin >/dev/null"
                                         " && gzip -n tg.tar && split -b 70000 tg.tar.gz tg.tar.gz."
                                         " && python3 '" BRAMBOLE_FIXTURE_SCRIPTS "/rar_archives.py' . >/dev/null"),
              0);
    // vol4.r00 is the second volume of vol4.rar, in RAR's old naming.
    for (const QString name : {"split.z02", "split.z01", "tg.tar.gz.aa", "tg.tar.gz.ab", "vol4.r00"}) {
        SCOPED_TRACE(name.toStdString());
        globalTestArchiveFile(&window, dir + u'/' + name);
        QPointer<QMessageBox> report = waitForAlert(window);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->text(), name);
        EXPECT_EQ(report->informativeText(), localizedString("msg.itIsOK"));
        EXPECT_EQ(buttonTexts(report), QStringList{"OK"});
        report->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !report || !report->isVisible(); }, 5000));
    }
}

// An archive the user may not read: its Test says so, not that it is no archive or a damaged one.
TEST_F(TestAction, AnUnreadableArchiveIsToldPermissionDenied)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("testaction-unreadable"));
    const QString archive = makeZip(dir, QStringLiteral("locked.zip"));
    ASSERT_FALSE(archive.isEmpty());
    // Root reads any file: the access query answers as the kernel does for a file of mode 000.
    QMessageBox* report = [&] {
        const brambole::test::DenyReading deny(archive);
        globalTestArchiveFile(&window, archive);
        return waitForAlert(window);
    }();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->text(), "locked.zip");
    EXPECT_EQ(report->informativeText(), "The test could not be run: “locked.zip” may not be read (permission denied).");
    report->close();
}

// A volume that is there but cannot be opened (a FIFO in its place) is named with its reason: the set
// was not tested, and nothing calls it damaged or asks whether a volume is missing.
TEST_F(TestAction, AVolumeThatCannotBeOpenedIsNamedWithItsReason)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("testaction-volume"));
    ASSERT_EQ(brambole::test::runCommand("cd '" + dir.toStdString() +
                                         "' && head -c 60000 /dev/urandom > noise.bin && '" BRAMBOLE_REFERENCE_7Z
                                         "' a -bd -v25k set.7z noise.bin >/dev/null && rm set.7z.002 && mkfifo set.7z.002"),
              0);
    globalTestArchiveFile(&window, dir + "/set.7z.001");
    QMessageBox* report = waitForAlert(window);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->text(), "set.7z.001");
    EXPECT_EQ(report->informativeText(),
              localizedString("msg.testVolumeUnreadable").arg("set.7z.002", "Not a regular file"));
    EXPECT_TRUE(window.findChildren<ItemProblemsAlert*>().isEmpty());
    report->close();
}

// An archive the plug-in opens with a warning is not "all right": the report says what the engine said.
TEST_F(TestAction, AnArchiveOpenedWithWarningsIsReportedWithTheWarnings)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("testaction-warning"));
    ASSERT_EQ(brambole::test::runCommand("python3 '" BRAMBOLE_FIXTURE_SCRIPTS "/open_warning_archives.py' '" +
                                         dir.toStdString() + "'"),
              0);
    globalTestArchiveFile(&window, dir + "/long-names.tar");
    ItemProblemsAlert* warned = waitForProblemsAlert(window);
    ASSERT_TRUE(warned);
    EXPECT_EQ(warned->title(), "long-names.tar");
    EXPECT_EQ(warned->kind(), AlertKind::information);
    EXPECT_TRUE(warned->message().startsWith(localizedString("msg.testWarnings"))) << warned->message().toStdString();
    EXPECT_EQ(warned->lines(), QStringList{"Headers Error"});
    for (QMessageBox* box : window.findChildren<QMessageBox*>())
        EXPECT_FALSE(box->isVisible()) << box->informativeText().toStdString();
    warned->close();
}

// One damaged encrypted item alone, tested with the right password typed into the password window. A
// 7z item under plain names, and a ZipCrypto item, fail as under a wrong password: when the same
// password fails the same way a second time the window stops asking and says the password is wrong or
// the archive is damaged. The zip handler's own check of an AES item and encrypted names prove the
// password, so those tell the damage after one question. A cancel of the question is the user's own
// and tells nothing.
TEST_F(TestAction, ADamagedEncryptedItemIsToldAfterTwoRightPasswords)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("testaction-damaged"));
    ASSERT_EQ(brambole::test::runCommand("python3 '" BRAMBOLE_FIXTURE_SCRIPTS "/damaged_encrypted_archives.py' '" +
                                         dir.toStdString() + "' '" BRAMBOLE_REFERENCE_7Z "'"),
              0);
    PasswordWindowPrompt prompt;
    platform::setPasswordPrompt(&prompt);
    // Answers each password window as it opens: the right password, or Cancel once `answers` runs out.
    int answered = 0;
    int answers = 0;
    QPointer<PasswordWindow> seen;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        PasswordWindow* asking = PasswordWindow::current();
        if (!asking || !asking->isVisible() || asking == seen)
            return;
        seen = asking;
        ++answered;
        if (answered > answers) {
            asking->cancelButton()->click();
            return;
        }
        asking->passwordField()->setText(QStringLiteral("secret"));
        asking->okButton()->click();
    });
    user.start(20);

    const struct {
        const char* archive;
        int questions;
        const char* message;
        QString line;
    } cases[] = {
        {"one.7z", 2, "msg.testFailPassword", "one.bin: CRC Failed in encrypted file. Wrong password?"},
        {"one-names.7z", 1, "msg.testCompressFail", "one.bin: CRC Failed"},
        {"one-aes.zip", 1, "msg.testCompressFail", "one.bin: CRC Failed"},
        {"one-zipcrypto.zip", 2, "msg.testFailPassword", "one.bin: CRC Failed in encrypted file. Wrong password?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        answered = 0;
        answers = 4;
        globalTestArchiveFile(&window, dir + "/" + c.archive);
        ItemProblemsAlert* told = waitForProblemsAlert(window);
        ASSERT_TRUE(told);
        EXPECT_EQ(answered, c.questions);
        EXPECT_EQ(told->title(), c.archive);
        EXPECT_TRUE(told->message().startsWith(localizedString(c.message))) << told->message().toStdString();
        EXPECT_EQ(told->lines(), QStringList{c.line});
        told->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The right password once, then Cancel: the user stopped the test, and nothing is told.
    answered = 0;
    answers = 1;
    globalTestArchiveFile(&window, dir + "/one.7z");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ZipManager::share().isWork() && !platform::currentProgressSheet(); }, 60000));
    // The action's report comes one posted event after the job's end.
    QCoreApplication::processEvents();
    QTest::qWait(200);
    EXPECT_EQ(answered, 2);
    for (QMessageBox* box : window.findChildren<QMessageBox*>())
        EXPECT_FALSE(box->isVisible()) << box->informativeText().toStdString();
    for (ItemProblemsAlert* alert : window.findChildren<ItemProblemsAlert*>())
        EXPECT_FALSE(alert->isVisible()) << alert->message().toStdString();
    user.stop();
    platform::setPasswordPrompt(nullptr);
}

// The offered rename in a folder the file system keeps as it is: the report's rename says why it failed,
// not that the name is taken.
TEST_F(TestAction, ARefusedRenameSaysWhy)
{
    const std::string root = brambole::test::makeScratchDir("testaction-ro");
    brambole::test::ScratchMount fixed(root + "/fixed");
    if (!fixed.mounted())
        GTEST_SKIP() << "mounting a file system needs root";
    const QString dir = QString::fromStdString(root + "/fixed");
    const QString archive = makeZip(dir, QStringLiteral("report.docx"));
    ASSERT_FALSE(archive.isEmpty());
    ASSERT_TRUE(fixed.makeReadOnly());

    globalTestArchiveFile(&window, archive);
    QMessageBox* report = waitForAlert(window);
    ASSERT_TRUE(report);
    buttonNamed(report, "Use \".zip\"")->click();
    QMessageBox* told = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QMessageBox* box : window.findChildren<QMessageBox*>())
            if (box->isVisible() && box != report && box->informativeText().contains("report.docx"))
                told = box;
        return told != nullptr;
    }, 5000));
    EXPECT_EQ(told->informativeText(),
              localizedString("msg.renameFail") + u'\n'
                  + localizedString("msg.renameFailReason").arg("report.docx", QString::fromLocal8Bit(strerror(EROFS))));
    told->close();
    EXPECT_TRUE(QFile::exists(archive));
}

TEST_F(TestAction, RefusedWhileAJobRuns)
{
    struct Busy : LauncherServices {
        bool isWork() const override { return true; }
        bool isWorkOnScreen() const override { return true; }
        void tellBusy() override { ++told; }
        bool executeTestOperate(const UncompressFileInfo&, TestCompletion) override
        {
            ++started;
            return true;
        }
        int told = 0;
        int started = 0;
    } busy;
    setLauncherServices(&busy);
    globalTestArchiveFile(&window, QStringLiteral("/some/archive.zip"));
    setLauncherServices(nullptr);
    EXPECT_EQ(busy.told, 1);
    EXPECT_EQ(busy.started, 0);
}

TEST(AsciiCArrayToString, OneCharacterPerCodeZerosIncluded)
{
    struct Case {
        std::vector<std::int8_t> codes;
        QString text;
    };
    const Case cases[] = {
        {{'z', 'i', 'p'}, QStringLiteral("zip")},
        {{'a', 0, 'b'}, QStringView(u"a\0b", 3).toString()},  // a zero does not end the text
        {{std::int8_t(-23), std::int8_t(-1)}, QStringView(u"\u00e9\u00ff").toString()},  // taken as unsigned bytes
        {{}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(asciiCArrayToString(c.codes), c.text);
    }
}

// The engine's format name field: its bytes up to the first zero, and never past the field's end.
TEST(TupleOfInt8sToString, BytesUpToTheFirstZero)
{
    struct Case {
        std::vector<char> bytes;
        QString text;
    };
    std::vector<char> full(24, 'x');
    const Case cases[] = {
        {{'7', 'z', 0, 'q'}, QStringLiteral("7z")},
        {{0, 'z'}, QString()},
        {{char(0xE9), 0}, QStringView(u"\u00e9").toString()},
        {full, QString(24, u'x')},  // no zero: the field's 24 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TupleOfInt8sToString(c.bytes), c.text);
    }
}

using NotRegularFile = brambole::test::ProgressSheetFixture;

// Test of a named pipe nobody writes to ends at once, told as no file to test, and the next job runs.
TEST_F(NotRegularFile, ATestedPipeEndsAtOnceAndTheNextJobRuns)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("testaction-pipe"));
    const QString pipe = dir + "/pipe1";
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    globalTestArchiveFile(&window, pipe);
    if (!QTest::qWaitFor([] { return !ZipManager::share().isWork(); }, 10000)) {
        // A writer that comes and goes sets the waiting open free, so that the failure ends the test.
        const int writer = ::open(pipe.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        const bool ended = QTest::qWaitFor([] { return !ZipManager::share().isWork(); }, 60000);
        FAIL() << "the test of the pipe waited on it" << (ended ? "" : ", and still waits");
    }
    QMessageBox* told = waitForAlert(window);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->text(), "pipe1");
    told->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QString archive = makeZip(dir, QStringLiteral("after.zip"));
    ASSERT_FALSE(archive.isEmpty());
    globalTestArchiveFile(&window, archive);
    QMessageBox* report = waitForAlert(window);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->informativeText(), localizedString("msg.itIsOK"));
    report->close();
}

using ArchiveChanged = brambole::test::ProgressSheetFixture;

// Test unpacks a compressed tar's tar to test it too: where that tar is larger than the scratch folder's
// file system holds, the unpacking stops (watched while it writes: a test reads no recorded size) before
// the file system fills, and the test says there is not enough free space, never that the archive is
// damaged. (A gzip trailer forged small is damage that the stream's own test finds.) The small file
// system is a tmpfs (mounting one needs root).
TEST_F(ArchiveChanged, ATestedTarTooBigForTheScratchFolderIsToldAsNoSpace)
{
    const QString scratchRoot = globalGetTemporaryPath();
    ASSERT_FALSE(scratchRoot.isEmpty());
    brambole::test::ScratchMount small((scratchRoot + "TestTar").toStdString(), "16m");
    if (!small.mounted())
        GTEST_SKIP() << "mounting a file system needs root";
    const int64_t emptyFree = small.freeBytes();
    const std::string dir = brambole::test::makeScratchDir("testaction-space");
    ASSERT_EQ(brambole::test::runCommand("python3 '" BRAMBOLE_FIXTURE_SCRIPTS "/oversized_tars.py' '" + dir + "' "
                                         + std::to_string(24 << 20)),
              0);
    globalTestArchiveFile(&window, QString::fromStdString(dir) + "/true.tar.gz");
    QMessageBox* told = waitForAlert(window);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->informativeText(), localizedString("msg.previewArchiveNoSpace").arg("true.tar.gz"));
    told->close();
    EXPECT_EQ(small.freeBytes(), emptyFree);
}

// A pipe is no file to test: the report says that, and nothing about damage.
using ShownArchiveRoads = brambole::test::ProgressSheetFixture;
TEST_F(ShownArchiveRoads, APipeTestedIsToldAsNotARegularFile)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("testaction-pipe"));
    const QString pipe = dir + "/k.zip";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    globalTestArchiveFile(&window, pipe);
    QMessageBox* report = waitForAlert(window);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->text(), "k.zip");
    EXPECT_EQ(report->informativeText(), localizedString("msg.testNotRegular").arg("k.zip"));
    EXPECT_TRUE(window.findChildren<ItemProblemsAlert*>().isEmpty());
    report->close();
}

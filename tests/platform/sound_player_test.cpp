#include "platform/sound_player.h"

#include "support/test_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A minimal PCM WAV: 16-bit mono, 100 silent samples.
QByteArray silentWave()
{
    QByteArray data(200, '\0');
    QByteArray wave;
    auto u32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) wave.append(char((v >> (8 * i)) & 0xFF)); };
    auto u16 = [&](quint16 v) { wave.append(char(v & 0xFF)); wave.append(char(v >> 8)); };
    wave.append("RIFF");
    u32(36 + data.size());
    wave.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    wave.append("data");
    u32(data.size());
    wave.append(data);
    return wave;
}

// Writes the silent WAV into the folder; its path, or nothing when it cannot be written.
QString writeSilentWave(const QString& dir)
{
    const QString wave = dir + QStringLiteral("/silence.wav");
    QFile file(wave);
    if (!file.open(QIODevice::WriteOnly) || file.write(silentWave()) != silentWave().size())
        return {};
    return wave;
}

// The test machine has no audio device: playing must neither fail nor block, from the GUI thread or
// from a worker, and for files that are missing or not sounds.
TEST(SoundPlayer, PlaysWithoutAnAudioDeviceWithoutFailing)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("sound"));
    const QString wave = writeSilentWave(dir);
    ASSERT_FALSE(wave.isEmpty());
    const QString text = dir + QStringLiteral("/text.wav");
    QFile other(text);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not a sound");
    other.close();

    platform::SoundPlayer& player = platform::soundPlayer();
    for (const QString& path : {wave, wave, text, dir + QStringLiteral("/missing.wav"), QString()})
        player.play(path);
    QThread* worker = QThread::create([&] { player.play(wave); });
    worker->start();
    ASSERT_TRUE(worker->wait(30000));
    delete worker;
    QTest::qWait(200);
    SUCCEED();
}

}  // namespace

namespace {

constexpr const char* kChildVariable = "BRAMBOLE_SOUND_CHILD_WAVE";

// Run by the test below in a child process: starts a sound and ends the process at once.
TEST(SoundPlayerChild, PlaysAndQuits)
{
    const QByteArray wave = qgetenv(kChildVariable);
    if (wave.isEmpty())
        GTEST_SKIP() << "the child process of SoundPlayer.TheProcessEndsWhileASoundStarts, which runs it itself";
    platform::soundPlayer().play(QString::fromUtf8(wave));
    // The parent varies how long the sound has before the end, so that some runs end while it loads.
    QElapsedTimer timer;
    timer.start();
    const int waitMs = qEnvironmentVariableIntValue("BRAMBOLE_SOUND_CHILD_WAIT");
    do
        QCoreApplication::processEvents();
    while (timer.elapsed() < waitMs);
}

// A sound still loading or playing when the application ends must not keep the process from ending.
TEST(SoundPlayer, TheProcessEndsWhileASoundStarts)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("sound-exit"));
    const QString wave = writeSilentWave(dir);
    ASSERT_FALSE(wave.isEmpty());
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable), wave);
        env.insert(QStringLiteral("BRAMBOLE_SOUND_CHILD_WAIT"), QString::number(run % 5));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SoundPlayerChild.*")});
        ASSERT_TRUE(child.waitForStarted(30000));
        const bool ended = child.waitForFinished(30000);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        ASSERT_TRUE(ended);
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    }
}

}  // namespace

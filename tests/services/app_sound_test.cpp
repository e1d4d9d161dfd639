/*
 * Tests the shared sound list and how sounds are played. The fixture points XDG_DATA_DIRS at a
 * scratch system folder and writes sound files into both it and the user data folder. Each test
 * installs a player that records paths instead of playing them. The tests then check the order of
 * the list, the names looked up by index, and which paths reach the player.
 */
#include "services/app_sound.h"

#include "platform/sound_player.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Keeps each path passed to play, in call order, so tests can compare the whole sequence of
// playback requests.
class RecordingPlayer final : public platform::SoundPlayer {
public:
    void play(const QString& path) override { played.append(path); }
    QStringList played;
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Creates missing parent folders, such as sub/, before the file is opened for writing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Reads a bundled wave resource, so the .wav files written below hold real sound data, unlike
// fake.wav.
QByteArray tinyWave()
{
    QFile own(QStringLiteral(":/sounds/mymount.wav"));
    EXPECT_TRUE(own.open(QIODevice::ReadOnly));
    return own.readAll();
}

// The list is built once per process, on first use: every test here prepares the same private sound
// folders before that, so the order the tests run in does not matter.
class Sounds : public testing::Test {
protected:
    // The private system data folder stands in for XDG_DATA_DIRS only while these tests run: the
    // other tests of this process look for MIME data and icons in the real ones.
    static void SetUpTestSuite()
    {
        // Both presence and value are saved, so TearDownTestSuite can restore an unset variable as
        // unset rather than as empty.
        s_hadDataDirs = qEnvironmentVariableIsSet("XDG_DATA_DIRS");
        s_dataDirs = qgetenv("XDG_DATA_DIRS");
        static const QString system = QString::fromStdString(brambole::test::makeScratchDir("datadirs"));
        ::setenv("XDG_DATA_DIRS", system.toLocal8Bit().constData(), 1);
        // The static initialiser writes the files only once per process, even if the suite setup
        // runs again.
        static const bool prepared = [] {
            const QString home = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/sounds");
            const QByteArray wave = tinyWave();
            writeFile(home + QStringLiteral("/Basso.wav"), wave);
            writeFile(home + QStringLiteral("/sub/Chime.wav"), wave);
            writeFile(home + QStringLiteral("/notes.txt"), "not a sound");
            // notes.txt, fake.wav and Ping.oga must be missing from the expected list.
            writeFile(home + QStringLiteral("/fake.wav"), "RIFF but not really");
            writeFile(home + QStringLiteral("/Ping.oga"), "OggS");
            // A link back up must not make the walk endless.
            QFile::link(home, home + QStringLiteral("/sub/loop"));
            // The lowercase system copy sits beside the user folder's Basso.wav, and both names
            // are listed.
            writeFile(system + QStringLiteral("/sounds/basso.wav"), wave);
            return true;
        }();
        (void)prepared;
    }

    static void TearDownTestSuite()
    {
        if (s_hadDataDirs)
            ::setenv("XDG_DATA_DIRS", s_dataDirs.constData(), 1);
        else
            ::unsetenv("XDG_DATA_DIRS");
    }

    // The recorder is removed in TearDown so that playback never reaches the player of a destroyed
    // fixture.
    void SetUp() override { platform::setSoundPlayer(&player); }
    void TearDown() override { platform::setSoundPlayer(nullptr); }

    RecordingPlayer player;
    static inline bool s_hadDataDirs = false;
    static inline QByteArray s_dataDirs;
};

TEST_F(Sounds, ListHoldsTheFixedEntriesThenTheSoundsFound)
{
    // The two fixed entries come first, then the found sounds named relative to their sounds
    // folder without extension; the loop link adds no entry.
    const QStringList expected = {QStringLiteral("None"), QStringLiteral("Default"), QStringLiteral("Basso"),
                                  QStringLiteral("basso"), QStringLiteral("sub/Chime")};
    EXPECT_EQ(APPSound::share().sSoundNames, expected);
    EXPECT_EQ(&APPSound::share(), &APPSound::share());
}

TEST_F(Sounds, NamesByIndex)
{
    const APPSound& sound = APPSound::share();
    const qint64 size = sound.sSoundNames.size();
    struct Case {
        qint64 index;
        const char* name;
    };
    // Index 0 and indexes out of range give empty text; index 1 maps to a fixed file name, and
    // later indexes give their list text.
    for (const Case& c : {Case{-1, ""}, Case{0, ""}, Case{1, "mycomplete.aif"}, Case{2, "Basso"},
                          Case{4, "sub/Chime"}, Case{size, ""}}) {
        EXPECT_EQ(sound.getSoundName(c.index), QString::fromLatin1(c.name)) << c.index;
    }
}

TEST_F(Sounds, PlayingByIndexNameAndText)
{
    const APPSound& sound = APPSound::share();
    const QString home = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/sounds");
    const QString system = qEnvironmentVariable("XDG_DATA_DIRS") + QStringLiteral("/sounds");

    for (qint64 silent : {qint64(-1), qint64(0), qint64(sound.sSoundNames.size())})
        sound.playSound(silent);
    EXPECT_TRUE(player.played.isEmpty());

    // Index 1 plays the bundled completion sound, and index 3 resolves to the system folder's
    // lowercase file.
    sound.playSound(qint64(1));
    sound.playSound(qint64(2));
    sound.playSound(qint64(3));
    sound.playSound(qint64(4));
    EXPECT_EQ(player.played, (QStringList{QStringLiteral(":/sounds/mycomplete.wav"), home + QStringLiteral("/Basso.wav"),
                                          system + QStringLiteral("/basso.wav"), home + QStringLiteral("/sub/Chime.wav")}));

    player.played.clear();
    // None, empty text, non-sound files and relative paths that climb out of the folder play
    // nothing.
    APPSound::playSoundByText(QStringLiteral("None"));
    APPSound::playSoundByText(QString());
    sound.playSound(QStringLiteral("Default"));  // a name, not the list text: no such sound
    sound.playSound(QStringLiteral("notes"));
    sound.playSound(QStringLiteral("../sounds/Basso"));
    EXPECT_TRUE(player.played.isEmpty());

    APPSound::playSoundByText(QStringLiteral("Default"));
    APPSound::playTrashSound();
    APPSound::playMoveCopySound();
    // The given extension need not match, since "Basso.aiff" plays Basso.wav.
    sound.playSound(QStringLiteral("Basso.aiff"));
    EXPECT_EQ(player.played, (QStringList{QStringLiteral(":/sounds/mycomplete.wav"), QStringLiteral(":/sounds/mytrash.wav"),
                                          QStringLiteral(":/sounds/mymount.wav"), home + QStringLiteral("/Basso.wav")}));
}

}  // namespace

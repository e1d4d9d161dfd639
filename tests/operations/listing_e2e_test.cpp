// Listing, testing and the lzip routes with the real engine and lzip tool, on archives made at test time
// by the reference 7z command, lzip and xz.

#include "engine/zip_engine.h"
#include "model/strings.h"
#include "model/zip_tree.h"
#include "operations/lzip_routes.h"
#include "operations/password_store.h"
#include "operations/zip_manager.h"
#include "ops_fixtures.h"
#include "ops_fixtures_jobs.h"
#include "platform/progress_sheet.h"
#include "services/standard_folders.h"
#include "support/act_at_check.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

QStringList topLevelNames(const ListOutcome& outcome)
{
    QStringList names;
    if (!outcome.sTree)
        return names;
    for (const TreeItemPtr& child : outcome.sTree->getRootItem()->m_sChildItems)
        names << child->getItemData()->m_strFilePath;
    names.sort();
    return names;
}

// A small source tree: alpha.txt and beta/inner.txt.
QString makeSources(const QString& dir)
{
    opstest::writeFile(dir + "/src/alpha.txt", "alpha\n");
    opstest::writeFile(dir + "/src/beta/inner.txt", QByteArray(5000, 'b'));
    return dir + "/src";
}

// A 7z of alpha.txt in a new scratch folder, under the password "Right one", its names encrypted.
QString secret7z(const char* hint, const char* name)
{
    const QString dir = opstest::scratchDir(hint);
    const QString archive = dir + "/" + name;
    EXPECT_EQ(opstest::reference7z({"a", "-bd", "-pRight one", "-mhe=on", archive, makeSources(dir) + "/alpha.txt"}), 0);
    return archive;
}

// Sends the process's standard output and error into a file while it lives, and gives back what
// was written there.
class CapturedOutput {
public:
    explicit CapturedOutput(const QString& file) : m_file(file)
    {
        std::fflush(stdout);
        std::fflush(stderr);
        m_savedOut = ::dup(1);
        m_savedErr = ::dup(2);
        FILE* sink = std::fopen(QFile::encodeName(file).constData(), "w");
        ::dup2(::fileno(sink), 1);
        ::dup2(::fileno(sink), 2);
        std::fclose(sink);
    }
    QByteArray finish()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(m_savedOut, 1);
        ::dup2(m_savedErr, 2);
        ::close(m_savedOut);
        ::close(m_savedErr);
        QFile f(m_file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no capture>");
    }

private:
    QString m_file;
    int m_savedOut = -1;
    int m_savedErr = -1;
};

}  // namespace

TEST(ListingEndToEnd, ListsAnArchiveIntoAPrivateTree)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("list");
    const QString src = makeSources(dir);
    ASSERT_EQ(opstest::reference7z({"a", "-bd", dir + "/plain.zip", src + "/alpha.txt", src + "/beta"}), 0);

    const ListOutcome outcome = job.list(dir + "/plain.zip");
    EXPECT_EQ(outcome.iResultCode, AppResultCode::SUCCESS);
    EXPECT_EQ(topLevelNames(outcome), (QStringList{"alpha.txt", "beta"}));
    EXPECT_FALSE(outcome.sFileInfo.bNeedPassword);
    EXPECT_EQ(job.prompt.asked(), 0);
    EXPECT_TRUE(g_sFilePasswordDictionary().lookup(dir + "/plain.zip").isEmpty());

    const ListOutcome broken = job.list(opstest::writeFile(dir + "/broken.7z", "not an archive at all"));
    EXPECT_NE(broken.iResultCode, AppResultCode::SUCCESS);
    EXPECT_EQ(job.prompt.asked(), 0);
}

TEST(ListingEndToEnd, PasswordPromptWrongThenRightThenRemembered)
{
    opstest::JobTest job;
    const QString archive = secret7z("list", "secret.7z");

    job.prompt.script({{true, "wrong"}, {true, "Right one"}});
    const ListOutcome first = job.list(archive);
    EXPECT_EQ(first.iResultCode, AppResultCode::SUCCESS);
    EXPECT_EQ(job.prompt.asked(), 2);
    EXPECT_EQ(topLevelNames(first), (QStringList{"alpha.txt"}));
    EXPECT_TRUE(first.sFileInfo.bNeedPassword);
    EXPECT_EQ(first.sFileInfo.strPassword, "Right one");
    // The second window says that the first password was wrong, and for which archive.
    EXPECT_EQ(job.prompt.messages(),
              (QStringList{localizedString("msg.inputPasswordFor").arg("secret.7z"),
                           localizedString("msg.wrongPasswordFor").arg("secret.7z")}));

    // The next listing of the same archive is offered the remembered password first.
    job.prompt.script({});
    const ListOutcome second = job.list(archive);
    EXPECT_EQ(second.iResultCode, AppResultCode::SUCCESS);
    EXPECT_EQ(job.prompt.asked(), 0);
    EXPECT_EQ(topLevelNames(second), (QStringList{"alpha.txt"}));

    // A request that brings its own (wrong) password is not overridden by the remembered one.
    job.prompt.script({{false, QString()}});
    const ListOutcome own = job.list(archive, "mine");
    EXPECT_EQ(own.iResultCode, AppResultCode::E_USER_CANCEL);
    EXPECT_EQ(job.prompt.asked(), 1);

    // Wiping forgets it: the prompt is back.
    g_sFilePasswordDictionary().wipe();
    job.prompt.script({{true, "Right one"}});
    EXPECT_EQ(job.list(archive).iResultCode, AppResultCode::SUCCESS);
    EXPECT_EQ(job.prompt.asked(), 1);
}

// What a listing offers of the remembered password and what it keeps afterwards.
TEST(ListingEndToEnd, RememberedPasswordsAreOfferedAndKeptByTheRules)
{
    opstest::JobTest job;
    const QString archive = secret7z("list-remembered", "secret.7z");
    const QString wrong = localizedString("msg.wrongPasswordFor").arg("secret.7z");
    const QString none;  // nothing remembered, or no password in the request
    const QString asking = localizedString("msg.inputPasswordFor").arg("secret.7z");

    struct Case {
        const char* name;
        QString remembered;
        QString own;                // the request's own password; null: the request carries none
        QStringList windows;        // what each password window said
        AppResultCode result;
        QString rememberedAfter;
    };
    const Case cases[] = {
        {"the caller's password is kept", none, "Right one", {}, AppResultCode::SUCCESS, "Right one"},
        {"an empty one is never offered", "", none, {asking}, AppResultCode::SUCCESS, "Right one"},
        {"a stale one gives way to the typed one", "stale", none, {wrong}, AppResultCode::SUCCESS, "Right one"},
        {"the request's own empty one wins", "Right one", "", {wrong}, AppResultCode::E_USER_CANCEL, "Right one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_sFilePasswordDictionary().wipe();
        if (!c.remembered.isNull())
            g_sFilePasswordDictionary().remember(archive, c.remembered);
        // The right password to the one window the first three rows open; the last cancels it.
        job.prompt.script(c.result == AppResultCode::SUCCESS ? std::vector<std::pair<bool, QString>>{{true, "Right one"}}
                                                             : std::vector<std::pair<bool, QString>>{});
        const ListOutcome outcome = job.list(archive, c.own);
        EXPECT_EQ(outcome.iResultCode, c.result);
        EXPECT_EQ(job.prompt.messages(), c.windows);
        EXPECT_EQ(g_sFilePasswordDictionary().lookup(archive), c.rememberedAfter);
    }
    g_sFilePasswordDictionary().wipe();
}

TEST(ListingEndToEnd, CancelledPromptEndsTheListing)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("list");
    const QString src = makeSources(dir);
    const QString archive = dir + "/locked.7z";
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-pabc", "-mhe=on", archive, src + "/alpha.txt"}), 0);

    job.prompt.script({{false, QString()}});
    const ListOutcome outcome = job.list(archive);
    EXPECT_EQ(outcome.iResultCode, AppResultCode::E_USER_CANCEL);
    EXPECT_TRUE(outcome.sFileInfo.bNeedPassword);
    EXPECT_TRUE(outcome.sFileInfo.strPassword.isEmpty());
    EXPECT_EQ(outcome.sTree->getRootItem()->getChildItemCount(), 0);
    EXPECT_TRUE(g_sFilePasswordDictionary().lookup(archive).isEmpty());
}

TEST(TestingEndToEnd, PasswordPromptWrongThenRight)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("test");
    const QString src = makeSources(dir);
    const QString archive = dir + "/secret.zip";
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-tzip", "-pgood", archive, src + "/alpha.txt", src + "/beta"}), 0);

    job.prompt.script({{true, "bad"}, {true, "good"}});
    const TestOutcome outcome = job.test(archive);
    EXPECT_EQ(outcome.iResultCode, AppResultCode::SUCCESS);
    EXPECT_EQ(job.prompt.asked(), 2);
    EXPECT_EQ(outcome.strArchiveType, "zip");
    // Testing stores no password.
    EXPECT_TRUE(g_sFilePasswordDictionary().lookup(archive).isEmpty());

    job.prompt.script({{false, QString()}});
    EXPECT_EQ(job.test(archive).iResultCode, AppResultCode::E_USER_CANCEL);
    EXPECT_EQ(job.prompt.asked(), 1);

    job.prompt.script({{true, "bad"}, {false, QString()}});
    EXPECT_EQ(job.test(archive).iResultCode, AppResultCode::E_USER_CANCEL);
    EXPECT_EQ(job.prompt.messages(), (QStringList{localizedString("msg.inputPasswordFor").arg("secret.zip"),
                                                  localizedString("msg.wrongPasswordFor").arg("secret.zip")}));
}

// Testing starts from its own request: the password a listing remembered is not offered, and the one
// typed for the test is not remembered.
TEST(TestingEndToEnd, AsksForItsPasswordAlthoughTheListingHadIt)
{
    opstest::JobTest job;
    const QString archive = secret7z("test", "locked.7z");

    job.prompt.script({{true, "Right one"}});
    ASSERT_EQ(job.list(archive).iResultCode, AppResultCode::SUCCESS);
    ASSERT_EQ(g_sFilePasswordDictionary().lookup(archive), "Right one");
    job.prompt.script({{true, "Right one"}});
    EXPECT_EQ(job.test(archive).iResultCode, AppResultCode::SUCCESS);
    // Asked as for a first try, not told that a password was wrong.
    const QString asking = localizedString("msg.inputPasswordFor").arg("locked.7z");
    EXPECT_EQ(job.prompt.messages(), QStringList{asking});

    g_sFilePasswordDictionary().remember(archive, "stale");
    job.prompt.script({{true, "Right one"}});
    EXPECT_EQ(job.test(archive).iResultCode, AppResultCode::SUCCESS);
    EXPECT_EQ(job.prompt.messages(), QStringList{asking});
    EXPECT_EQ(g_sFilePasswordDictionary().lookup(archive), "stale");
    g_sFilePasswordDictionary().wipe();
}

TEST(TestingEndToEnd, ResultsWithoutPrompt)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("test");
    const QString src = makeSources(dir);
    ASSERT_EQ(opstest::reference7z({"a", "-bd", dir + "/good.7z", src}), 0);
    EXPECT_EQ(job.test(dir + "/good.7z").iResultCode, AppResultCode::SUCCESS);

    // Damage the data of a stored zip entry: the test fails without asking for a password.
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-tzip", "-mx=0", dir + "/damaged.zip", src + "/beta"}), 0);
    QFile f(dir + "/damaged.zip");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf(QByteArray(100, 'b'));
    ASSERT_GT(at, 0);
    bytes[at + 50] = 'X';
    f.seek(0);
    f.write(bytes);
    f.close();
    EXPECT_EQ(job.test(dir + "/damaged.zip").iResultCode, AppResultCode::E_FAILED);
    EXPECT_EQ(job.prompt.asked(), 0);
}

TEST(ListingEndToEnd, ACompressedTarListsAsTheTarInside)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("list");
    const QString src = makeSources(dir);
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-ttar", dir + "/pack.tar", src + "/alpha.txt", src + "/beta"}), 0);
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-tgzip", dir + "/pack.tar.gz", dir + "/pack.tar"}), 0);
    ASSERT_EQ(brambole::test::runCommand("lzip -k '" + (dir + "/pack.tar").toStdString() + "'"), 0);
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-tgzip", dir + "/notes.txt.gz", src + "/alpha.txt"}), 0);

    for (const char* name : {"pack.tar.gz", "pack.tar.lz"}) {
        SCOPED_TRACE(name);
        const ListOutcome outcome = job.list(dir + "/" + name);
        EXPECT_EQ(outcome.iResultCode, AppResultCode::SUCCESS);
        EXPECT_EQ(topLevelNames(outcome), (QStringList{"alpha.txt", "beta"}));
        EXPECT_TRUE(outcome.strTempTarPath.startsWith(globalGetTemporaryPath())) << outcome.strTempTarPath.toStdString();
        EXPECT_TRUE(outcome.strTempTarPath.endsWith("/pack.tar"));
        EXPECT_EQ(opstest::referenceEntries(outcome.strTempTarPath).size(), 3);
        EXPECT_EQ(outcome.sFileInfo.strArchiveFilePath, dir + "/" + name);
    }

    // A compressed single file holds no tar: it lists as itself, one row, and nothing is kept. Also when
    // its name says tar: xz and lzip store no name, nor does gzip -n, so the stream is "text.tar".
    const std::string numbers = opstest::writeFile(dir + "/numbers.txt", "1\n2\n3\n4\n5\n").toStdString();
    const auto pack = [&](const std::string& tool, const char* name) {
        return brambole::test::runCommand(tool + " -c '" + numbers + "' > '" + (dir + "/" + name).toStdString() + "'");
    };
    ASSERT_EQ(pack("xz", "text.tar.xz"), 0);
    ASSERT_EQ(pack("lzip", "data.tar.lz"), 0);
    ASSERT_EQ(pack("gzip -n", "nameless.tar.gz"), 0);
    ASSERT_EQ(pack("gzip -N", "named.tar.gz"), 0);
    const QString innerTars = globalGetTemporaryPath() + "TempTar";
    const QStringList before = opstest::namesIn(innerTars);
    const struct {
        const char* name;
        const char* row;
    } singles[] = {
        {"notes.txt.gz", "alpha.txt"},   {"text.tar.xz", "text.tar"},        {"data.tar.lz", "data.tar"},
        {"nameless.tar.gz", "nameless.tar"}, {"named.tar.gz", "numbers.txt"},
    };
    for (const auto& c : singles) {
        SCOPED_TRACE(c.name);
        const ListOutcome single = job.list(dir + "/" + c.name);
        EXPECT_EQ(single.iResultCode, AppResultCode::SUCCESS);
        EXPECT_EQ(topLevelNames(single), QStringList{c.row});
        EXPECT_TRUE(single.strTempTarPath.isEmpty());
        EXPECT_TRUE(single.sProblems.items().isEmpty());
    }
    EXPECT_EQ(opstest::namesIn(innerTars), before);
    EXPECT_EQ(job.prompt.asked(), 0);
}

TEST(TestingEndToEnd, TheEngineAndTheLzipToolGiveSecondOpinions)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("test");
    const QString src = makeSources(dir);
    opstest::writeFile(dir + "/payload", QByteArray("lzip data\n").repeated(100));
    ASSERT_EQ(brambole::test::runCommand("lzip -k '" + (dir + "/payload").toStdString() + "'"), 0);
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-tzip", dir + "/real.zip", src + "/alpha.txt"}), 0);

    struct Case {
        const char* copyFrom;
        const char* name;
        AppResultCode result;
        const char* type;
    };
    const Case cases[] = {
        {"payload.lz", "payload.lz", AppResultCode::SUCCESS, "lz"},    // the lzip tool alone
        {"payload.lz", "payload.bin", AppResultCode::SUCCESS, "lz"},   // the engine rejects it, the tool not
        {"real.zip", "real.tlz", AppResultCode::SUCCESS, "zip"},       // the tool rejects it, the engine not
        {"real.zip", "real.7z", AppResultCode::SUCCESS, "zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + "/" + c.name;
        if (c.name != QString(c.copyFrom)) {
            ASSERT_TRUE(QFile::copy(dir + "/" + c.copyFrom, path));
        }
        const TestOutcome outcome = job.test(path);
        EXPECT_EQ(outcome.iResultCode, c.result);
        EXPECT_EQ(outcome.strArchiveType, c.type);
    }
    // Neither accepts it, and it does not begin like an archive: it is none.
    EXPECT_EQ(job.test(opstest::writeFile(dir + "/junk.lz", "junk")).iResultCode, AppResultCode::E_NOT_ARCHIVE);
    EXPECT_EQ(job.prompt.asked(), 0);
}

// A compressed tar is tested as the window's extraction reads it, the tar inside included: a tar
// whose second header is zeroed or garbled loses the items after it, which the stream's own test
// cannot see.
TEST(TestingEndToEnd, ACompressedTarIsTestedWithTheTarInside)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("test-inner-tar");
    const std::string script = R"(
import sys, os, io, tarfile, gzip, bz2, lzma
os.chdir(sys.argv[1])
def tar_of_three():
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode='w', format=tarfile.USTAR_FORMAT) as t:
        for name in ('a.txt', 'b.txt', 'c.txt'):
            data = (name * 300).encode()
            info = tarfile.TarInfo(name); info.size = len(data)
            t.addfile(info, io.BytesIO(data))
    return bytearray(out.getvalue())
sound = tar_of_three()
second = 512 + 1536  # after the first item's header and its 1500 bytes of data, padded
zeroed = bytearray(sound); zeroed[second:second + 512] = bytes(512)
garbled = bytearray(sound); garbled[second:second + 100] = b'X' * 100
for stem, raw in (('sound', sound), ('zeroed', zeroed), ('garbled', garbled), ('text', b'no tar here\n' * 50)):
    open(stem + '.tar', 'wb').write(raw)
    open(stem + '.tar.gz', 'wb').write(gzip.compress(bytes(raw)))
    open(stem + '.tgz', 'wb').write(gzip.compress(bytes(raw)))
    open(stem + '.gz', 'wb').write(gzip.compress(bytes(raw)))
    open(stem + '.tar.xz', 'wb').write(lzma.compress(bytes(raw)))
    open(stem + '.tar.bz2', 'wb').write(bz2.compress(bytes(raw)))
)";
    ASSERT_EQ(brambole::test::runCommand("python3 - '" + dir.toStdString() + "' <<'EOF'" + script + "EOF"), 0);
    for (const char* stem : {"sound", "zeroed"})
        ASSERT_EQ(brambole::test::runCommand("lzip -k '" + (dir + "/" + stem + ".tar").toStdString() + "'"), 0);

    enum class Verdict { allRight, warning, failure };
    struct Case {
        const char* name;
        const char* type;
        Verdict verdict;
    };
    const Case cases[] = {
        {"sound.tar.gz", "gzip", Verdict::allRight},   {"sound.tgz", "gzip", Verdict::allRight},
        {"sound.tar.xz", "xz", Verdict::allRight},     {"sound.tar.bz2", "bzip2", Verdict::allRight},
        {"sound.tar.lz", "lz", Verdict::allRight},
        {"zeroed.tar.gz", "gzip", Verdict::warning},   {"zeroed.tgz", "gzip", Verdict::warning},
        {"zeroed.tar.xz", "xz", Verdict::warning},     {"zeroed.tar.bz2", "bzip2", Verdict::warning},
        {"zeroed.tar.lz", "lz", Verdict::warning},
        {"garbled.tar.gz", "gzip", Verdict::failure},  {"garbled.tar.xz", "xz", Verdict::failure},
        // A stream that holds no tar is extracted as the file it is: nothing of it is lost.
        {"text.tar.gz", "gzip", Verdict::allRight},    {"text.tar.bz2", "bzip2", Verdict::allRight},
        // A stream not named as a compressed tar is tested as the stream alone: nothing is unpacked to look.
        {"zeroed.gz", "gzip", Verdict::allRight},
    };
    const QString scratch = globalGetTemporaryPath() + "TestTar";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestOutcome outcome = job.test(dir + "/" + c.name);
        const Verdict verdict = outcome.iResultCode != AppResultCode::SUCCESS ? Verdict::failure
                                : outcome.sWarnings.isEmpty()                  ? Verdict::allRight
                                                                               : Verdict::warning;
        EXPECT_EQ(verdict, c.verdict) << int(outcome.iResultCode) << " " << outcome.sWarnings.join(" | ").toStdString();
        // The report names the archive's own format, not the tar's.
        EXPECT_EQ(outcome.strArchiveType, c.type);
        EXPECT_EQ(opstest::namesIn(scratch), QStringList());
    }
    EXPECT_EQ(job.prompt.asked(), 0);
}

// A file that never was an archive is told apart from a damaged one; a later volume of a set is tested
// as the whole set, from its first volume; a set that opened and failed says so (the lzip tool's
// second opinion on it leaves that alone).
TEST(TestingEndToEnd, NotAnArchiveDamagedAndALaterVolume)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("test-kinds");
    QByteArray noise(60000, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    opstest::writeFile(dir + "/src/noise.bin", noise);
    opstest::writeFile(dir + "/src/a.txt", "hello\n");
    ASSERT_EQ(opstest::reference7z({"a", "-bd", dir + "/whole.7z", dir + "/src"}), 0);
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-tzip", dir + "/whole.zip", dir + "/src"}), 0);
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-v25k", dir + "/set.7z", dir + "/src"}), 0);
    ASSERT_TRUE(QFileInfo::exists(dir + "/set.7z.003"));
    const auto half = [&](const char* from, const char* to) {
        QFile in(dir + "/" + from);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        opstest::writeFile(dir + "/" + to, in.read(in.size() / 2));
    };
    half("whole.7z", "half.7z");
    half("whole.zip", "half.zip");
    opstest::writeFile(dir + "/notes.txt", "This is a plain text file, not an archive.\n");
    opstest::writeFile(dir + "/notes.zip", "This is a plain text file, not an archive.\n");
    opstest::writeFile(dir + "/empty.7z", "");
    // A set whose middle volume is garbled opens as a set and fails; one without its last volume (which
    // holds the 7z header) opens as nothing.
    for (const char* volume : {".001", ".002", ".003"})
        ASSERT_TRUE(QFile::copy(dir + "/set.7z" + volume, dir + "/garbled.7z" + volume));
    ASSERT_TRUE(QFile::copy(dir + "/set.7z.001", dir + "/short.7z.001"));
    ASSERT_TRUE(QFile::copy(dir + "/set.7z.002", dir + "/short.7z.002"));
    {
        QFile middle(dir + "/garbled.7z.002");
        ASSERT_TRUE(middle.open(QIODevice::ReadWrite));
        ASSERT_TRUE(middle.seek(5000));
        middle.write(QByteArray(100, 'X'));
    }

    struct Case {
        const char* name;
        AppResultCode result;
        bool split;
    };
    const Case cases[] = {
        {"notes.txt", AppResultCode::E_NOT_ARCHIVE, false},
        {"notes.zip", AppResultCode::E_NOT_ARCHIVE, false},
        {"empty.7z", AppResultCode::E_NOT_ARCHIVE, false},
        {"half.7z", AppResultCode::E_FAILED, false},
        {"half.zip", AppResultCode::E_FAILED, false},
        {"set.7z.001", AppResultCode::SUCCESS, true},
        {"set.7z.002", AppResultCode::SUCCESS, true},
        {"set.7z.003", AppResultCode::SUCCESS, true},
        {"garbled.7z.001", AppResultCode::E_FAILED, true},
        {"short.7z.001", AppResultCode::E_FAILED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestOutcome outcome = job.test(dir + "/" + c.name);
        EXPECT_EQ(outcome.iResultCode, c.result);
        EXPECT_EQ(outcome.bIsSplitArchive, c.split);
    }
    EXPECT_EQ(job.prompt.asked(), 0);
}

// Unpacking a large compressed tar takes a while: its sheet offers Cancel, which leaves no inner tar. The
// gzip handler counts what it has read but names no total, and without a total the sheet shows 0.
TEST(ListingEndToEnd, ACompressedTarShowsProgressAndCanBeCancelled)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("list-cancel");
    QByteArray bytes(16 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(3).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    for (qsizetype i = 0; i < bytes.size(); i += 2)
        bytes[i] = 'a';  // compressible, so that the stream is slow to decode
    opstest::writeFile(dir + "/src/half-random.bin", bytes);
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-ttar", dir + "/big.tar", dir + "/src/half-random.bin"}), 0);
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-tgzip", "-mx1", dir + "/big.tar.gz", dir + "/big.tar"}), 0);
    const QString innerTars = globalGetTemporaryPath() + "TempTar";
    const QStringList before = opstest::namesIn(innerTars);

    UncompressFileInfo info;
    info.strArchiveFilePath = dir + "/big.tar.gz";
    std::optional<ListOutcome> outcome;
    // Cancelled, as the sheet's Cancel is passed on, at the engine's own check once the stream is being
    // unpacked (its tar has appeared in the scratch folder) and has counted some of its bytes: the figure
    // the sheet would show is read there, however busy the machine is.
    std::atomic<std::uint32_t> percentAtCancel{100};
    std::optional<brambole::test::ActAtCheck> cancel;
    cancel.emplace(
        [&] {
            return g_sZipResult.dwTotalSize.load() == 0 && g_sZipResult.dwCompletedSize.load() > 0
                   && opstest::namesIn(innerTars) != before;
        },
        [&percentAtCancel] {
            percentAtCancel = ZipManager::share().getCompletedPercent();
            ZipManager::share().userCancelWork();
        });
    ASSERT_TRUE(ZipManager::share().executeListOperate(info, ArchiveCallbackType::main,
                                                       [&](const ListOutcome& o) { outcome = o; }));
    const auto sheet = platform::currentProgressSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->supportCancel());
    ASSERT_TRUE(opstest::waitUntil([&] { return outcome && !ZipManager::share().isWork(); }));
    EXPECT_TRUE(cancel->fired());
    cancel.reset();
    EXPECT_EQ(percentAtCancel.load(), 0u);
    EXPECT_EQ(outcome->iResultCode, AppResultCode::E_USER_CANCEL);
    EXPECT_TRUE(outcome->strTempTarPath.isEmpty());
    EXPECT_EQ(opstest::namesIn(innerTars), before);

    // A plain archive lists without a cancel button, and its bar stands at 91 once the entries are read.
    ASSERT_EQ(opstest::reference7z({"a", "-bd", dir + "/plain.7z", opstest::writeFile(dir + "/small.txt")}), 0);
    info.strArchiveFilePath = dir + "/plain.7z";
    outcome.reset();
    std::uint32_t shownAtCompletion = 0;
    ASSERT_TRUE(ZipManager::share().executeListOperate(info, ArchiveCallbackType::main, [&](const ListOutcome& o) {
        outcome = o;
        if (const auto shown = platform::currentProgressSheet())
            shownAtCompletion = shown->snapshot().value;
    }));
    ASSERT_TRUE(platform::currentProgressSheet());
    EXPECT_FALSE(platform::currentProgressSheet()->supportCancel());
    ASSERT_TRUE(opstest::waitUntil([&] { return outcome && !ZipManager::share().isWork(); }));
    EXPECT_EQ(outcome->iResultCode, AppResultCode::SUCCESS);
    EXPECT_EQ(shownAtCompletion, 91u);
}

// The engine and the lzip tool run inside the application: their console text (listings, progress,
// error reports) must not end up on the application's own standard output or error.
TEST(ConsoleOutput, NoEngineTextReachesTheApplicationsStreams)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("quiet");
    const QString src = makeSources(dir);
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-tzip", dir + "/good.zip", src}), 0);
    opstest::writeFile(dir + "/junk.7z", "junk");
    opstest::writeFile(dir + "/junk.lz", "LZIP junk");
    QFile whole(dir + "/good.zip");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    opstest::writeFile(dir + "/half.zip", whole.read(whole.size() / 2));

    CapturedOutput captured(dir + "/captured.txt");
    for (const char* name : {"good.zip", "junk.7z", "junk.lz", "half.zip"}) {
        const QString path = dir + "/" + name;
        job.list(path);
        job.test(path);
        UncompressFileInfo info;
        info.strArchiveFilePath = path;
        info.strStorePath = dir + "/out";
        info.bEnableNotify = false;
        QDir().mkpath(info.strStorePath);
        bool done = false;
        ZipManager::share().executeUncompressOperate({info}, true, [&](std::shared_ptr<UncompressResult>) { done = true; });
        opstest::waitUntil([&] { return done && !ZipManager::share().isWork(); });
    }
    const QByteArray text = captured.finish();
    EXPECT_TRUE(text.isEmpty()) << text.left(2000).toStdString();
}

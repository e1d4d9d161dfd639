// What a damaged archive and items left out on purpose do to an extraction and a test through the
// operations layer: every sound item is kept, and the window is told which items failed and why.
// Archives are made at test time with Python's zipfile and tarfile.

#include "item_problems_fixtures.h"
#include "model/strings.h"
#include "operations/extract_chosen_items.h"
#include "operations/file_transfer_job.h"
#include "operations/zip_manager.h"
#include "ops_fixtures.h"
#include "ops_fixtures_jobs.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace itemproblems;

namespace {

// A zip of nine text files in one folder 'dir' (stored with deflate), cut after its first half: the
// first files are whole, one is cut in its data, the rest and the central directory are gone.
QString cutZip(const QString& dir)
{
    const QString whole = dir + "/whole.zip";
    const QString cut = dir + "/cut.zip";
    EXPECT_EQ(python(QStringLiteral("import zipfile, random\n"
                                    "r = random.Random(7)\n"
                                    "with zipfile.ZipFile('%1', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                    "    for i in range(9):\n"
                                    "        text = ''.join('line %d of file %d\\n' % (j, i) for j in range(300))\n"
                                    "        noise = bytes(r.getrandbits(8) for _ in range(2000))\n"
                                    "        z.writestr('dir/f%d.txt' % i, text.encode() + noise)\n"
                                    "data = open('%1', 'rb').read()\n"
                                    "open('%2', 'wb').write(data[:len(data) // 2])\n")
                         .arg(whole, cut)),
              0);
    return cut;
}

// The contents the whole archive holds, by entry name.
QString originalContent(const QString& wholeZip, const QString& entry)
{
    const QString out = opstest::scratchDir("orig");
    EXPECT_EQ(opstest::reference7z({"x", "-y", "-o" + out, wholeZip}), 0);
    return readAll(out + "/" + entry);
}

}  // namespace

// A zip cut in half: the files before the cut are kept whole (as the reference command keeps them),
// and the alert names the item whose data was cut and says why.
TEST_F(ItemProblemsEndToEnd, ACutZipKeepsItsWholeItemsAndTheAlertNamesTheFailingOnes)
{
    const QString dir = opstest::scratchDir("cut-zip");
    const QString cut = cutZip(dir);
    const QString reference = dir + "/reference";
    opstest::reference7z({"x", "-y", "-o" + reference, cut});
    QStringList kept = QDir(reference + "/dir").entryList(QDir::Files, QDir::Name);
    ASSERT_GE(kept.size(), 2) << "the reference keeps the files before the cut";

    const QString dest = dir + "/dest";
    QDir().mkpath(dest);
    const auto result = extract(request(cut, dest));
    ASSERT_TRUE(result);
    const ArchiveFileInfo& entry = *result->sFileStates.front();
    EXPECT_EQ(entry.iResultCode, AppResultCode::E_FAILED);
    // Every file the reference recovered whole is here with the same content.
    for (const QString& name : kept) {
        if (readAll(reference + "/dir/" + name) != originalContent(dir + "/whole.zip", "dir/" + name))
            continue;  // the one cut in its data
        EXPECT_EQ(readAll(dest + "/dir/" + name), originalContent(dir + "/whole.zip", "dir/" + name)) << name.toStdString();
    }
    EXPECT_EQ(entry.strStorePath, dest + "/dir");

    // The result and the window name the failing items with the reasons.
    ASSERT_FALSE(entry.sProblems.isEmpty());
    EXPECT_TRUE(entry.sProblems.hasFailures());
    ASSERT_EQ(job.host.problemAlerts.size(), 1);
    const auto& alert = job.host.problemAlerts.front();
    EXPECT_TRUE(alert.failed);
    EXPECT_EQ(alert.title, "cut.zip");
    EXPECT_TRUE(alert.message.startsWith(localizedString("msg.extractFail")));
    const QString lines = alert.lines.join(u'\n');
    EXPECT_TRUE(lines.contains("Unexpected end of archive")) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QRegularExpression(R"(dir/f\d\.txt: \S)"))) << lines.toStdString();
}

// Chosen entries of a cut zip: the failure is told in the window with the items that failed, as a
// whole extraction tells it.
TEST_F(ItemProblemsEndToEnd, ChosenEntriesOfACutZipNameTheFailingItems)
{
    const QString dir = opstest::scratchDir("cut-chosen");
    const QString cut = cutZip(dir);
    const QString dest = dir + "/dest";
    QDir().mkpath(dest);
    auto folder = std::make_shared<FileInfo>();
    folder->m_strFilePath = QStringLiteral("dir");
    folder->m_iType = OperateFileType::ArchiveSubDir;
    bool done = false;
    ASSERT_TRUE(uncompressChooseFileFromArchiveTable({folder}, dest, cut, QString(), [&](const QStringList&) { done = true; }));
    ASSERT_TRUE(opstest::waitUntil([&] { return done && !ZipManager::share().isWork(); }, 300000));
    opstest::waitUntil([&] { return !job.host.problemAlerts.isEmpty(); }, 2000);

    ASSERT_EQ(job.host.problemAlerts.size(), 1);
    const auto& alert = job.host.problemAlerts.front();
    EXPECT_TRUE(alert.failed);
    EXPECT_EQ(alert.title, "cut.zip");
    const QString lines = alert.lines.join(u'\n');
    EXPECT_TRUE(lines.contains(QRegularExpression(R"(dir/f\d\.txt: \S)"))) << lines.toStdString();
}

// A tar whose link points out of the destination: the link is left out and listed as left out, the
// files beside it are extracted.
TEST_F(ItemProblemsEndToEnd, ALinkPointingOutIsListedAsLeftOut)
{
    const QString dir = opstest::scratchDir("link-out");
    const QString tar = dir + "/links.tar";
    ASSERT_EQ(python(QStringLiteral("import tarfile, io\n"
                                    "with tarfile.open('%1', 'w') as t:\n"
                                    "    data = b'plain\\n'\n"
                                    "    info = tarfile.TarInfo('top/plain.txt'); info.size = len(data)\n"
                                    "    t.addfile(info, io.BytesIO(data))\n"
                                    "    link = tarfile.TarInfo('top/escape'); link.type = tarfile.SYMTYPE\n"
                                    "    link.linkname = '../../../../etc/passwd'\n"
                                    "    t.addfile(link)\n")
                         .arg(tar)),
              0);
    const QString dest = dir + "/dest";
    QDir().mkpath(dest);
    const auto result = extract(request(tar, dest));
    ASSERT_TRUE(result);
    EXPECT_EQ(readAll(dest + "/top/plain.txt"), "plain\n");
    EXPECT_FALSE(QFileInfo(dest + "/top/escape").isSymLink());
    const ItemProblems& problems = result->sFileStates.front()->sProblems;
    ASSERT_EQ(problems.items().size(), 1);
    EXPECT_TRUE(problems.items().front().bLeftOut);
    EXPECT_EQ(problems.items().front().strName, "top/escape");
    ASSERT_EQ(job.host.problemAlerts.size(), 1);
    const auto& alert = job.host.problemAlerts.front();
    EXPECT_FALSE(alert.failed) << "nothing failed: the item was left out on purpose";
    EXPECT_TRUE(alert.message.contains(localizedString("msg.extractLeftOut")));
    ASSERT_EQ(alert.lines.size(), 1);
    EXPECT_TRUE(alert.lines.front().startsWith(localizedString("msg.itemLeftOut").arg(QString())));
    EXPECT_TRUE(alert.lines.front().contains("top/escape"));
}

// A tar with a link and then a folder item of its name (sub/, d -> sub, d/, d/f.txt): the folder meets
// the link as in the archive's order, under the -y the window extracts with too. The link is kept, and
// the window says the extraction failed, naming the folder and the file that would have gone through the
// link.
TEST_F(ItemProblemsEndToEnd, AFolderItemOfALinksNameFailsTheExtraction)
{
    const QString dir = opstest::scratchDir("link-folder");
    const QString tar = dir + "/linked.tar";
    ASSERT_EQ(brambole::test::runCommand(std::string(BRAMBOLE_FIXTURE_SCRIPTS) + "/link_tar.py '" +
                                         tar.toStdString() + "' sub:dir: d:sym:sub d:dir: d/f.txt:file:f"),
              0);
    const QString dest = dir + "/dest";
    QDir().mkpath(dest);
    const auto result = extract(request(tar, dest));
    ASSERT_TRUE(result);
    const ArchiveFileInfo& entry = *result->sFileStates.front();
    EXPECT_EQ(entry.iResultCode, AppResultCode::E_FAILED);
    EXPECT_EQ(QFileInfo(entry.strStorePath + "/d").symLinkTarget(), entry.strStorePath + "/sub");
    EXPECT_FALSE(QFileInfo::exists(entry.strStorePath + "/sub/f.txt"));
    ASSERT_EQ(job.host.problemAlerts.size(), 1);
    const auto& alert = job.host.problemAlerts.front();
    EXPECT_TRUE(alert.failed);
    EXPECT_TRUE(alert.message.startsWith(localizedString("msg.extractFail"))) << alert.message.toStdString();
    const QString lines = alert.lines.join(u'\n');
    EXPECT_TRUE(lines.contains("d/f.txt")) << lines.toStdString();
}

// The test of a damaged archive names its failing items and the archive's own error.
TEST_F(ItemProblemsEndToEnd, TheTestOfADamagedArchiveNamesItsFailingItems)
{
    const QString dir = opstest::scratchDir("cut-test");
    const QString cut = cutZip(dir);
    const TestOutcome outcome = job.test(cut);
    EXPECT_EQ(outcome.iResultCode, AppResultCode::E_FAILED);
    const QString lines = outcome.sProblems.lines().join(u'\n');
    EXPECT_TRUE(lines.contains("Unexpected end of archive")) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QRegularExpression(R"(dir/f\d\.txt: \S)"))) << lines.toStdString();

    // A sound archive has nothing to name.
    EXPECT_EQ(opstest::reference7z({"a", dir + "/fine.zip", dir + "/whole.zip"}), 0);
    const TestOutcome fine = job.test(dir + "/fine.zip");
    EXPECT_EQ(fine.iResultCode, AppResultCode::SUCCESS);
    EXPECT_TRUE(fine.sProblems.isEmpty());
}

// Archives opened with a warning: a name longer than the plug-in reads, a damaged header that ends
// the archive early (data after its end, in a tar, in the same tar compressed three ways, in a RAR),
// a RAR whose headers only libarchive reads. The sound items are extracted, and the window says so
// as a warning with the engine's words, never as a plain success; the test passes with the warnings
// named.
TEST_F(ItemProblemsEndToEnd, AnArchiveOpenedWithWarningsIsToldAsAWarning)
{
    const QString dir = opstest::scratchDir("open-warning");
    ASSERT_EQ(brambole::test::runCommand("python3 '" BRAMBOLE_FIXTURE_SCRIPTS "/open_warning_archives.py' '" +
                                         dir.toStdString() + "'"),
              0);
    ASSERT_EQ(brambole::test::runCommand("python3 '" BRAMBOLE_FIXTURE_SCRIPTS "/tail_archives.py' '" +
                                         dir.toStdString() + "' '" BRAMBOLE_REFERENCE_7Z "'"),
              0);
    // An archive after other data, in a file named for its format.
    QDir().mkpath(dir + "/src");
    opstest::writeFile(dir + "/src/o.txt", "offset\n");
    ASSERT_EQ(brambole::test::runCommand("cd '" + dir.toStdString() + "' && '" BRAMBOLE_REFERENCE_7Z
                                         "' a o.7z src/o.txt >/dev/null && '" BRAMBOLE_REFERENCE_7Z
                                         "' a o.zip src/o.txt >/dev/null && python3 '" BRAMBOLE_FIXTURE_SCRIPTS
                                         "/leading_data_archives.py' . o.7z o.zip"),
              0);
    const QString tail = QStringLiteral("There are data after the end of archive");
    const QString offset = QStringLiteral("The archive is open with offset");
    const struct {
        QString archive;
        QStringList warnings;
        QList<QPair<QString, QString>> kept;  // name, content
    } cases[] = {
        {"long-names.tar", {"Headers Error"}, {{"a.txt", "one\n"}, {"c.txt", "three\n"}}},
        {"damaged/zeroed.tar", {tail}, {{"a.txt", "file a\n"}}},
        {"damaged/zeroed.tar.gz", {tail}, {{"a.txt", "file a\n"}}},
        {"damaged/zeroed.tar.xz", {tail}, {{"a.txt", "file a\n"}}},
        {"damaged/zeroed.tar.bz2", {tail}, {{"a.txt", "file a\n"}}},
        {"damaged/header4.rar", {tail}, {}},
        {"damaged/extra5.rar", {tail, "Headers Error"}, {{"a.txt", "known data\n"}}},
        {"junk-o.7z", {offset}, {{"o.txt", "offset\n"}}},
        {"junk-o.zip", {offset}, {{"o.txt", "offset\n"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive.toStdString());
        job.host.problemAlerts.clear();
        job.notifications.shown.clear();
        const QString archive = dir + "/" + c.archive;
        const QString dest = dir + "/dest-" + QFileInfo(archive).fileName();
        QDir().mkpath(dest);
        const auto result = extract(request(archive, dest));
        ASSERT_TRUE(result);
        const ArchiveFileInfo& entry = *result->sFileStates.front();
        EXPECT_EQ(entry.iResultCode, AppResultCode::SUCCESS);
        EXPECT_EQ(entry.sWarnings, c.warnings);
        for (const auto& [name, content] : c.kept) {
            const QString path = QFileInfo(entry.strStorePath).isDir() ? entry.strStorePath + "/" + name
                                                                       : entry.strStorePath;
            EXPECT_EQ(readAll(path), content) << name.toStdString();
        }

        ASSERT_EQ(job.host.problemAlerts.size(), 1);
        const auto& alert = job.host.problemAlerts.front();
        EXPECT_FALSE(alert.failed);
        EXPECT_EQ(alert.title, QFileInfo(archive).fileName());
        EXPECT_TRUE(alert.message.startsWith(localizedString("msg.extractWarnings"))) << alert.message.toStdString();
        EXPECT_EQ(alert.lines, c.warnings);
        const QString notices = job.notifications.shown.join(u'\n');
        EXPECT_TRUE(notices.contains(localizedString("msg.extractWarnings"))) << notices.toStdString();
        EXPECT_FALSE(notices.contains(localizedString("msg.extractSuccess"))) << notices.toStdString();
    }

    const TestOutcome tested = job.test(dir + "/long-names.tar");
    EXPECT_EQ(tested.iResultCode, AppResultCode::SUCCESS);
    EXPECT_EQ(tested.sWarnings, QStringList{"Headers Error"});
}

// A disk image cut short lists every item but is longer than its file: the extraction fails with the
// engine's words and keeps the items before the cut.
TEST_F(ItemProblemsEndToEnd, ACutDiskImageIsToldAsDamaged)
{
    const QString dir = opstest::scratchDir("cut-image");
    QDir().mkpath(dir + "/src");
    opstest::writeFile(dir + "/src/b.txt", "hi\n");
    ASSERT_EQ(brambole::test::runCommand("cd '" + dir.toStdString() +
                                         "' && head -c 300000 /dev/urandom > src/a.bin && genisoimage -quiet -o "
                                         "whole.iso src && head -c 400000 whole.iso > cut.iso"),
              0);
    const QString dest = dir + "/dest";
    QDir().mkpath(dest);
    const auto result = extract(request(dir + "/cut.iso", dest));
    ASSERT_TRUE(result);
    const ArchiveFileInfo& entry = *result->sFileStates.front();
    EXPECT_EQ(entry.iResultCode, AppResultCode::E_FAILED);
    EXPECT_EQ(readAll(entry.strStorePath + "/B.TXT"), "hi\n");
    ASSERT_EQ(job.host.problemAlerts.size(), 1);
    const auto& alert = job.host.problemAlerts.front();
    EXPECT_TRUE(alert.failed);
    EXPECT_TRUE(alert.message.startsWith(localizedString("msg.extractFail")));
    const QString lines = alert.lines.join(u'\n');
    EXPECT_TRUE(lines.contains("Unexpected end of archive")) << lines.toStdString();
    // Test reads it as the extraction does: no fallback may call the cut image sound.
    const TestOutcome tested = job.test(dir + "/cut.iso");
    EXPECT_NE(tested.iResultCode, AppResultCode::SUCCESS);
}

// One bit flipped in one encrypted item: the right password is asked for once and taken, the other
// items are kept, and the window names the damaged item as the extraction's failure, never as a wrong
// password; no second password window comes.
TEST_F(ItemProblemsEndToEnd, ADamagedEncryptedItemIsDamageNotAWrongPassword)
{
    const QString dir = opstest::scratchDir("damaged-encrypted");
    ASSERT_EQ(brambole::test::runCommand("python3 '" BRAMBOLE_FIXTURE_SCRIPTS "/damaged_encrypted_archives.py' '" +
                                         dir.toStdString() + "' '" BRAMBOLE_REFERENCE_7Z "'"),
              0);
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    for (const char* name : {"data.7z", "names.7z", "aes.zip"}) {
        SCOPED_TRACE(name);
        job.host.problemAlerts.clear();
        job.prompt.script({{true, "secret"}, {true, "secret"}});
        const QString dest = opstest::scratchDir("damaged-encrypted-dest");
        const auto result = extract(request(dir + "/" + name, dest));
        ASSERT_TRUE(result);
        EXPECT_EQ(job.prompt.asked(), 1);
        const ArchiveFileInfo& entry = *result->sFileStates.front();
        EXPECT_EQ(entry.iResultCode, AppResultCode::E_FAILED);
        for (int i = 1; i <= 8; ++i) {
            if (i != 4) {
                EXPECT_EQ(bytes(entry.strStorePath + QStringLiteral("/f%1.bin").arg(i)),
                          bytes(dir + QStringLiteral("/folder/f%1.bin").arg(i)))
                    << i;
            }
        }
        ASSERT_EQ(job.host.problemAlerts.size(), 1);
        const auto& alert = job.host.problemAlerts.front();
        EXPECT_TRUE(alert.failed);
        EXPECT_TRUE(alert.message.startsWith(localizedString("msg.extractFail")));
        EXPECT_EQ(alert.lines, QStringList{"folder/f4.bin: CRC Failed"});
    }
}

// One damaged encrypted item alone, under the right password. The zip handler checks an AES item's
// password itself and encrypted names prove it, so the failure is the item's damage after one question.
// A 7z item under plain names, and a ZipCrypto item (whose one-byte check a wrong password passes once
// in 256 times), fail as under a wrong password: the same password failing the same way a second time
// ends the asking, and the window says the password is wrong or the archive is damaged. Extract and
// Test alike.
TEST_F(ItemProblemsEndToEnd, ADamagedEncryptedItemAloneNeverAsksWithoutEnd)
{
    const QString dir = opstest::scratchDir("damaged-alone");
    ASSERT_EQ(brambole::test::runCommand("python3 '" BRAMBOLE_FIXTURE_SCRIPTS "/damaged_encrypted_archives.py' '" +
                                         dir.toStdString() + "' '" BRAMBOLE_REFERENCE_7Z "'"),
              0);
    const QString wrongOrDamaged = localizedString("msg.passwordWrongOrDamaged");
    const struct {
        const char* archive;
        int questions;
        AppResultCode code;
        QString line;
    } cases[] = {
        {"one.7z", 2, AppResultCode::E_PASSWORD, "one.bin: CRC Failed in encrypted file. Wrong password?"},
        {"one-names.7z", 1, AppResultCode::E_FAILED, "one.bin: CRC Failed"},
        {"one-aes.zip", 1, AppResultCode::E_FAILED, "one.bin: CRC Failed"},
        {"one-zipcrypto.zip", 2, AppResultCode::E_PASSWORD, "one.bin: CRC Failed in encrypted file. Wrong password?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        job.host.problemAlerts.clear();
        // Always the right password, as often as asked.
        job.prompt.script({{true, "secret"}, {true, "secret"}, {true, "secret"}, {true, "secret"}});
        const auto result = extract(request(dir + "/" + c.archive, opstest::scratchDir("damaged-alone-dest")));
        ASSERT_TRUE(result);
        EXPECT_EQ(job.prompt.asked(), c.questions);
        EXPECT_EQ(result->sFileStates.front()->iResultCode, c.code);
        ASSERT_EQ(job.host.problemAlerts.size(), 1);
        const auto& alert = job.host.problemAlerts.front();
        EXPECT_TRUE(alert.failed);
        EXPECT_TRUE(alert.message.startsWith(localizedString("msg.extractFail")));
        EXPECT_EQ(alert.message.contains(wrongOrDamaged), c.code == AppResultCode::E_PASSWORD)
            << alert.message.toStdString();
        EXPECT_EQ(alert.lines, QStringList{c.line});

        job.prompt.script({{true, "secret"}, {true, "secret"}, {true, "secret"}, {true, "secret"}});
        const TestOutcome tested = job.test(dir + "/" + c.archive);
        EXPECT_EQ(job.prompt.asked(), c.questions);
        EXPECT_EQ(tested.iResultCode, c.code);
        EXPECT_EQ(tested.sProblems.lines(), QStringList{c.line});
    }
    // Another password the second time asks again; a cancel then is the password's, not the sheet's.
    job.prompt.script({{true, "secret"}, {true, "other"}, {false, QString()}});
    const TestOutcome cancelled = job.test(dir + "/one.7z");
    EXPECT_EQ(job.prompt.asked(), 3);
    EXPECT_EQ(cancelled.iResultCode, AppResultCode::E_USER_CANCEL);
    // What the other password decrypted fails as noise does, a data or a CRC error; now and then the
    // noise also fails the block's own check after the item, which is told for the block as the
    // reference command tells it ("#0: Data Error").
    const QStringList lines = cancelled.sProblems.lines();
    ASSERT_GE(lines.size(), 1);
    ASSERT_LE(lines.size(), 2);
    EXPECT_TRUE(lines.front().startsWith("one.bin: ")) << lines.front().toStdString();
    EXPECT_TRUE(lines.front().endsWith("Wrong password?"));
    if (lines.size() == 2) {
        EXPECT_EQ(lines.back(), "#0: Data Error");
    }
}

// Archives as each tool writes them, a stream of several members included, are whole: the window says
// they were extracted, without a warning, and its Test finds them all right.
TEST_F(ItemProblemsEndToEnd, ArchivesMadeRightAreExtractedWithoutWarnings)
{
    const QString dir = opstest::scratchDir("no-warning");
    ASSERT_EQ(brambole::test::runCommand("python3 '" BRAMBOLE_FIXTURE_SCRIPTS "/tail_archives.py' '" +
                                         dir.toStdString() + "' '" BRAMBOLE_REFERENCE_7Z "'"),
              0);
    const QStringList archives = QDir(dir + "/sound").entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(archives.size(), 16);
    for (const QString& name : archives) {
        SCOPED_TRACE(name.toStdString());
        const QString dest = dir + "/dest-" + name;
        QDir().mkpath(dest);
        const auto result = job.extract({request(dir + "/sound/" + name, dest)});
        ASSERT_TRUE(result);
        const ArchiveFileInfo& entry = *result->sFileStates.front();
        EXPECT_EQ(entry.iResultCode, AppResultCode::SUCCESS);
        EXPECT_TRUE(entry.sWarnings.isEmpty()) << entry.sWarnings.join(u'\n').toStdString();
        EXPECT_TRUE(job.host.problemAlerts.isEmpty());
        const TestOutcome tested = job.test(dir + "/sound/" + name);
        EXPECT_EQ(tested.iResultCode, AppResultCode::SUCCESS) << tested.sProblems.lines().join(u'\n').toStdString();
        EXPECT_TRUE(tested.sWarnings.isEmpty()) << tested.sWarnings.join(u'\n').toStdString();
    }
    // Every file was extracted whole from the tar inside.
    for (const char* suffix : {"gz", "xz", "bz2", "lz"}) {
        SCOPED_TRACE(suffix);
        for (const char* file : {"a", "e"}) {
            EXPECT_EQ(readAll(dir + "/dest-members.tar." + suffix + "/members/" + file + ".txt"),
                      QStringLiteral("file %1\n").arg(file));
        }
    }
}

// A dropped folder that can be copied only in part: what could be copied is there, and the items that
// could not are named. A pipe stands for the file that fails (permissions do not stop root).
TEST_F(ItemProblemsEndToEnd, AFolderCopiedInPartNamesWhatFailed)
{
    const QString dir = opstest::scratchDir("copy-part");
    opstest::writeFile(dir + "/src/folder/a.txt", "a\n");
    opstest::writeFile(dir + "/src/folder/sub/b.txt", "b\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/src/folder/sub/pipe").constData(), 0600), 0);
    const QString dest = dir + "/dest";
    QDir().mkpath(dest);

    FileTransferOutcome outcome;
    bool done = false;
    ASSERT_TRUE(executeMoveOrCopyOperate(false, {dir + "/src/folder"}, dest, [&](const FileTransferOutcome& o) {
        outcome = o;
        done = true;
    }));
    ASSERT_TRUE(opstest::waitUntil([&] { return done && !ZipManager::share().isWork(); }, 60000));
    EXPECT_EQ(readAll(dest + "/folder/a.txt"), "a\n");
    EXPECT_EQ(readAll(dest + "/folder/sub/b.txt"), "b\n");
    ASSERT_EQ(outcome.sNewFileInfos.size(), 1);
    EXPECT_EQ(outcome.sNewFileInfos.front()->m_strFilePath, dest + "/folder");
    ASSERT_EQ(outcome.sProblems.items().size(), 1);
    EXPECT_EQ(outcome.sProblems.items().front().strName, "folder/sub/pipe");
    EXPECT_FALSE(outcome.sProblems.items().front().bLeftOut);

    // A move that cannot be done is named too: the source is gone by the time the job runs.
    done = false;
    ASSERT_TRUE(executeMoveOrCopyOperate(true, {dir + "/src/missing.txt"}, dest, [&](const FileTransferOutcome& o) {
        outcome = o;
        done = true;
    }));
    ASSERT_TRUE(opstest::waitUntil([&] { return done && !ZipManager::share().isWork(); }, 60000));
    EXPECT_TRUE(outcome.sNewFileInfos.isEmpty());
    ASSERT_EQ(outcome.sProblems.items().size(), 1);
    EXPECT_EQ(outcome.sProblems.items().front().strName, "missing.txt");
}

// The record keeps a bounded number of items and counts the rest.
TEST(ItemProblemsRecord, KeepsTheFirstFewHundredAndCountsTheRest)
{
    ItemProblems problems;
    for (int i = 0; i < ItemProblems::kItemProblemLimit + 5; ++i)
        problems.append({QStringLiteral("f%1").arg(i), QStringLiteral("Data Error"), false});
    problems.append({QStringLiteral("link"), QStringLiteral("Link points outside the destination: link"), true});
    EXPECT_EQ(problems.items().size(), ItemProblems::kItemProblemLimit);
    EXPECT_EQ(problems.total(), quint64(ItemProblems::kItemProblemLimit + 6));
    const QStringList lines = problems.lines();
    EXPECT_EQ(lines.first(), "f0: Data Error");
    EXPECT_EQ(lines.last(), localizedString("msg.moreItemProblems").arg(6));

    // A reason that names the item stands alone; an unnamed problem is its reason.
    EXPECT_EQ((ItemProblem{"a/b", "Can not open output file a/b: No space left on device", false}.line()),
              "Can not open output file a/b: No space left on device");
    EXPECT_EQ((ItemProblem{"", "Unexpected end of archive", false}.line()), "Unexpected end of archive");
}

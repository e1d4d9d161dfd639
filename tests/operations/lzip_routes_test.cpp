/*
 * Tests the lzip routes: lzipListEntryName derives the single entry an lzip or lzma file lists as,
 * and zipViewLZipArchiveFile reports it through g_pZipListArchiveCallback. zipTestLZipArchiveFile
 * checks the data, and ZipManager::uncompressLZipArchiveFile writes it out. Test files are made
 * with the lzip and xz command-line tools, so those must be installed.
 */
#include "engine/zip_engine.h"
#include "operations/lzip_routes.h"
#include "operations/zip_manager.h"
#include "ops_fixtures.h"
#include "support/test_env.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(LzipRoutes, SyntheticEntryNames)
{
    struct Case {
        const char* path;
        const char* name;
    };
    // The entry is named as the lzip tool names its output, so the listing shows what extraction writes.
    const Case cases[] = {
        {"/d/a.lz", "a"},          {"/d/a.tar.lz", "a.tar"},      {"/d/a.lzip", "a"},
        {"/d/a.lzma", "a"},        {"/d/a.tlz", "a.tar"},         {"/d/a.TLZ", "a.TLZ.unknown"},
        {"/d/a.LZ", "a.LZ.unknown"}, {"/d/a.tar.tlz", "a.tar.tar"}, {"/d.lz/a.LZMA", "a.LZMA.unknown"},
        {"/d/x.gz", "x.gz.unknown"}, {"/d/.tlz", ".tar"},         {"/d/.lz", ".lz.unknown"},
    };
    // Only lowercase lz, lzip and lzma are cut off, and only lowercase tlz turns into tar; any
    // other suffix, upper case included, keeps the whole name plus .unknown. The folder part is
    // ignored, as /d.lz/a.LZMA shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(lzipListEntryName(c.path), c.name);
    }
}

TEST(LzipRoutes, ListingWithoutAHandlerFails)
{
    // exchange removes the handler and returns the old one, which is stored back so later tests
    // still have it.
    const ZipListArchiveCallback saved = g_pZipListArchiveCallback.exchange(nullptr);
    UncompressFileInfo info;
    info.strArchiveFilePath = "/nowhere/a.lz";
    EXPECT_EQ(zipViewLZipArchiveFile(info), AppResultCode::E_FAILED);
    g_pZipListArchiveCallback.store(saved);
}

namespace {

// The last entry recordEntry saw, with a count of calls so a test can check that exactly one entry
// was listed.
struct ListedEntry {
    std::string name, date;
    bool attributeNull = false;
    int32_t type = -1;
    int64_t size = -1;
    int calls = 0;
};
ListedEntry g_listed;

void recordEntry(const char* name, const char* date, const char* attribute, int32_t type, int64_t size, int64_t)
{
    // Each call overwrites the record but carries the count on, so g_listed is reset before each
    // route to count from 0.
    g_listed = {name, date, attribute == nullptr, type, size, g_listed.calls + 1};
}

}  // namespace

TEST(LzipRoutes, ListTestAndExtractLzipAndLzmaFiles)
{
    const QString dir = opstest::scratchDir("lzip");
    opstest::writeFile(dir + "/notes", QByteArray("hello lzip\n").repeated(200));
    opstest::writeFile(dir + "/data", QByteArray("hello lzma\n").repeated(300));
    // -k keeps the inputs, which the cases later compare with the extracted files; the outputs are
    // notes.lz and data.lzma.
    ASSERT_EQ(brambole::test::runCommand("lzip -k '" + (dir + "/notes").toStdString() + "'"), 0);
    ASSERT_EQ(brambole::test::runCommand("xz --format=lzma -k '" + (dir + "/data").toStdString() + "'"), 0);

    // Copies of the lzip data under names the rules do not shorten, so they extract to
    // Upper.LZ.unknown and pack.tar.tar.
    ASSERT_TRUE(QFile::copy(dir + "/notes.lz", dir + "/Upper.LZ"));
    ASSERT_TRUE(QFile::copy(dir + "/notes.lz", dir + "/pack.tar.tlz"));

    const ZipListArchiveCallback saved = g_pZipListArchiveCallback.exchange(&recordEntry);
    struct Case {
        const char* archive;
        const char* entry;     // listed, and written by the extraction
        const char* original;  // what it decodes to
    };
    const Case cases[] = {
        {"notes.lz", "notes", "notes"},
        {"data.lzma", "data", "data"},
        {"Upper.LZ", "Upper.LZ.unknown", "notes"},
        {"pack.tar.tlz", "pack.tar.tar", "notes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        const QString archive = dir + "/" + c.archive;
        UncompressFileInfo info;
        info.strArchiveFilePath = archive;

        g_listed = {};
        EXPECT_EQ(zipViewLZipArchiveFile(info), AppResultCode::SUCCESS);
        EXPECT_EQ(g_listed.calls, 1);
        EXPECT_EQ(g_listed.name, c.entry);
        EXPECT_EQ(g_listed.date, "--");
        EXPECT_TRUE(g_listed.attributeNull);
        EXPECT_EQ(g_listed.type, 1);
        EXPECT_EQ(g_listed.size, QFileInfo(archive).size());  // the compressed file's size

        EXPECT_EQ(zipTestLZipArchiveFile(info), AppResultCode::SUCCESS);

        // Extraction replaces an older output and ignores password and chosen entries.
        const QString out = opstest::scratchDir("lzip-out");
        // A file already under the entry's name must be replaced, leaving that one name in the
        // folder.
        opstest::writeFile(out + "/" + c.entry, "older");
        info.strStorePath = out;
        info.bNeedPassword = true;
        info.strPassword = "ignored";
        info.sSpecifyFiles = {"whatever"};
        EXPECT_EQ(ZipManager::uncompressLZipArchiveFile(info), AppResultCode::SUCCESS);
        EXPECT_EQ(opstest::namesIn(out), QStringList{c.entry});
        QFile original(dir + "/" + c.original);
        QFile extracted(out + "/" + c.entry);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        ASSERT_TRUE(extracted.open(QIODevice::ReadOnly));
        EXPECT_EQ(extracted.readAll(), original.readAll());
        EXPECT_TRUE(QFileInfo::exists(archive));
    }

    // An lzip name on other data lists as one entry (nothing is read) but fails the tool's test.
    UncompressFileInfo fake;
    fake.strArchiveFilePath = opstest::writeFile(dir + "/fake.tlz", "definitely not lzip");
    g_listed = {};
    EXPECT_EQ(zipViewLZipArchiveFile(fake), AppResultCode::SUCCESS);
    EXPECT_EQ(g_listed.name, "fake.tar");
    // Listing reads only the name, so the bad data is first caught by the test.
    EXPECT_EQ(zipTestLZipArchiveFile(fake), AppResultCode::E_FAILED);
    g_pZipListArchiveCallback.store(saved);
}

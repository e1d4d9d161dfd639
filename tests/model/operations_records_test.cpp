/*
 * Checks the request and result records of compress and extract operations: their defaults,
 * copies, volume unit letters and how result lists grow. A new compress request asks for one zip
 * beside its sources at normal level, with no volume and no password. Every new result record
 * reads as a failure until a code is set.
 */
#include "model/operation_requests.h"
#include "model/operation_results.h"

#include <gtest/gtest.h>

TEST(Requests, CompressDefaultsAskForOneZipBesideTheSource)
{
    const CompressFileInfo r;
    EXPECT_TRUE(r.bIsCompress);
    EXPECT_TRUE(r.sSourcePaths.isEmpty());
    EXPECT_TRUE(r.bSingleFile);
    EXPECT_EQ(r.iStoreWay, SaveWay::sameToSource);
    EXPECT_TRUE(r.strStorePath.isEmpty());
    EXPECT_TRUE(r.strStoreName.isEmpty());
    EXPECT_EQ(r.iFormat, CompressFormat::zip);
    EXPECT_EQ(r.iModel, CompressModel::normal);
    EXPECT_FALSE(r.bSupportVolume);
    EXPECT_EQ(r.dwVolumeSize, 0u);
    EXPECT_EQ(r.iVolumeUnit, 0u);
    EXPECT_FALSE(r.bSupportPassword);
    EXPECT_TRUE(r.strPassword.isEmpty());
    EXPECT_FALSE(r.bEncryptFileName);
}

TEST(Requests, UncompressDefaults)
{
    const UncompressFileInfo r;
    EXPECT_TRUE(r.strArchiveFilePath.isEmpty());
    EXPECT_TRUE(r.strStorePath.isEmpty());
    EXPECT_FALSE(r.bNeedPassword);
    EXPECT_TRUE(r.strPassword.isEmpty());
    EXPECT_TRUE(r.bEnableNotify);
    EXPECT_FALSE(r.bFixStoreName);
    EXPECT_TRUE(r.sSpecifyFiles.isEmpty());
}

// The copy's changes, including the append to its list, must leave first untouched, with first's
// list still holding its one entry.
TEST(Requests, CopiesAreIndependent)
{
    UncompressFileInfo first;
    first.sSpecifyFiles = {QStringLiteral("a/b")};
    UncompressFileInfo copy = first;
    copy.bNeedPassword = true;
    copy.strPassword = QStringLiteral("secret");
    copy.sSpecifyFiles.append(QStringLiteral("c"));
    EXPECT_FALSE(first.bNeedPassword);
    EXPECT_TRUE(first.strPassword.isEmpty());
    EXPECT_EQ(first.sSpecifyFiles.size(), 1);
}

// Only 1 and 2 give m and g. Unit 0, unit 3 and even the largest quint64 all fall back to k.
TEST(Requests, VolumeUnitLetters)
{
    const std::pair<quint64, const char*> cases[] = {{0, "k"}, {1, "m"}, {2, "g"}, {3, "k"}, {~quint64(0), "k"}};
    for (const auto& [unit, letter] : cases)
        EXPECT_EQ(getVolumeUnitName(unit), QLatin1String(letter)) << unit;
}

// Starting at E_FAILED means a record that is never filled in cannot pass for success. The last
// check guards that the two codes differ, without which the others would prove nothing.
TEST(Results, NewRecordsReadAsFailures)
{
    EXPECT_EQ(CompressFileState().iResultCode, AppResultCode::E_FAILED);
    EXPECT_EQ(UncompressFileState().iResultCode, AppResultCode::E_FAILED);
    const ArchiveFileInfo info;
    EXPECT_EQ(info.iResultCode, AppResultCode::E_FAILED);
    EXPECT_FALSE(info.bArchiveHasMultilevelDirectory);
    EXPECT_TRUE(info.strArchivePath.isEmpty() && info.strStorePath.isEmpty() && info.strTempTarPath.isEmpty());
    EXPECT_TRUE(CompressResult().sFileStates.empty());
    EXPECT_TRUE(UncompressResult().sFileStates.empty());
    EXPECT_NE(AppResultCode::E_FAILED, AppResultCode::SUCCESS);
}

// Each add appends one entry in call order and keeps an empty source list and empty destination as
// given.
TEST(Results, CompressEntriesKeepCallOrder)
{
    CompressResult result;
    result.add({QStringLiteral("/a")}, QStringLiteral("/a.zip"), AppResultCode::SUCCESS);
    result.add({}, QString(), AppResultCode::E_FAILED);
    result.add({QStringLiteral("/b"), QStringLiteral("/c")}, QStringLiteral("/b.7z"), AppResultCode::E_USER_CANCEL);
    ASSERT_EQ(result.sFileStates.size(), 3u);
    EXPECT_EQ(result.sFileStates[0].strDstPath, QStringLiteral("/a.zip"));
    EXPECT_EQ(result.sFileStates[1].iResultCode, AppResultCode::E_FAILED);
    EXPECT_TRUE(result.sFileStates[1].sSrcPaths.isEmpty());
    EXPECT_EQ(result.sFileStates[2].sSrcPaths.size(), 2);
    EXPECT_EQ(result.sFileStates[2].iResultCode, AppResultCode::E_USER_CANCEL);
}

// One add takes fields and builds a new ArchiveFileInfo. The other stores the shared pointer it is
// given, so the later change made through mine shows in entry 1.
TEST(Results, UncompressEntriesAreSharedObjectsWithoutPasswords)
{
    UncompressResult result;
    result.add(QStringLiteral("/x.zip"), true, QStringLiteral("/out/x"), QStringLiteral("/out/x.tar"),
               AppResultCode::SUCCESS);
    auto mine = std::make_shared<ArchiveFileInfo>();
    result.add(mine);
    result.add(QStringLiteral("/y.7z"), false, QStringLiteral("/out/y"), QString(), AppResultCode::E_PASSWORD);

    ASSERT_EQ(result.sFileStates.size(), 3u);
    const ArchiveFileInfo& first = *result.sFileStates[0];
    EXPECT_EQ(first.strArchivePath, QStringLiteral("/x.zip"));
    EXPECT_TRUE(first.bArchiveHasMultilevelDirectory);
    EXPECT_EQ(first.strStorePath, QStringLiteral("/out/x"));
    EXPECT_EQ(first.strTempTarPath, QStringLiteral("/out/x.tar"));
    EXPECT_EQ(first.iResultCode, AppResultCode::SUCCESS);
    // The field-taking add has no password argument, so the entries it builds keep bNeedPassword
    // false and an empty password.
    EXPECT_FALSE(first.bNeedPassword);
    EXPECT_TRUE(first.strPassword.isEmpty());

    mine->strStorePath = QStringLiteral("/changed");
    EXPECT_EQ(result.sFileStates[1].get(), mine.get());
    EXPECT_EQ(result.sFileStates[1]->strStorePath, QStringLiteral("/changed"));
    EXPECT_EQ(result.sFileStates[2]->iResultCode, AppResultCode::E_PASSWORD);
}

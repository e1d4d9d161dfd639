/*
 * Checks the enumeration helpers of the model: a raw number converts back only when it names a
 * case, and each format, compression level and drag way maps to fixed raw values, names,
 * extensions, engine switches and texts. Each table below is compared row by row with allValues,
 * so adding, removing or reordering a case fails these tests until the table follows.
 */
#include "model/app_result_code.h"
#include "model/compress_format.h"
#include "model/compress_model.h"
#include "model/file_info.h"
#include "model/settings_enums.h"
#include "model/zip_tree.h"

#include <gtest/gtest.h>

// For SortBy, CompressFormat and CompressModel the number tried is one past the last case shown
// elsewhere: path is 6, and both tables end at raw 5.
TEST(Enums, RawValuesOutsideTheCasesGiveNothing)
{
    EXPECT_FALSE(enumFromRaw<ArchiveFileDragWay>(4));
    EXPECT_FALSE(enumFromRaw<NorArchiveFileDragWay>(5));
    EXPECT_FALSE(enumFromRaw<SaveWay>(3));
    EXPECT_FALSE(enumFromRaw<SortBy>(7));
    EXPECT_FALSE(enumFromRaw<CompressFormat>(6));
    EXPECT_FALSE(enumFromRaw<CompressModel>(6));
    EXPECT_FALSE(enumFromRaw<TreeType>(2));
    EXPECT_FALSE(enumFromRaw<MainToolbarShow>(3));
    // Negative numbers never wrap around into an unsigned enumeration.
    EXPECT_FALSE(enumFromRaw<SaveWay>(-1));
    // Both -6LL and the all-ones quint64 must give nothing, so only the exact raw value of a case
    // converts, whatever the width or sign of the argument.
    EXPECT_FALSE(enumFromRaw<CompressFormat>(-6LL));
    EXPECT_FALSE(enumFromRaw<SortBy>(-1));
    EXPECT_FALSE(enumFromRaw<CompressFormat>(~quint64(0)));

    EXPECT_EQ(enumFromRaw<SortBy>(6), SortBy::path);
    EXPECT_EQ(enumFromRaw<NorArchiveFileDragWay>(2), NorArchiveFileDragWay::compress);
    EXPECT_EQ(enumFromRaw<TreeType>(1), TreeType::LocalArchiveFile);
}

// The cases are not contiguous: 0 is Unknow, and 32 and 33 are the archive-entry kinds. The
// numbers 4 and 31 in the gap, 34 past the end, and -1 and 127 all give nothing.
TEST(Enums, FileKindsHaveAGapBetweenLocalAndArchiveKinds)
{
    for (int raw : {4, 31, 34, -1, 127})
        EXPECT_FALSE(enumFromRaw<OperateFileType>(raw)) << raw;
    EXPECT_EQ(enumFromRaw<OperateFileType>(0), OperateFileType::Unknow);
    EXPECT_EQ(enumFromRaw<OperateFileType>(32), OperateFileType::ArchiveSubFile);
    EXPECT_EQ(enumFromRaw<OperateFileType>(33), OperateFileType::ArchiveSubDir);
}

TEST(Enums, CompressFormatTable)
{
    struct Case {
        CompressFormat format;
        quint64 raw;
        const char* name;
        const char* extension;
        const char* engineType;
    };
    // Compressed formats take the short tar form of extension, as in xz giving .txz, not .xz.
    const Case cases[] = {
        {CompressFormat::tar, 0, "tar", ".tar", "-ttar"},     {CompressFormat::zip, 1, "zip", ".zip", "-tzip"},
        {CompressFormat::_7z, 2, "7z", ".7z", "-t7z"},        {CompressFormat::xz, 3, "xz", ".txz", "-txz"},
        {CompressFormat::gzip, 4, "gzip", ".tgz", "-tgzip"}, {CompressFormat::bzip2, 5, "bzip2", ".tbz2", "-tbzip2"},
    };
    // Checking the size first means a format cannot be added without a row here.
    ASSERT_EQ(allValues<CompressFormat>().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(allValues<CompressFormat>()[i], c.format);
        EXPECT_EQ(rawValue(c.format), c.raw);
        EXPECT_EQ(showName(c.format), QLatin1String(c.name));
        EXPECT_EQ(fileExtension(c.format), QLatin1String(c.extension));
        // Adding 1 to c.extension skips the leading dot, so ".tgz" is expected as "tgz".
        EXPECT_EQ(fileExtensionNoDot(c.format), QLatin1String(c.extension + 1));
        EXPECT_EQ(typeName(c.format), QLatin1String(c.engineType));
    }
}

TEST(Enums, CompressModelTable)
{
    struct Case {
        CompressModel model;
        int engineLevel;
        const char* text;
    };
    // The raw value is the row index, 0 to 5, while realValue, the engine level, runs 0, 1, 3, 5,
    // 7 and 9. For example, normal is raw 3 but level 5.
    const Case cases[] = {
        {CompressModel::none, 0, "Store (no compression)"}, {CompressModel::fastest, 1, "Fastest"},
        {CompressModel::fast, 3, "Fast"},                   {CompressModel::normal, 5, "Normal"},
        {CompressModel::maximum, 7, "Maximum"},             {CompressModel::ultra, 9, "Ultra"},
    };
    ASSERT_EQ(allValues<CompressModel>().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(allValues<CompressModel>()[i], cases[i].model);
        EXPECT_EQ(rawValue(cases[i].model), i);
        EXPECT_EQ(realValue(cases[i].model), cases[i].engineLevel);
        EXPECT_EQ(showName(cases[i].model), QLatin1String(cases[i].text));
    }
}

// The two drag-way enumerations are separate types, yet askMe and move read alike in both. SortWay
// keys are -1 and 1, not 0 and 1.
TEST(Enums, DragWayTextsAndSortKeys)
{
    EXPECT_EQ(text(NorArchiveFileDragWay::compress), QStringLiteral("Compress"));
    EXPECT_EQ(text(NorArchiveFileDragWay::package), QStringLiteral("Package"));
    EXPECT_EQ(text(ArchiveFileDragWay::uncompressOnly), QStringLiteral("Extract only"));
    EXPECT_EQ(text(ArchiveFileDragWay::askMe), QStringLiteral("Always ask"));
    EXPECT_EQ(text(NorArchiveFileDragWay::askMe), QStringLiteral("Always ask"));
    EXPECT_EQ(text(ArchiveFileDragWay::move), text(NorArchiveFileDragWay::move));
    EXPECT_EQ(allValues<NorArchiveFileDragWay>().size(), 5u);
    EXPECT_EQ(allValues<ArchiveFileDragWay>().back(), ArchiveFileDragWay::askMe);
    EXPECT_EQ(key(SortWay::ascend), -1);
    EXPECT_EQ(key(SortWay::descend), 1);
}

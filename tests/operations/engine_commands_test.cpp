/*
 * Checks the argument lists built for the 7z and lunzip command-line tools; each list is joined
 * with "|" and compared whole. In every list the program name and the switches come first, then
 * "--", then the archive path and the source paths, so a name starting with "-" or "@" is never
 * read as a switch. The cases cover the format and level switches, password, encrypted names and
 * volume sizes when adding. They also cover the password rule for listing and testing, the tar
 * step, lunzip, and which formats need a tar first.
 */
#include "operations/engine_commands.h"

#include <gtest/gtest.h>

namespace {

// Joined with "|" so an argument that holds a space, such as "-pse cret", still shows as one
// argument.
std::string joined(const QStringList& args)
{
    return args.join(QLatin1Char('|')).toStdString();
}

// A request of one format and level, with every other field left at its default.
CompressFileInfo request(CompressFormat format, CompressModel model = CompressModel::normal)
{
    CompressFileInfo info;
    info.iFormat = format;
    info.iModel = model;
    return info;
}

}  // namespace

// Levels none, fastest, fast, normal, maximum and ultra give -mx=0, 1, 3, 5, 7 and 9. Tar gets no
// -mx at all, and only zip gets -mcl=off -mcu=on after -y.
TEST(EngineCommands, AddCommandForEveryFormatAndLevel)
{
    struct Case {
        CompressFormat format;
        CompressModel model;
        const char* expected;
    };
    const Case cases[] = {
        {CompressFormat::zip, CompressModel::normal, "7z|a|-tzip|-mx=5|-y|-mcl=off|-mcu=on|--|/d/A.zip|/s/a|/s/b"},
        {CompressFormat::tar, CompressModel::ultra, "7z|a|-ttar|-y|--|/d/A.zip|/s/a|/s/b"},
        {CompressFormat::_7z, CompressModel::none, "7z|a|-t7z|-mx=0|-y|--|/d/A.zip|/s/a|/s/b"},
        {CompressFormat::_7z, CompressModel::fastest, "7z|a|-t7z|-mx=1|-y|--|/d/A.zip|/s/a|/s/b"},
        {CompressFormat::_7z, CompressModel::fast, "7z|a|-t7z|-mx=3|-y|--|/d/A.zip|/s/a|/s/b"},
        {CompressFormat::_7z, CompressModel::maximum, "7z|a|-t7z|-mx=7|-y|--|/d/A.zip|/s/a|/s/b"},
        {CompressFormat::_7z, CompressModel::ultra, "7z|a|-t7z|-mx=9|-y|--|/d/A.zip|/s/a|/s/b"},
        {CompressFormat::xz, CompressModel::normal, "7z|a|-txz|-mx=5|-y|--|/d/A.zip|/s/a|/s/b"},
        {CompressFormat::gzip, CompressModel::normal, "7z|a|-tgzip|-mx=5|-y|--|/d/A.zip|/s/a|/s/b"},
        {CompressFormat::bzip2, CompressModel::normal, "7z|a|-tbzip2|-mx=5|-y|--|/d/A.zip|/s/a|/s/b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(joined(buildAddCommand(request(c.format, c.model), "/d/A.zip", {"/s/a", "/s/b"})), c.expected);
    }
}

TEST(EngineCommands, AddCommandOptions)
{
    struct Case {
        const char* name;
        CompressFileInfo info;
        const char* expected;
    };
    // Builds a normal-level request of the format, then lets the case change just the fields it is
    // about.
    auto with = [](CompressFormat format, auto change) {
        CompressFileInfo info = request(format);
        change(info);
        return info;
    };
    // A password goes in only with bSupportPassword, and an empty one as bare -p. -mhe needs both
    // a password and the 7z format. Volume unit 1 gives m, 2 gives g, and any other unit gives k,
    // as 7 does here.
    const Case cases[] = {
        {"7z password and encrypted names",
         with(CompressFormat::_7z, [](CompressFileInfo& i) {
             i.bSupportPassword = true;
             i.strPassword = "se cret";
             i.bEncryptFileName = true;
         }),
         "7z|a|-t7z|-mx=5|-y|-pse cret|-mhe|--|/d/x|/s/a"},
        {"zip never encrypts names",
         with(CompressFormat::zip, [](CompressFileInfo& i) {
             i.bSupportPassword = true;
             i.strPassword = "pw";
             i.bEncryptFileName = true;
         }),
         "7z|a|-tzip|-mx=5|-y|-mcl=off|-mcu=on|-ppw|--|/d/x|/s/a"},
        {"encrypted names need a password",
         with(CompressFormat::_7z, [](CompressFileInfo& i) { i.bEncryptFileName = true; }),
         "7z|a|-t7z|-mx=5|-y|--|/d/x|/s/a"},
        {"empty password is -p alone",
         with(CompressFormat::_7z, [](CompressFileInfo& i) { i.bSupportPassword = true; }),
         "7z|a|-t7z|-mx=5|-y|-p|--|/d/x|/s/a"},
        {"volumes in megabytes",
         with(CompressFormat::xz, [](CompressFileInfo& i) {
             i.bSupportVolume = true;
             i.dwVolumeSize = 100;
             i.iVolumeUnit = 1;
         }),
         "7z|a|-txz|-mx=5|-y|-v100m|--|/d/x|/s/a"},
        {"volumes in gigabytes",
         with(CompressFormat::zip, [](CompressFileInfo& i) {
             i.bSupportVolume = true;
             i.dwVolumeSize = 2;
             i.iVolumeUnit = 2;
         }),
         "7z|a|-tzip|-mx=5|-y|-mcl=off|-mcu=on|-v2g|--|/d/x|/s/a"},
        {"other units count as kilobytes",
         with(CompressFormat::tar, [](CompressFileInfo& i) {
             i.bSupportVolume = true;
             i.dwVolumeSize = 700;
             i.iVolumeUnit = 7;
         }),
         "7z|a|-ttar|-y|-v700k|--|/d/x|/s/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(joined(buildAddCommand(c.info, "/d/x", {"/s/a"})), c.expected);
    }
}

// The archive path "/d/-mhe.7z" and the sources "-r", "@list" and "*.txt" must all follow "--", in
// their given order.
TEST(EngineCommands, NamesThatLookLikeSwitchesStayBehindTheEndOfSwitches)
{
    const QStringList add = buildAddCommand(request(CompressFormat::_7z), "/d/-mhe.7z", {"-r", "@list", "*.txt"});
    ASSERT_GE(add.indexOf("--"), 0);
    EXPECT_EQ(add.mid(add.indexOf("--") + 1), (QStringList{"/d/-mhe.7z", "-r", "@list", "*.txt"}));

    UncompressFileInfo info;
    // An archive whose name starts with "-" is listed as a file, after "--".
    info.strArchiveFilePath = "-pwned.7z";
    EXPECT_EQ(joined(buildListCommand(info)), "7z|l|--|-pwned.7z");
}

// The tar step carries only the tar type: no level, no -y and no recursion switch, unlike the add
// command.
TEST(EngineCommands, TarStepHasNoRecursionSwitch)
{
    EXPECT_EQ(joined(buildTarStepCommand("/scratch/A.tar", {"/s/a", "/s/b dir"})),
              "7z|a|-ttar|--|/scratch/A.tar|/s/a|/s/b dir");
}

// strPassword is ignored until bNeedPassword is set; after that it is attached to -p, and an empty
// password leaves -p alone.
TEST(EngineCommands, ListAndTestCarryThePasswordOnlyWhenNeeded)
{
    UncompressFileInfo info;
    info.strArchiveFilePath = "/a/x.7z";
    info.strPassword = "ignored";
    EXPECT_EQ(joined(buildListCommand(info)), "7z|l|--|/a/x.7z");
    EXPECT_EQ(joined(buildTestCommand(info)), "7z|t|--|/a/x.7z");
    info.bNeedPassword = true;
    info.strPassword = "two words";
    EXPECT_EQ(joined(buildListCommand(info)), "7z|l|-ptwo words|--|/a/x.7z");
    EXPECT_EQ(joined(buildTestCommand(info)), "7z|t|-ptwo words|--|/a/x.7z");
    info.strPassword.clear();
    EXPECT_EQ(joined(buildListCommand(info)), "7z|l|-p|--|/a/x.7z");
}

TEST(EngineCommands, LunzipCommands)
{
    // The output folder follows -o and the archive follows "--", so "-x.tlz" stays a file name.
    EXPECT_EQ(joined(buildLunzipExtractCommand("/a/-x.tlz", "/out")), "lunzip|-k|-f|-d|-o|/out|--|/a/-x.tlz");
    EXPECT_EQ(joined(buildLunzipTestCommand("/a/x.lz")), "lunzip|-t|--|/a/x.lz");
}

// isNeedPackageToTar must be true for xz, gzip and bzip2 and false for every other value in
// allValues.
TEST(EngineCommands, OnlyTheSingleStreamFormatsNeedATar)
{
    for (CompressFormat f : EnumeratableEnumType<CompressFormat>::allValues) {
        SCOPED_TRACE(int(f));
        const bool single = f == CompressFormat::xz || f == CompressFormat::gzip || f == CompressFormat::bzip2;
        EXPECT_EQ(isNeedPackageToTar(f), single);
    }
}

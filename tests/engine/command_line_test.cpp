#include "engine/command_line.h"
#include "engine/engine_error.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace brambole::engine;

TEST(CommandLine, ApplicationVectorsParse)
{
    const CommandOptions add = parseCommandLine(
        {"a", "-t7z", "-mx=5", "-y", "-v10m", "-psecret", "-mhe", "--", "/tmp/out.7z", "-src", "*.txt"});
    EXPECT_EQ(add.command, "a");
    EXPECT_EQ(add.group, CommandGroup::Update);
    EXPECT_EQ(add.types, (std::vector<std::string>{"7z"}));
    ASSERT_EQ(add.properties.size(), 2u);
    EXPECT_EQ(add.properties[0].name, "x");
    EXPECT_EQ(add.properties[0].value, "5");
    EXPECT_EQ(add.properties[1].name, "he");
    EXPECT_FALSE(add.properties[1].hasValue);
    EXPECT_EQ(add.volumeSizes, (std::vector<uint64_t>{10ull << 20}));
    EXPECT_TRUE(add.yes);
    EXPECT_TRUE(add.passwordDefined);
    EXPECT_EQ(add.password, "secret");
    EXPECT_EQ(add.archiveName, "/tmp/out.7z");
    EXPECT_TRUE(add.archiveNameLiteral);
    // After "--" a leading "-" and a "*" are ordinary characters of names.
    ASSERT_EQ(add.names.size(), 2u);
    EXPECT_EQ(add.names[0].name, "-src");
    EXPECT_TRUE(add.names[0].literal);
    EXPECT_TRUE(add.names[1].literal);

    const CommandOptions extract = parseCommandLine({"x", "-p", "-o/tmp/dest", "-r", "-y", "--", "a.zip", "dir/f"});
    EXPECT_EQ(extract.group, CommandGroup::Extract);
    EXPECT_TRUE(extract.passwordDefined);
    EXPECT_EQ(extract.password, "");
    EXPECT_EQ(extract.outputDir, "/tmp/dest");
    EXPECT_EQ(extract.recursion, Recursion::Recursive);

    const CommandOptions streams = parseCommandLine({"L", "-bso0", "-bse1", "-bsp2", "-spd", "a*.zip", "n?me"});
    EXPECT_EQ(streams.command, "l");
    EXPECT_EQ(streams.outputStream, StreamTarget::None);
    EXPECT_EQ(streams.errorStream, StreamTarget::StdOut);
    EXPECT_EQ(streams.percentStream, StreamTarget::StdErr);
    EXPECT_TRUE(streams.archiveNameLiteral);  // -spd: no wildcards even before "--"
    EXPECT_TRUE(streams.names[0].literal);
}

// Standard streams: read from standard input, every name selects items; writing data to standard
// output, the command's own text goes nowhere unless sent elsewhere.
TEST(CommandLine, StandardStreamSwitches)
{
    const CommandOptions in = parseCommandLine({"x", "-si", "-ttar", "a.tar", "b"});
    EXPECT_TRUE(in.stdInMode);
    EXPECT_FALSE(in.haveArchiveName);
    ASSERT_EQ(in.names.size(), 2u);
    EXPECT_EQ(in.names[0].name, "a.tar");

    const CommandOptions add = parseCommandLine({"a", "-siname.txt", "a.7z"});
    EXPECT_EQ(add.stdInName, "name.txt");
    EXPECT_EQ(add.archiveName, "a.7z");

    const struct {
        std::vector<std::string> args;
        StreamTarget output;
    } outputs[] = {
        {{"x", "-so", "a.7z"}, StreamTarget::None},
        {{"a", "-so", "-txz", "a.xz", "f"}, StreamTarget::None},
        {{"x", "-so", "-bso2", "a.7z"}, StreamTarget::StdErr},
        {{"x", "a.7z"}, StreamTarget::StdOut},
    };
    for (const auto& c : outputs) {
        SCOPED_TRACE(c.args[1]);
        EXPECT_EQ(parseCommandLine(c.args).outputStream, c.output);
    }
}

TEST(CommandLine, MalformedLinesAreCommandLineErrors)
{
    const std::vector<std::vector<std::string>> bad = {
        {},                          // no command
        {"q", "a.7z"},               // unknown command
        {"--", "l", "a.7z"},         // the command must stand before "--"
        {"l"},                       // no archive name
        {"l", "-zz", "a.7z"},        // unknown switch
        {"a", "-t", "a.7z"},         // a type needs a name
        {"a", "-v0", "a.7z"},        // volumes of no size
        {"a", "-v10q", "a.7z"},      // unknown unit
        {"a", "-v99999999999999999999", "a.7z"},  // overflowing size
        {"a", "-v20000000t", "a.7z"},             // overflowing with its unit
        {"x", "-aoz", "a.7z"},       // unknown overwrite mode
        {"l", "-bso7", "a.7z"},      // no such stream
        {"l", "-y1", "a.7z"},        // nothing may follow -y
        {"x", "-i@no-such-list.txt", "a.7z"},  // a list file that is not there
        {"l", "-r+", "a.7z"},
        {"x", "-so", "-bso1", "a.7z"},  // messages into the data
        {"x", "-so", "-bse1", "a.7z"},
        {"x", "-so", "-bsp", "a.7z"},
        {"a", "-si"},                   // the archive to make must be named
        {"a", "-bso0", "-bso0", "a.7z"},  // a switch that takes one value, given twice
        {"a", "-stl-", "a.7z"},          // nothing may follow
        {"a", "-snl1", "a.7z"},          // only "-" may follow
        {"a", "-sax", "a.7z"},           // not one of "sea"
        {"a", "-sa", "a.7z"},            // a letter must follow
        {"a", "-uq4", "a.7z"},           // no such action
        {"a", "-ur1", "a.7z"},           // a new file cannot be copied from the archive
        {"a", "-u-!b.7z", "a.7z"},
        {"a", "-up0!", "a.7z"},          // a new archive needs a name
        {"a", "-spf3", "a.7z"},
        {"a", "-scsfoo", "a.7z"},
        {"a", "-sccUTF-16LE", "a.7z"},   // the console takes one-byte charsets only
        {"a", "-slpx", "a.7z"},
        {"a", "-stmxyz", "a.7z"},
        {"a", "-spmx", "a.7z"},
        {"a", "-", "a.7z"},              // "-" alone is an unknown switch
        {"a", "-ai!x", "a.7z"},          // archives to include mean nothing to an update
        {"rn", "-u!b.7z", "a.7z", "x", "y"},  // rename writes one archive
        {"x", "-snld1x", "a.7z"},
        {"x", "-snz9", "a.7z"},
        {"x", "-i#x", "a.7z"},           // no such marker
    };
    for (const auto& args : bad) {
        std::string line;
        for (const auto& a : args)
            line += a + " ";
        SCOPED_TRACE(line);
        EXPECT_THROW(parseCommandLine(args), CommandLineError);
    }
}

// The switches of the update group with their postfixes, read as the front end reads them.
TEST(CommandLine, UpdateSwitches)
{
    using A = UpdateAction;
    const CommandOptions add = parseCommandLine({"a", "-up0q3!sync.7z", "-uw0", "-snl", "-snh-", "-spf2", "-saa",
                                                 "-bb3", "-bt", "-stl", "-sdel", "-ssw", "-sse", "-ssp",
                                                 "-scsUTF-16BE", "-sccDOS", "-slp", "-ad", "-iw-m2r!a*", "a.7z"});
    ASSERT_EQ(add.updateTargets.size(), 2u);
    EXPECT_TRUE(add.updateArchiveItself);
    EXPECT_EQ(add.updateTargets[0].archivePath, "");
    EXPECT_EQ(add.updateTargets[0].actions[kStateUnknownNewer], A::Ignore);
    EXPECT_EQ(add.updateTargets[0].actions[kStateArchiveNewer], A::Compress);  // "a" replaces newer items
    EXPECT_EQ(add.updateTargets[1].archivePath, "sync.7z");
    EXPECT_EQ(add.updateTargets[1].actions[kStateNotMatched], A::Ignore);
    EXPECT_EQ(add.updateTargets[1].actions[kStateOnlyInArchive], A::Anti);
    EXPECT_TRUE(add.symLinks.isOn(false));
    EXPECT_TRUE(add.hardLinks.given);
    EXPECT_FALSE(add.hardLinks.isOn(true));
    EXPECT_EQ(add.pathMode, PathMode::Full);
    EXPECT_EQ(add.archiveNameMode, ArchiveNameMode::Add);
    EXPECT_EQ(add.logLevel, 3);
    EXPECT_TRUE(add.showTime && add.setArchiveTimeFromNewest && add.deleteAfterCompressing);
    EXPECT_TRUE(add.shareForWrite && add.stopAfterOpenError && add.preserveATime && add.showDialog);
    EXPECT_EQ(add.listFileCodePage, kCodePageUtf16Be);
    ASSERT_EQ(add.includes.size(), 1u);
    EXPECT_TRUE(add.includes[0].literal);
    EXPECT_EQ(add.includes[0].mark, NameMark::StrictFileIfWildcard);
    EXPECT_EQ(add.includes[0].recursion, Recursion::Recursive);

    const CommandOptions update = parseCommandLine({"u", "-u-", "-u!only.7z", "a.7z"});
    EXPECT_FALSE(update.updateArchiveItself);
    ASSERT_EQ(update.updateTargets.size(), 1u);
    EXPECT_EQ(update.updateTargets[0].archivePath, "only.7z");
    EXPECT_EQ(update.updateTargets[0].actions, defaultUpdateActions("u"));

    // "@list" before "--" stands for the list file's names, read as -scs says; after "--" it is a name.
    const std::string dir = brambole::test::makeScratchDir("lists");
    {
        std::ofstream utf16(dir + "/names.txt", std::ios::binary);
        utf16.write("\xFF\xFE" "a\0*\0\r\0\n\0\xE9\0\n\0", 14);
    }
    const CommandOptions listed = parseCommandLine({"a", "-scsUTF-16LE", "x.7z", "@" + dir + "/names.txt", "--", "@y"});
    ASSERT_EQ(listed.names.size(), 3u);
    EXPECT_EQ(listed.names[0].name, "a*");
    EXPECT_FALSE(listed.names[0].literal);
    EXPECT_EQ(listed.names[1].name, "\xC3\xA9");
    EXPECT_EQ(listed.names[2].name, "@y");
    EXPECT_TRUE(listed.names[2].literal);

    // -an: an update has no archive of its own name; the first name is a source.
    const CommandOptions noName = parseCommandLine({"a", "b.7z", "src", "-an"});
    EXPECT_FALSE(noName.haveArchiveName);
    EXPECT_EQ(noName.names.size(), 2u);
}

// "-t" names the levels innermost first; they are kept outermost first, the order they are opened in.
TEST(CommandLine, TypeChainsAreKeptOutermostFirst)
{
    const struct {
        const char* type;
        std::vector<std::string> levels;
    } cases[] = {
        {"-t7z", {"7z"}},
        {"-t7z.split", {"split", "7z"}},
        {"-ttar.gzip.", {"gzip", "tar"}},  // a dot at the end adds no level
        {"-t*.*", {"*", "*"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(parseCommandLine({"x", c.type, "a"}).types, c.levels);
    }
    for (const char* bad : {"-t.", "-t.zip", "-tgzip..", "-t7z..zip"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parseCommandLine({"x", bad, "a"}), CommandLineError);
    }
}

// Names whose list files hold none select nothing, where no name at all selects everything; with no
// -x either, x, t and l have nothing to work by and refuse.
TEST(CommandLine, EmptyListsSelectNothing)
{
    const std::string empty = brambole::test::makeScratchDir("empty-list") + "/empty.txt";
    std::ofstream(empty).close();
    EXPECT_FALSE(parseCommandLine({"d", "a.7z"}).selectsNothing);
    EXPECT_FALSE(parseCommandLine({"t", "a.7z", "-x@" + empty}).selectsNothing);
    EXPECT_FALSE(parseCommandLine({"t", "a.7z", "-i@" + empty, "b"}).selectsNothing);
    EXPECT_FALSE(parseCommandLine({"t", "a.7z", "--", "@" + empty}).selectsNothing);  // a name after "--"
    EXPECT_TRUE(parseCommandLine({"d", "a.7z", "@" + empty}).selectsNothing);
    EXPECT_TRUE(parseCommandLine({"a", "a.7z", "-i@" + empty}).selectsNothing);
    EXPECT_TRUE(parseCommandLine({"t", "a.7z", "@" + empty, "-x!b"}).selectsNothing);
    for (const char* command : {"x", "e", "t", "l"}) {
        SCOPED_TRACE(command);
        EXPECT_THROW(parseCommandLine({command, "a.7z", "@" + empty}), CommandLineError);
        EXPECT_THROW(parseCommandLine({command, "a.7z", "-i@" + empty, "-x@" + empty}), CommandLineError);
    }
}

TEST(CommandLine, PasswordsAreMaskedOnlyBeforeDashes)
{
    std::string a0 = "7z", a1 = "x", a2 = "-pse\xC3\xA9", a3 = "-P1", a4 = "-p", a5 = "--", a6 = "-pname";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), a6.data()};
    maskPasswordArguments(7, argv);
    EXPECT_STREQ(argv[2], "-p***");  // one "*" per character
    EXPECT_EQ(argv[2][6], '\0');      // and the last byte of the two-byte character cleared
    EXPECT_STREQ(argv[3], "-P*");
    EXPECT_STREQ(argv[4], "-p");
    EXPECT_STREQ(argv[6], "-pname");
}

}  // namespace

#include "engine/command_line.h"
#include "engine/engine_error.h"

#include <gtest/gtest.h>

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
    };
    for (const auto& args : bad) {
        std::string line;
        for (const auto& a : args)
            line += a + " ";
        SCOPED_TRACE(line);
        EXPECT_THROW(parseCommandLine(args), CommandLineError);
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

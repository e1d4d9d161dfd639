// Passwords the engine asks its hooks for and the command-line tool reads from its input: each is taken
// whole, or refused with its reason and no archive, never cut; checked against the reference 7z
// command on the same plug-in.

#include "engine/zip_engine.h"

#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using brambole::test::kBrambole7z;
using brambole::test::kFixtures;
using brambole::test::kReference;
using brambole::test::reference;
using brambole::test::runCommand;
using brambole::test::runEngine;
using brambole::test::shellQuote;

namespace {

// Lines a user may type as a password, and whether the command-line tool takes each: the whole line,
// whatever its length, every byte as read (a carriage return before the line end too), as the reference
// does. The cases of many-byte characters put a character across the 2,047th byte.
struct TypedPassword {
    const char* what;
    std::string line;
    int status;  // of our tool: 0 taken, 12 refused, 255 broken off
};

std::vector<TypedPassword> typedPasswords()
{
    std::string twoByte, threeByte;
    for (int i = 0; i < 1100; ++i)
        twoByte += "\xC3\xA9";  // é
    for (int i = 0; i < 700; ++i)
        threeByte += "\xE6\xBC\xA2";  // 漢
    return {
        {"short", "typed\n", 0},
        {"2,500 characters", std::string(2500, 'a') + "\n", 0},
        {"two-byte characters", twoByte + "\n", 0},
        {"three-byte characters", threeByte + "\n", 0},
        {"carriage return", "typed\r\n", 0},
        {"no line end", "typed", 0},
        // The handlers' text would end at the zero: the line cannot be taken whole.
        {"zero byte", std::string("ab\0cd\n", 6), 12},
        {"nothing", "", 255},
    };
}

}  // namespace

TEST(PasswordInput, HookIsAskedOncePerCommand)
{
    const fs::path dir = brambole::test::makeScratchDir("hook-once");
    std::ofstream(dir / "a.txt") << "a";
    std::ofstream(dir / "b.txt") << "b";
    static std::atomic<int> calls;
    calls = 0;
    g_pZipGetPasswordCallback = [](char* buffer, int32_t size) {
        ++calls;
        std::snprintf(buffer, static_cast<size_t>(size), "%s", "hooked");
    };
    const std::string archive = (dir / "hook.zip").string();
    EXPECT_EQ(runEngine({"a", "-tzip", "-y", "-p", "--", archive, (dir / "a.txt").string(), (dir / "b.txt").string()}),
              0);
    g_pZipGetPasswordCallback = nullptr;
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(reference("t -phooked " + shellQuote(archive)), 0);
    EXPECT_NE(reference("t -pother " + shellQuote(archive)), 0);
}

// The password hook answers in a buffer of 2,048 bytes: an answer of 2,047 bytes is taken whole (the
// reference opens the archive with it); one that fills the buffer with no end does not fit and is
// refused: the command fails, says why and writes no archive, rather than encrypt with part of it.
TEST(PasswordInput, HookAnswerIsTakenWholeOrRefused)
{
    const fs::path dir = brambole::test::makeScratchDir("hook-password");
    std::ofstream(dir / "a.txt") << "a";
    static std::string answer;
    g_pZipGetPasswordCallback = [](char* buffer, int32_t size) {
        std::memcpy(buffer, answer.data(), std::min(answer.size(), static_cast<size_t>(size)));
    };
    struct Restore {
        ~Restore() { g_pZipGetPasswordCallback = nullptr; }
    } restore;
    std::string twoByte;
    for (int i = 0; i < 1023; ++i)
        twoByte += "\xC3\xA9";  // é
    for (const std::string& typed : {twoByte + "a", twoByte + "ab"}) {
        SCOPED_TRACE(typed.size());
        answer = typed;
        const std::string archive = (dir / "hook.7z").string();
        fs::remove(archive);
        const int result = runEngine({"a", "-mhe", "-y", "-p", "--", archive, (dir / "a.txt").string()});
        if (typed.size() < kZipPasswordBufferSize) {
            EXPECT_EQ(result, ZIP_RESULT_SUCCESS);
            EXPECT_EQ(reference("t " + shellQuote("-p" + typed) + " " + shellQuote(archive)), 0);
        } else {
            EXPECT_EQ(result, ZIP_RESULT_FAILED);
            EXPECT_EQ(ZipCommandErrorText(), "The password is longer than 2047 bytes");
            EXPECT_FALSE(fs::exists(archive));
        }
    }
}

// The tool reads the password that "-p" alone asks for from its input: each program opens what the
// other made with the password typed. A line it cannot take whole, or nothing to read, leaves no
// archive, as with the reference.
TEST(PasswordInput, ToolReadsTheNewArchivePasswordWholeFromItsInput)
{
    const fs::path dir = brambole::test::makeScratchDir("typed-password");
    std::ofstream(dir / "a.txt") << "a";
    const std::string source = shellQuote((dir / "a.txt").string());
    const std::string input = " <" + shellQuote((dir / "typed.txt").string()) + " >/dev/null 2>&1";
    for (const TypedPassword& row : typedPasswords()) {
        SCOPED_TRACE(row.what);
        std::ofstream(dir / "typed.txt", std::ios::binary | std::ios::trunc) << row.line;
        const std::string typed = row.line.substr(0, row.line.find('\n'));
        const std::string ours = (dir / "ours.7z").string(), theirs = (dir / "theirs.7z").string();
        fs::remove(ours);
        fs::remove(theirs);
        EXPECT_EQ(runCommand(shellQuote(kBrambole7z) + " a -mhe -p " + shellQuote(ours) + " " + source + input),
                  row.status);
        const int theirStatus = runCommand(kReference + " a -mhe -p " + shellQuote(theirs) + " " + source + input);
        if (row.status != 0) {
            EXPECT_FALSE(fs::exists(ours));
            EXPECT_NE(theirStatus, 0);
            EXPECT_FALSE(fs::exists(theirs));
            continue;
        }
        ASSERT_EQ(theirStatus, 0);
        EXPECT_EQ(reference("t " + shellQuote("-p" + typed) + " " + shellQuote(ours)), 0);
        EXPECT_EQ(runCommand(shellQuote(kBrambole7z) + " t " + shellQuote("-p" + typed) + " " + shellQuote(theirs) +
                             " >/dev/null 2>&1"),
                  0);
    }
}

// x, t and l of an archive whose names are encrypted, without -p, on a terminal: the tool asks for the
// password and takes the line typed whole, as the reference does.
TEST(PasswordInput, ToolTakesTheWholePasswordTypedOnItsTerminal)
{
    const fs::path dir = brambole::test::makeScratchDir("terminal-password");
    std::ofstream(dir / "a.txt") << "a";
    const std::string typedFile = shellQuote((dir / "typed.txt").string());
    const std::string output = shellQuote((dir / "terminal.txt").string());
    // Each line with one of the commands in turn: every run derives the key from the whole password.
    const std::vector<std::string> commands = {"t", "l", "x"};
    size_t turn = 0;
    for (const TypedPassword& row : typedPasswords()) {
        // A terminal turns a carriage return into a line end.
        if (row.status != 0 || row.line.find('\n') == std::string::npos || row.line.find('\r') != std::string::npos)
            continue;
        const std::string command = commands[turn++ % commands.size()];
        SCOPED_TRACE(std::string(row.what) + ", " + command);
        std::ofstream(dir / "typed.txt", std::ios::binary | std::ios::trunc) << row.line;
        const std::string typed = row.line.substr(0, row.line.find('\n'));
        const std::string archive = (dir / "names.7z").string();
        fs::remove(archive);
        ASSERT_EQ(reference("a -mhe " + shellQuote("-p" + typed) + " " + shellQuote(archive) + " " +
                            shellQuote((dir / "a.txt").string())),
                  0);
        for (const std::string& program : {kBrambole7z, kReference}) {
            const fs::path out = dir / "out";
            fs::remove_all(out);
            const std::string words = command == "x" ? "x -y -o" + shellQuote(out.string()) : command;
            EXPECT_EQ(runCommand(kFixtures + "/type_on_terminal.py " + typedFile + " " + output + " " + program + " " +
                                 words + " " + shellQuote(archive)),
                      0)
                << program;
            if (command == "x") {
                EXPECT_EQ(brambole::test::readWholeFile(out / "a.txt"), "a") << program;
            }
        }
    }
}

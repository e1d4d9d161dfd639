// The overwrite question of an extraction without "-y" or "-ao": what it reads, what each answer does
// to files and links, and the command line fed its answers on standard input beside the reference
// command. Whatever is answered, the user's file is never lost.

#include "engine/engine_error.h"
#include "engine/extract_callback.h"
#include "engine/open_callback.h"
#include "engine/extract_writer.h"
#include "engine/overwrite_question.h"
#include "engine/size_text.h"
#include "engine/zip_engine.h"

#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using brambole::engine::AnswerSource;
using brambole::engine::ConsoleStream;
using brambole::engine::ExistingFiles;
using brambole::engine::ExtractItem;
using brambole::engine::ExtractWriter;
using brambole::engine::OverwriteAnswer;
using brambole::engine::OverwriteEntry;
using brambole::engine::OverwriteQuestion;
using brambole::test::folderNames;
using brambole::test::kBrambole7z;
using brambole::test::kFixtures;
using brambole::test::kReference;
using brambole::test::readWholeFile;
using brambole::test::runCapturing;
using brambole::test::runCommand;
using brambole::test::ScriptedAnswers;
using brambole::test::shellQuote;
using brambole::test::snapshot;

namespace {

// What scanUserYesNoAllQuit made of the lines: the answer's letter, or the text it failed with; and
// what it wrote.
struct Scan {
    std::string outcome;
    std::string written;
};

Scan scan(std::vector<std::string> lines, AnswerSource::Read atEnd = AnswerSource::Read::End)
{
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* memory = ::open_memstream(&buffer, &size);
    ConsoleStream out(memory);
    ScriptedAnswers in(std::move(lines), atEnd);
    Scan result;
    try {
        const char letters[] = "ynasuq";
        result.outcome = std::string(1, letters[static_cast<int>(brambole::engine::scanUserYesNoAllQuit(&out, in))]);
    } catch (const brambole::engine::ErrorText& error) {
        result.outcome = error.text;
    }
    std::fclose(memory);
    result.written.assign(buffer, size);
    std::free(buffer);
    return result;
}

class ScriptedQuestion final : public OverwriteQuestion {
public:
    explicit ScriptedQuestion(std::vector<OverwriteAnswer> answers) : m_answers(std::move(answers)) {}
    OverwriteAnswer ask(const OverwriteEntry& existing, const OverwriteEntry& incoming) override
    {
        asked.push_back(existing.path + " <- " + incoming.path);
        return m_next < m_answers.size() ? m_answers[m_next++] : OverwriteAnswer::Quit;
    }
    std::vector<std::string> asked;

private:
    std::vector<OverwriteAnswer> m_answers;
    size_t m_next = 0;
};

// The first question block of an output, from "Would you" to the end of the first prompt.
std::string firstQuestion(const std::string& out)
{
    const size_t begin = out.find("Would you like to replace");
    const size_t end = out.find("(Q)uit? ", begin);
    return begin == std::string::npos || end == std::string::npos ? std::string() : out.substr(begin, end - begin);
}

}  // namespace

TEST(OverwriteQuestion, OneTrimmedLineAnswersByItsFirstLetter)
{
    using Read = AnswerSource::Read;
    const std::string prompt = "(Y)es / (N)o / (A)lways / (S)kip all / A(u)to rename all / (Q)uit? ";
    const struct {
        std::vector<std::string> lines;
        Read atEnd;
        const char* outcome;
        int prompts;
    } cases[] = {
        {{"y"}, Read::End, "y", 1},
        {{"  No thanks \r"}, Read::End, "n", 1},
        {{"A"}, Read::End, "a", 1},
        {{"s"}, Read::End, "s", 1},
        {{"\tU"}, Read::End, "u", 1},
        {{"Q"}, Read::End, "q", 1},
        {{"", "   ", "what", "y"}, Read::End, "y", 4},
        {{}, Read::End, "Unexpected end of input stream", 1},
        {{"maybe"}, Read::End, "Unexpected end of input stream", 2},
        {{std::string("y\0", 2)}, Read::End, "Illegal character in input stream", 1},
        {{}, Read::Failed, "Error reading input stream", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome + std::string(" after ") + std::to_string(c.lines.size()) + " lines");
        const Scan got = scan(c.lines, c.atEnd);
        EXPECT_EQ(got.outcome, c.outcome);
        std::string written = "? ";
        for (int i = 0; i < c.prompts; ++i)
            written += prompt;
        EXPECT_EQ(got.written, written);
    }
}

TEST(OverwriteQuestion, SizesAsTheReferenceShowsThem)
{
    const struct {
        uint64_t size;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {5, "5 bytes (1 KiB)"},
        {1024, "1024 bytes (1 KiB)"},
        {1025, "1025 bytes (2 KiB)"},
        {10485759, "10485759 bytes (10240 KiB)"},
        {10485760, "10485760 bytes (10 MiB)"},
        {10737418239ULL, "10737418239 bytes (10240 MiB)"},
        {10737418240ULL, "10737418240 bytes (10 GiB)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(brambole::engine::sizeText(c.size), c.text);
}

// Files and links whose names are taken, each answer in turn: the answer for all is asked once and
// holds for the rest; Quit stops before anything of the item is written; the user's entries stay
// unless the answer says to replace them. A link is asked about when it is met (what begin() says of
// each link), though it is made at the end.
TEST(OverwriteQuestion, EachAnswerSettlesFilesAndLinks)
{
    using A = OverwriteAnswer;
    using Begin = ExtractWriter::Begin;
    const struct {
        const char* name;
        std::vector<OverwriteAnswer> answers;
        size_t asked;
        bool stopped;
        std::string listing;
        Begin links;
    } cases[] = {
        {"yes each", {A::Yes, A::Yes, A::Yes}, 3, false, "f = new\nh = new\ns -> f\n", Begin::Ok},
        {"no each", {A::No, A::No, A::No}, 3, false, "f = old f\nh = old h\ns = old s\n", Begin::Skipped},
        {"always", {A::YesToAll}, 1, false, "f = new\nh = new\ns -> f\n", Begin::Ok},
        {"skip all", {A::SkipAll}, 1, false, "f = old f\nh = old h\ns = old s\n", Begin::Ok},
        {"auto rename all", {A::AutoRenameAll}, 1, false,
         "f = old f\nf_1 = new\nh = old h\nh_1 = new\ns = old s\ns_1 -> f\n", Begin::Ok},
        {"quit at once", {A::Quit}, 1, true, "f = old f\nh = old h\ns = old s\n", Begin::Stopped},
        {"quit at the links", {A::Yes, A::Quit}, 2, true, "f = new\nh = old h\ns = old s\n", Begin::Stopped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dest = brambole::test::makeScratchDir("ask-writer");
        for (const char* name : {"f", "s", "h"})
            std::ofstream(dest / name) << "old " << name;
        ScriptedQuestion question(c.answers);
        ExtractWriter w(dest.string(), ExistingFiles::Ask);
        w.setOverwriteQuestion(&question);
        std::string error;
        ASSERT_TRUE(w.open(error));
        ExtractItem file;
        file.path = "f";
        const ExtractWriter::Begin begun = w.begin(file);
        if (begun == ExtractWriter::Begin::Ok) {
            ASSERT_TRUE(w.write("new", 3));
            EXPECT_TRUE(w.end());
        }
        if (!w.stopped()) {
            ExtractItem symlink;
            symlink.path = "s";
            symlink.isSymlink = true;
            symlink.symlinkTarget = "f";
            EXPECT_EQ(w.begin(symlink), c.links);
            ExtractItem hard;
            hard.path = "h";
            hard.hardLinkTarget = "f";
            EXPECT_EQ(w.begin(hard), c.links);
            w.finish();
        } else {
            EXPECT_EQ(begun, ExtractWriter::Begin::Stopped);
        }
        EXPECT_EQ(question.asked.size(), c.asked);
        EXPECT_EQ(question.asked.front(), dest.string() + "/f <- f");
        EXPECT_EQ(w.stopped(), c.stopped);
        EXPECT_TRUE(w.finishErrors().empty());
        EXPECT_EQ(snapshot(dest), c.listing);
    }
}

// The command line fed each answer on standard input, two files of the archive already there: the
// same files afterwards, the same exit code and the same question as the reference command. Where
// the input ends or holds a zero byte, the command ends with its reason and the user's files stay.
TEST(OverwriteQuestion, TheToolReadsTheAnswersFromStandardInput)
{
    const fs::path dir = brambole::test::makeScratchDir("ask-tool");
    fs::create_directories(dir / "src");
    std::ofstream(dir / "src/a.txt") << "new a\n";
    std::ofstream(dir / "src/b.txt") << "new b\n";
    std::ofstream(dir / "src/c.txt") << "new c\n";
    const std::string archive = (dir / "t.7z").string();
    ASSERT_EQ(runCommand("cd " + shellQuote(dir / "src") + " && " + kReference + " a " + shellQuote(archive) +
                         " a.txt b.txt c.txt >/dev/null"),
              0);
    const struct {
        const char* name;
        std::string input;
        bool likeReference;
        int exitCode;
        const char* says;
    } cases[] = {
        {"yes, then no", "y\nn\n", true, 0, "Everything is Ok"},
        {"no, then yes", "n\ny\n", true, 0, "Everything is Ok"},
        {"always", "a\n", true, 0, "Everything is Ok"},
        {"skip all", "s\n", true, 0, "Everything is Ok"},
        {"auto rename all", "u\n", true, 0, "Everything is Ok"},
        {"quit", "q\n", true, 255, "Break signaled"},
        {"nonsense, then yes and no", "what\ny\nn\n", true, 0, "Everything is Ok"},
        {"end of input", "", false, 12, "Unexpected end of input stream"},
        {"end of input at the second file", "y\n", false, 12, "Unexpected end of input stream"},
        {"zero byte", std::string("y\0\n", 3), false, 12, "Illegal character in input stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path input = dir / "input.txt";
        std::ofstream(input, std::ios::binary) << c.input;
        // Each side in a folder of its own, with the same "-oout", so that the questions read alike.
        const fs::path ours = dir / "ours/out";
        const fs::path theirs = dir / "theirs/out";
        for (const fs::path& out : {ours, theirs}) {
            fs::remove_all(out);
            fs::create_directories(out);
            std::ofstream(out / "a.txt") << "user's a\n";
            std::ofstream(out / "b.txt") << "user's b\n";
            // The same time on both sides, for the question's text.
            runCommand("touch -d '2020-01-02 03:04:05' " + shellQuote(out / "a.txt") + " " + shellQuote(out / "b.txt"));
        }
        const auto [ourStatus, ourOutput] =
            runCapturing("cd " + shellQuote(ours.parent_path()) + " && " + kBrambole7z + " x -oout -- " +
                             shellQuote(archive) + " <" + shellQuote(input),
                         dir, true);
        EXPECT_EQ(ourStatus, c.exitCode) << ourOutput;
        EXPECT_NE(ourOutput.find(c.says), std::string::npos) << ourOutput;
        if (c.likeReference) {
            const auto [theirStatus, theirOutput] =
                runCapturing("cd " + shellQuote(theirs.parent_path()) + " && " + kReference + " x -oout " +
                                 shellQuote(archive) + " <" + shellQuote(input),
                             dir, true);
            EXPECT_EQ(ourStatus, theirStatus);
            EXPECT_EQ(snapshot(ours), snapshot(theirs));
            EXPECT_EQ(firstQuestion(ourOutput), firstQuestion(theirOutput));
            EXPECT_FALSE(firstQuestion(ourOutput).empty()) << ourOutput;
        } else {
            // Nothing answered: nothing of the user's was touched, and nothing of the archive beside it
            // was left half-way.
            EXPECT_EQ(readWholeFile(ours / "b.txt"), "user's b\n");
            for (const std::string& name : folderNames(ours))
                EXPECT_EQ(name.find(".brambole"), std::string::npos) << name;
        }
    }
}

// Each question of an extraction answered "no", beside the reference: a link (a 7z's, whose data is
// its target, and a tar's, named by the header) shows its size and time as a file does; an item that
// stores no time shows none, though it gets the archive file's own on disk. Links are placed after the
// files, so their questions are compared without their order.
TEST(OverwriteQuestion, LinksAndItemsWithoutTimesAreShownAsTheReferenceShowsThem)
{
    const fs::path dir = brambole::test::makeScratchDir("ask-links");
    fs::create_directories(dir / "src");
    ASSERT_EQ(runCommand("cd " + shellQuote(dir) + " && echo hello > src/a.txt && ln -s a.txt src/link && touch -h -d "
                         "'2019-02-03 04:05:06' src/a.txt src/link && " + kReference +
                         " a -snl links.7z src >/dev/null && tar cf links.tar src && " + kReference +
                         " a -mtm=off untimed.7z src/a.txt >/dev/null && touch -d '2018-01-01 00:00:00' untimed.7z"),
              0);
    for (const char* archive : {"links.7z", "links.tar", "untimed.7z"}) {
        SCOPED_TRACE(archive);
        std::vector<std::string> questions[2];
        std::string listings[2];
        for (int side = 0; side < 2; ++side) {
            const fs::path out = dir / (side == 0 ? "ours" : "theirs") / "out";
            fs::remove_all(out);
            fs::create_directories(out / "src");
            std::ofstream(out / "src/a.txt") << "user's a\n";
            std::ofstream(out / "src/link") << "user's link\n";
            runCommand("touch -d '2020-01-02 03:04:05' " + shellQuote(out / "src/a.txt") + " " +
                       shellQuote(out / "src/link"));
            const auto [status, output] =
                runCapturing("cd " + shellQuote(out.parent_path()) + " && printf 'n\\nn\\n' | " +
                                 (side == 0 ? kBrambole7z : kReference) + " x -snl -oout " +
                                 shellQuote(dir / archive),
                             dir, true);
            EXPECT_EQ(status, 0) << output;
            for (size_t at = 0; !firstQuestion(output.substr(at)).empty();) {
                const std::string question = firstQuestion(output.substr(at));
                questions[side].push_back(question);
                at = output.find(question, at) + question.size();
            }
            listings[side] = snapshot(out);
            std::sort(questions[side].begin(), questions[side].end());
        }
        EXPECT_FALSE(questions[0].empty());
        EXPECT_EQ(questions[0], questions[1]);
        EXPECT_EQ(listings[0], listings[1]);
    }
}

namespace {

// What each question of an output shows as the existing entry, in order.
std::vector<std::string> existingEntries(const std::string& out)
{
    static const std::string head = "Would you like to replace the existing file:\n";
    std::vector<std::string> entries;
    for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at)) {
        at += head.size();
        entries.push_back(out.substr(at, out.find("with the file from archive:", at) - at));
    }
    return entries;
}

}  // namespace

// Without -y each item is asked about once, when it meets its name, about what stands there then: the
// user's b.txt, or this run's earlier b.txt; items of one name are never settled by one answer. A link
// b.txt, a hard link b.txt or a file b.txt, then a file b.txt, over the user's b.txt, with each pair of
// answers: the reference's files, after as many questions showing the same entries, except where the
// reference shows the empty file it keeps for a link it makes at the end; there this engine shows what
// stands on disk, the user's file. Under -aou the items of a name are numbered in the archive's order, as
// the reference numbers them (two hard links and a file: b_1, b_2, b_3).
TEST(OverwriteQuestion, EachItemIsAskedAboutWhatStandsAtItsName)
{
    const fs::path dir = brambole::test::makeScratchDir("ask-each");
    const struct {
        const char* archive;
        const char* items;
    } archives[] = {
        {"link-then-file.tar", "b.txt:sym:a.txt b.txt:file:BBBB"},
        {"hard-then-file.tar", "b.txt:hard:a.txt b.txt:file:BBBB"},
        {"two-files.tar", "b.txt:file:B1 b.txt:file:BB22"},
        {"two-hard-then-file.tar", "b.txt:hard:a.txt b.txt:hard:a.txt b.txt:file:B3"},
    };
    const struct {
        const char* switches;
        const char* answers;
    } rows[] = {{"", "y\ny\ny\n"}, {"", "n\nn\nn\n"}, {"", "y\nn\nn\n"}, {"", "n\ny\nn\n"},
                {"", "n\nn\ny\n"}, {"", "u\n"},          {"-aou", ""}};
    for (const auto& archive : archives) {
        ASSERT_EQ(runCommand(kFixtures + "/link_tar.py " + shellQuote(dir / archive.archive) + " a.txt:file:A " +
                             archive.items),
                  0);
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(archive.archive) + " " + row.switches + " " + row.answers);
            std::string outputs[2];
            std::string trees[2];
            for (int side = 0; side < 2; ++side) {
                const fs::path out = dir / (side == 0 ? "ours" : "theirs") / "out";
                fs::remove_all(out);
                fs::create_directories(out);
                std::ofstream(out / "b.txt") << "mine\n";
                runCommand("touch -d '2001-02-03 04:05:06' " + shellQuote(out / "b.txt"));
                std::ofstream(dir / "answers.txt") << row.answers;
                int status = 0;
                std::tie(status, outputs[side]) =
                    runCapturing("cd " + shellQuote(out.parent_path()) + " && " +
                                     (side == 0 ? kBrambole7z : kReference) + " x -oout " + row.switches + " " +
                                     shellQuote(dir / archive.archive) + " <" + shellQuote(dir / "answers.txt"),
                                 dir, true);
                if (side == 0) {
                    EXPECT_EQ(status, 0) << outputs[side];
                }
                trees[side] = snapshot(out);
            }
            EXPECT_EQ(trees[0], trees[1]) << outputs[0];
            const std::vector<std::string> ours = existingEntries(outputs[0]);
            const std::vector<std::string> theirs = existingEntries(outputs[1]);
            ASSERT_EQ(ours.size(), theirs.size()) << outputs[0];
            for (size_t i = 0; i < ours.size(); ++i) {
                const bool placeholder = theirs[i].find("Size:     0 bytes\n") != std::string::npos;
                EXPECT_EQ(ours[i], placeholder ? theirs.front() : theirs[i]) << i;
            }
        }
    }
}

namespace {

// An answer source that sets the cancel flag while the user "types", then answers yes.
class CancelWhileAsked final : public AnswerSource {
public:
    Read readLine(std::string& line) override
    {
        ZipSetCancelProcess();
        line = "y";
        return Read::Line;
    }
};

}  // namespace

// The break check of every callback is CheckBreak2: E_ABORT once the cancel flag is set. The extract
// callback's progress and item operations, the open callback's, and the overwrite question before it
// asks and after the answer (a cancel while it waited quits, whatever was answered).
TEST(CheckBreak2, EveryCallbackStopsOnceTheCancelFlagIsSet)
{
    using namespace brambole::engine;
    auto extract =
        makeComObject<CExtractCallbackConsole>(nullptr, nullptr, false, std::wstring(), true, true, std::wstring());
    auto open = makeComObject<OpenCallback>(false, std::wstring());
    const brambole::plugin::UInt64 done = 1;
    const struct {
        const char* name;
        std::function<HRESULT()> check;
    } cases[] = {
        {"CheckBreak2", [] { return CheckBreak2(); }},
        {"extract SetTotal", [&] { return extract->SetTotal(10); }},
        {"extract SetCompleted", [&] { return extract->SetCompleted(&done); }},
        {"extract PrepareOperation", [&] { return extract->PrepareOperation(0); }},
        {"open SetTotal", [&] { return open->SetTotal(nullptr, &done); }},
        {"open SetCompleted", [&] { return open->SetCompleted(nullptr, &done); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZipBeginCommand();
        EXPECT_EQ(c.check(), S_OK);
        ZipSetCancelProcess();
        EXPECT_EQ(c.check(), E_ABORT);
    }

    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* memory = ::open_memstream(&buffer, &size);
    ConsoleStream out(memory);
    const OverwriteEntry entry{"a.txt"};
    {
        ScriptedAnswers yes({"y"});
        ZipBeginCommand();
        ConsoleOverwriteQuestion question(out, answerSource());
        EXPECT_EQ(question.ask(entry, entry), OverwriteAnswer::Yes);
        ZipSetCancelProcess();
        EXPECT_EQ(question.ask(entry, entry), OverwriteAnswer::Quit);  // before the question
    }
    CancelWhileAsked cancelling;
    ZipBeginCommand();
    ConsoleOverwriteQuestion question(out, cancelling);
    EXPECT_EQ(question.ask(entry, entry), OverwriteAnswer::Quit);  // after it
    ZipBeginCommand();
    std::fclose(memory);
    std::free(buffer);
}

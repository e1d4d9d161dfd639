/*
 * Tests the name and path string helpers with table-driven cases, each run under SCOPED_TRACE so a
 * failure names its input. Extension splitting keeps compound suffixes such as tar.gz together and
 * looks past one trailing volume number, in any script's digits. The last-suffix functions, by
 * contrast, look only at the final dot. Other tables cover numeric tests, file-kind checks that
 * need an existing regular file, whitespace trimming, truncation by characters, path joining,
 * removing a trailing separator, and splitting a path into parent, name, remainder and components.
 * Only the kind test touches the disk.
 */
#include "services/path_strings.h"

#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

TEST(NameRules, SplitIntoExtensionAndName)
{
    // Each row gives the extension without its dot, the name without it, and the extension with
    // its dot. The dotted form is "." plus the undotted one whenever that is not empty.
    struct Case { const char* text; const char* ext; const char* name; const char* dotted; };
    // A trailing number is taken as a volume: it is skipped and the suffix before it is used, so
    // x.7z.001 gives 7z and x.tar.gz.001 gives tar.gz. Only one number is skipped: 2020.01.05
    // gives 01 with name 2020. When nothing but the number is left, as in x.001, the number itself
    // is the extension. z01 holds a letter, so x.zip.z01 keeps z01.
    const Case cases[] = {
        {"a.tar.gz", "tar.gz", "a", ".tar.gz"},
        {"a.TAR.GZ", "TAR.GZ", "a", ".TAR.GZ"},
        {"tar.gz", "gz", "tar", ".gz"},
        {".tar.gz", "tar.gz", "", ".tar.gz"},
        {"x.part1.rar", "rar", "x.part1", ".rar"},
        {"x.7z.001", "7z", "x", ".7z"},
        {"x.tar.gz.001", "tar.gz", "x", ".tar.gz"},
        {"x.tar.001", "tar", "x", ".tar"},
        {"x.001", "001", "x", ".001"},
        {"x.zip.z01", "z01", "x.zip", ".z01"},
        {"2020.01.05", "01", "2020", ".01"},
        {".bashrc", "bashrc", "", ".bashrc"},
        {"a..gz", "gz", "a.", ".gz"},
        {"file.", "", "file.", ""},
        {"file", "", "file", ""},
        {"", "", "", ""},
        // A dot in a folder name is still the last dot of the text.
        {"/data/build.2/readme", "2/readme", "/data/build", ".2/readme"},
        {"a.pdf.001", "pdf", "a", ".pdf"},
        // Non-ASCII digits are numbers too; a dot carrying a combining mark is no dot.
        {"x.7z.\u0661\u0662", "7z", "x", ".7z"},
        {"x.7z.\u4E09\u56DB\u4E94", "7z", "x", ".7z"},  // CJK numerals: a volume number as well
        {"r\u00e9sum\u00e9.tar.xz", "tar.xz", "r\u00e9sum\u00e9", ".tar.xz"},
        {"a.b.\u0301c", "b.\u0301c", "a", ".b.\u0301c"},
        {"\U0001F600.Tar.7z.002", "Tar.7z", "\U0001F600", ".Tar.7z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fileExtensionNoDot(q(c.text)), q(c.ext));
        EXPECT_EQ(nameNoExtension(q(c.text)), q(c.name));
        EXPECT_EQ(fileExtension(q(c.text)), q(c.dotted));
    }
}

TEST(NameRules, LastSuffix)
{
    struct Case {
        const char* text;
        const char* last;
        const char* lastNoDot;
        const char* nameNoLast;
        const char* noLastSuffix;
    };
    // Only the final dot counts here, so x.7z.001 gives .001. nameNoLastExtension and
    // getNameNoLastSuffix differ only when the text has no dot: readme keeps its name in the first
    // and gives an empty text in the second. A lone "." yields "." with an empty name.
    const Case cases[] = {
        {"", "", "", "", ""},
        {"readme", "", "", "readme", ""},
        {".", ".", "", "", ""},
        {"file.", ".", "", "file", "file"},
        {"a.tar.gz", ".gz", "gz", "a.tar", "a.tar"},
        {"x.7z.001", ".001", "001", "x.7z", "x.7z"},
        {"a.TLZ", ".TLZ", "TLZ", "a", "a"},
        {".bashrc", ".bashrc", "bashrc", "", ""},
        {"/data/build.2/readme", ".2/readme", "2/readme", "/data/build", "/data/build"},
        {"x.\u0301y", "", "", "x.\u0301y", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lastExtension(q(c.text)), q(c.last));
        EXPECT_EQ(lastExtensionNoDot(q(c.text)), q(c.lastNoDot));
        EXPECT_EQ(nameNoLastExtension(q(c.text)), q(c.nameNoLast));
        EXPECT_EQ(getNameNoLastSuffix(q(c.text)), q(c.noLastSuffix));
    }
}

TEST(NameRules, NumberTests)
{
    struct Case { const char* text; bool onlyNumber; bool numberExtension; };
    // The rows expect isNumberExtension to judge only what follows the last dot: 2020.01.05 passes
    // on 05, while .7z fails on 7z. An empty text passes isNumberExtension but fails the
    // only-number tests. The sign in -1 and the space in 1 2 fail both tests.
    const Case cases[] = {
        {"", false, true},
        {"001", true, true},
        {".001", false, true},
        {"2020.01.05", false, true},
        {".7z", false, false},
        {"1 2", false, false},
        {"-1", false, false},
        {"\u0663\u0664", true, true},       // Arabic-Indic digits
        {"\uFF11\uFF12", true, true},       // full-width digits
        {"\u00BD\u2167", true, true},       // vulgar fraction, Roman numeral
        {"\u4E09", true, true},             // a CJK numeral has a numeric value too
        {"\u4E09\u56DB\u4E94", true, true},
        {"1\u0301", true, true},            // the first code point decides
        {"z01", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(globalIsOnlyNumber(q(c.text)), c.onlyNumber);
        EXPECT_EQ(isOnlyNumber(q(c.text)), c.onlyNumber);
        EXPECT_EQ(isNumberExtension(q(c.text)), c.numberExtension);
    }
}

TEST(NameRules, KindTestsNeedAnExistingFileAndIgnoreCase)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("kinds"));
    for (const char* name : {"a.PDF", "b.pdf.001", "c.gif", "d.webp", "e.icns", "f.txt"}) {
        QFile f(dir + QLatin1Char('/') + QLatin1String(name));
        // Opening for writing creates the empty file, and the QFile closes it when the loop body
        // ends.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("folder.pdf")));
    const auto at = [&](const char* name) { return dir + QLatin1Char('/') + QLatin1String(name); };

    EXPECT_TRUE(isPDFFile(at("a.PDF")));
    EXPECT_TRUE(isPDFFile(at("b.pdf.001")));
    EXPECT_FALSE(isPDFFile(at("missing.pdf")));
    EXPECT_FALSE(isPDFFile(at("folder.pdf")));
    EXPECT_FALSE(isPDFFile(at("f.txt")));
    EXPECT_TRUE(isGIFFile(at("c.gif")));
    EXPECT_TRUE(isWebPFile(at("d.webp")));
    EXPECT_TRUE(isIcnsFile(at("e.icns")));
    EXPECT_FALSE(isGIFFile(at("d.webp")));
}

TEST(NameRules, Trimming)
{
    // The flag decides whether line breaks count as space. With false, the trailing newline stops
    // the trim, so the tab in front of it stays. No-break and ideographic spaces are trimmed
    // either way.
    EXPECT_EQ(removeHeadAndTailSpace(q(" \t a b \t\n"), true), q("a b"));
    EXPECT_EQ(removeHeadAndTailSpace(q(" \t a b \t\n"), false), q("a b \t\n"));
    EXPECT_EQ(removeHeadAndTailSpace(q("\u00A0x\u3000"), false), q("x"));
    EXPECT_EQ(removeHeadAndTailSpace(QString(), true), QString());
    // removeAllSpace keeps tabs. It drops spaces, and it drops newlines only when the flag is
    // true.
    EXPECT_EQ(removeAllSpace(q("\n a b\tc \n"), true), q("ab\tc"));
    EXPECT_EQ(removeAllSpace(q("\n a b\tc \n"), false), q("\nab\tc\n"));
}

TEST(NameRules, Truncated)
{
    const QString thirty = q("abcdefghijklmnopqrstuvwxyz0123");
    ASSERT_EQ(thirty.size(), 30);
    struct Case { QString text; int limit; TruncationPosition pos; QString leader; QString expected; };
    // In middle mode the leader counts toward the limit. A limit of 26 leaves 23 characters: 12
    // from the front and 11 from the back. With ten digits and a limit of 6, the front gets the
    // odd one (01...9). In head and tail modes the limit is the number of characters kept and the
    // leader comes on top, so a limit of 4 gives seven characters. Text no longer than the limit
    // comes back unchanged.
    const Case cases[] = {
        {thirty, 26, TruncationPosition::middle, q("..."), q("abcdefghijkl...tuvwxyz0123")},
        {thirty, 30, TruncationPosition::middle, q("..."), thirty},
        {thirty, 30, TruncationPosition::head, q("..."), thirty},
        {q("0123456789"), 7, TruncationPosition::middle, q("..."), q("01...89")},
        {q("0123456789"), 6, TruncationPosition::middle, q("..."), q("01...9")},
        {q("0123456789"), 4, TruncationPosition::head, q("..."), q("...6789")},
        {q("0123456789"), 4, TruncationPosition::tail, q("..."), q("0123...")},
        {q("0123456789"), 4, TruncationPosition::tail, q("\u2026"), q("0123\u2026")},
        // Characters, not code units: decomposed letters and emoji stay whole and count as one.
        {q("e\u0301e\u0301e\u0301e\u0301e\u0301"), 4, TruncationPosition::tail, q("~"), q("e\u0301e\u0301e\u0301e\u0301~")},
        {q("e\u0301e\u0301e\u0301"), 3, TruncationPosition::middle, q("..."), q("e\u0301e\u0301e\u0301")},
        {q("\U0001F468\u200D\U0001F469\u200D\U0001F467abcdefgh\U0001F1E9\U0001F1EA"), 5, TruncationPosition::middle,
         q("..."), q("\U0001F468\u200D\U0001F469\u200D\U0001F467...\U0001F1E9\U0001F1EA")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(truncated(c.text, c.limit, c.pos, c.leader), c.expected);
    }
    // The defaults give the same result as a limit of 26 in middle mode with "...".
    EXPECT_EQ(truncated(thirty), q("abcdefghijkl...tuvwxyz0123"));
}

TEST(NameRules, RestoreDefaultText)
{
    // Needed for an empty text or for a text that is only an extension with its leading dot. A
    // real name, or a text with no dot, does not need it.
    EXPECT_TRUE(globalIsNeedRestoreDefaultText(QString()));
    EXPECT_TRUE(globalIsNeedRestoreDefaultText(q(".zip")));
    EXPECT_TRUE(globalIsNeedRestoreDefaultText(q(".tar.gz")));
    EXPECT_FALSE(globalIsNeedRestoreDefaultText(q("a.zip")));
    EXPECT_FALSE(globalIsNeedRestoreDefaultText(q("notes")));
}

TEST(PathRules, AppendPathComponent)
{
    struct Case { const char* text; const char* component; const char* expected; };
    // A separator is added only when neither side brings one: a/ + b gives a/b, while a + /b joins
    // as is to a//b. An empty component leaves the text unchanged, but an empty text still gets a
    // leading slash, so "" + b is /b.
    const Case cases[] = {
        {"", "b", "/b"},
        {"", "/b", "/b"},
        {"", "", ""},
        {"a", "", "a"},
        {"a/", "b", "a/b"},
        {"/", "b", "/b"},
        {"a", "b", "a/b"},
        {"a", "/b", "a//b"},
        {"/x/y", "z.tar.gz", "/x/y/z.tar.gz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " + " + c.component);
        QString text = q(c.text);
        appendPathComponent(text, q(c.component));
        EXPECT_EQ(text, q(c.expected));
        // The in-place form and the one returning a new string must agree.
        EXPECT_EQ(pathByAppendingComponent(q(c.text), q(c.component)), q(c.expected));
    }
}

TEST(PathRules, RemoveLastPathSeparator)
{
    struct Case { const char* text; const char* expected; };
    // Each call takes off one trailing slash, so // becomes / and a// becomes a/. A lone / stays
    // as the root.
    const Case cases[] = {{"", ""}, {"/", "/"}, {"//", "/"}, {"a//", "a/"}, {"a/", "a"}, {"/a/b", "/a/b"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString text = q(c.text);
        removeLastPathSeparator(text);
        EXPECT_EQ(text, q(c.expected));
    }
}

TEST(PathRules, Splitters)
{
    struct Case { const char* path; const char* parent; const char* name; const char* withoutFirst; QStringList components; };
    // The parent keeps its trailing slash and the name drops a single trailing one, so /a/ gives
    // parent / and name a. Removing the root turns /a/b into a/b and a/b into b. Components skip a
    // leading slash and one trailing slash but keep empty parts between doubled slashes. A leading
    // ./ is dropped, while an inner . and a leading .. are kept.
    const Case cases[] = {
        {"", "", "", "", {}},
        {"/", "", "/", "/", {q("/")}},
        {"//", "/", "", "/", {q("")}},
        {"a", "", "a", "a", {q("a")}},
        {"a/", "", "a", "", {q("a")}},
        {"/a", "/", "a", "a", {q("a")}},
        {"/a/", "/", "a", "a/", {q("a")}},
        {"a/b", "a/", "b", "b", {q("a"), q("b")}},
        {"a/b/", "a/", "b", "b/", {q("a"), q("b")}},
        {"/a/b", "/a/", "b", "a/b", {q("a"), q("b")}},
        {"/a/b/", "/a/", "b", "a/b/", {q("a"), q("b")}},
        {"a//b", "a//", "b", "/b", {q("a"), q(""), q("b")}},
        {"/a//", "/a/", "", "a//", {q("a"), q("")}},
        {".", "", ".", ".", {}},
        {"./", "", ".", "", {}},
        {"./a/b", "./a/", "b", "a/b", {q("a"), q("b")}},
        {"/./a", "/./", "a", "./a", {q("a")}},
        {"a/./b", "a/./", "b", "./b", {q("a"), q("."), q("b")}},
        {"../a", "../", "a", "a", {q(".."), q("a")}},
        {"/Users/me/x.tar.gz", "/Users/me/", "x.tar.gz", "Users/me/x.tar.gz", {q("Users"), q("me"), q("x.tar.gz")}},
        // Non-ASCII names split at the same places; a "/" followed by a combining mark is still a separator,
        // as it is to the file system.
        {"/d\u00e9j\u00e0/\u6587\u4ef6.txt", "/d\u00e9j\u00e0/", "\u6587\u4ef6.txt", "d\u00e9j\u00e0/\u6587\u4ef6.txt",
         {q("d\u00e9j\u00e0"), q("\u6587\u4ef6.txt")}},
        {"a/\u0301b", "a/", "\u0301b", "\u0301b", {q("a"), q("\u0301b")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(globalGetParentDirectoryPath(q(c.path)), q(c.parent));
        EXPECT_EQ(globalGetNameOfFilePath(q(c.path)), q(c.name));
        EXPECT_EQ(globalRemoveRootDirectory(q(c.path)), q(c.withoutFirst));
        // The list is seeded with a stray entry, so the check shows that the call clears it before
        // filling it.
        QStringList components{q("left over")};
        globalGetDirectoryLevel(q(c.path), components);
        EXPECT_EQ(components, c.components);
    }
}

}  // namespace

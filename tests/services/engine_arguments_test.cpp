/*
 * Checks the helpers that turn QStrings into writable C strings for the archive engine. One is a
 * single Utf8Buffer of a string's UTF-8 bytes. The other is an ArgumentVector filled by appending
 * lists; it stays argv-shaped, keeps earlier strings in place as it grows, and can be freed,
 * refilled or moved.
 */
#include "services/engine_arguments.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(EngineArguments, CopyIsUtf8WithOneNul)
{
    const QString text = QString::fromUtf8("d\u00e9j\u00e0/\u6587\u4ef6 \U0001F600");
    const QByteArray utf8 = text.toUtf8();
    const Utf8Buffer copy = convertToMutablePointerInt8(text);
    // Comparing size + 1 bytes also checks the terminating NUL, and the text mixes two-, three-
    // and four-byte UTF-8 sequences.
    EXPECT_EQ(std::memcmp(copy.get(), utf8.constData(), size_t(utf8.size()) + 1), 0);

    // A null QString still gives a real buffer that holds only the NUL.
    const Utf8Buffer empty = convertToMutablePointerInt8(QString());
    ASSERT_NE(empty.get(), nullptr);
    EXPECT_EQ(empty[0], '\0');
}

TEST(EngineArguments, VectorAppendsInOrderAndIsArgvShaped)
{
    ArgumentVector argv;
    // An empty list leaves count at zero, but data() still points at a null terminator.
    convertToUnsafeMutablePointer({}, argv);
    EXPECT_EQ(argv.count(), 0);
    EXPECT_EQ(argv.data()[0], nullptr);

    convertToUnsafeMutablePointer({QStringLiteral("lunzip"), QStringLiteral("-t")}, argv);
    char* const firstString = argv.data()[0];
    // This call appends after the first list rather than replacing it, and a null QString becomes
    // an empty string rather than a missing slot.
    convertToUnsafeMutablePointer({QStringLiteral("/tmp/\u00e4.lz"), QString()}, argv);
    ASSERT_EQ(argv.count(), 4);
    EXPECT_STREQ(argv.at(0), "lunzip");
    EXPECT_STREQ(argv.at(1), "-t");
    EXPECT_STREQ(argv.at(2), "/tmp/\xc3\xa4.lz");
    EXPECT_STREQ(argv.at(3), "");
    EXPECT_EQ(argv.data()[4], nullptr);
    // Growing the vector never moves the strings already handed out.
    EXPECT_EQ(argv.data()[0], firstString);

    // The strings are writable (the engine masks passwords in place).
    argv.data()[1][1] = '*';
    EXPECT_STREQ(argv.at(1), "-*");

    // Freeing returns the vector to its empty state, and it can be filled again afterwards.
    freeUnsafeMutablePointer(argv);
    EXPECT_EQ(argv.count(), 0);
    EXPECT_EQ(argv.data()[0], nullptr);
    convertToUnsafeMutablePointer({QStringLiteral("7z")}, argv);
    EXPECT_EQ(argv.count(), 1);
}

TEST(EngineArguments, MovedVectorKeepsItsStrings)
{
    ArgumentVector a(QStringList{QStringLiteral("7z"), QStringLiteral("l")});
    ArgumentVector b = std::move(a);
    ASSERT_EQ(b.count(), 2);
    EXPECT_STREQ(b.data()[1], "l");
    // Assigning a fresh vector makes the moved-from a usable again, and append adds after its one
    // string.
    a = ArgumentVector(QStringList{QStringLiteral("x")});
    a.append({QStringLiteral("y")});
    EXPECT_EQ(a.count(), 2);
}

}  // namespace

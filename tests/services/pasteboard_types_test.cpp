#include "services/pasteboard_types.h"

#include <gtest/gtest.h>

namespace {

TEST(PasteboardTypes, FileListsAndUrlsTravelAsUriLists)
{
    EXPECT_EQ(PasteboardType::filenamesNewType(), QStringLiteral("text/uri-list"));
    EXPECT_EQ(PasteboardType::safeFileURL(), QStringLiteral("text/uri-list"));
    EXPECT_EQ(&PasteboardType::filenamesNewType(), &PasteboardType::filenamesNewType());
}

TEST(PasteboardTypes, StampsCutAndRoundAsTheyShould)
{
    struct Case {
        double seconds;
        qint64 second;
        qint64 millisecond;
    };
    const Case cases[] = {
        {0.0, 0, 0},           {-1.9, -1, -1900},       {1.9, 1, 1900},     {0.0015, 0, 2},
        {-0.0015, 0, -2},      {0.0014, 0, 1},          {1700000000.25, 1700000000, 1700000000250},
        {-86400.5, -86400, -86400500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(secondStamp(c.seconds), c.second);
        EXPECT_EQ(millisecondStamp(c.seconds), c.millisecond);
    }
    const QDateTime before1970 = QDateTime::fromMSecsSinceEpoch(-1900, Qt::UTC);
    EXPECT_EQ(secondStamp(before1970), -1);
    EXPECT_EQ(millisecondStamp(before1970), -1900);
}

TEST(PasteboardTypes, MimeTypeOfAUrlsExtension)
{
    struct Case {
        const char* url;
        const char* mime;
    };
    const Case cases[] = {
        {"file:///home/u/notes.txt", "text/plain"},
        {"file:///home/u/Photo.JPG", "image/jpeg"},
        {"https://example.org/a/b.tar.gz", "application/gzip"},
        {"file:///home/u/README", "application/octet-stream"},
        {"file:///home/u/data.zzqqx", "application/octet-stream"},
        {"file:///home/u/folder.d/", "application/octet-stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(mimeType(QUrl(QString::fromLatin1(c.url))), QString::fromLatin1(c.mime));
    }
}

}  // namespace

#include "services/pasteboard_types.h"

#include <QMimeData>
#include <gtest/gtest.h>

namespace {

// Both are the type file managers drag and drop files under (Dolphin and Nautilus write it beside types
// of their own, and read it), so drags between the panes and a file manager go both ways.
TEST(PasteboardTypes, FileListsAndUrlsTravelAsUriLists)
{
    EXPECT_EQ(PasteboardType::filenamesNewType(), QStringLiteral("text/uri-list"));
    EXPECT_EQ(PasteboardType::safeFileURL(), QStringLiteral("text/uri-list"));
    EXPECT_EQ(&PasteboardType::filenamesNewType(), &PasteboardType::filenamesNewType());
}

// File lists and file URLs are read and written in the one form file managers use for both: one encoded
// URL a line. Only what the data carries under the asked type is read.
TEST(PasteboardTypes, UrlListsAreReadAndWrittenUnderTheAskedType)
{
    const QList<QUrl> urls{QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")),
                           QUrl::fromLocalFile(QStringLiteral("/tmp/caf\u00e9/x#1.txt"))};
    const QByteArray written = PasteboardType::urlListData(urls);
    EXPECT_EQ(written, QByteArray("file:///tmp/a%20b.txt\r\nfile:///tmp/caf%C3%A9/x%231.txt\r\n"));

    const struct {
        const char* name;
        QString type;  // the data's type
        QByteArray data;
        QList<QUrl> read;  // under the file-list and the file-URL type
    } cases[] = {
        {"as written", PasteboardType::filenamesNewType(), written, urls},
        {"bare line ends, a comment and blank lines", PasteboardType::filenamesNewType(),
         "# dragged from a file manager\n\nfile:///tmp/a%20b.txt\n  \nfile:///tmp/caf%C3%A9/x%231.txt", urls},
        {"under a file manager's own type only", QStringLiteral("application/x-kde4-urilist"), written, {}},
        {"as plain text only", QStringLiteral("text/plain"), "/tmp/a b.txt", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        data.setData(c.type, c.data);
        EXPECT_EQ(PasteboardType::readUrls(&data, PasteboardType::filenamesNewType()), c.read);
        EXPECT_EQ(PasteboardType::readUrls(&data, PasteboardType::safeFileURL()), c.read);
    }
    // What Qt's own URL list holds reads the same: drags between two Qt programs go through it.
    QMimeData qtList;
    qtList.setUrls(urls);
    EXPECT_EQ(PasteboardType::readUrls(&qtList, PasteboardType::filenamesNewType()), urls);
    EXPECT_TRUE(PasteboardType::readUrls(nullptr, PasteboardType::filenamesNewType()).isEmpty());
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

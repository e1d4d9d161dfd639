/*
 * Checks that both file-opening entry points hand the same local path to the desktop's opener, and
 * how a list of paths is turned into file URLs.
 */
#include "services/file_opening.h"

#include "support/recording_opener.h"

#include <gtest/gtest.h>

TEST(FileOpening, FilesGoToTheDesktopsOpener)
{
    RecordingOpener opener(false);
    globalOpenLocalFile(QStringLiteral("/data/a.pdf"));
    globalOpenWithPreviewApp(QStringLiteral("/data/b.png"));
    EXPECT_EQ(opener.opened, (QStringList{"/data/a.pdf", "/data/b.png"}));
}

TEST(FileOpening, PathsBecomeFileUrlsSkippingEmptyOnes)
{
    QList<QUrl> urls{QUrl(QStringLiteral("https://example.org/old"))};
    // The list is replaced, not appended to: the old web URL goes and the empty path yields no
    // URL. The space and the '#' stay part of the local path.
    globalConvertToURL({QStringLiteral("/data/a b.txt"), QString(), QStringLiteral("/data/#1.txt")}, urls);
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(urls[0].toLocalFile(), "/data/a b.txt");
    EXPECT_EQ(urls[1].toLocalFile(), "/data/#1.txt");
    // An empty path list leaves an empty URL list.
    globalConvertToURL({}, urls);
    EXPECT_TRUE(urls.isEmpty());
}

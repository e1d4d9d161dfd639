// Frame tables read from a file's blocks: damaged and foreign files.

#include "preview/frame_tables.h"
#include "preview_fixtures.h"

#include <gtest/gtest.h>

using namespace preview_test;

TEST(FrameTables, GifAndWebPTablesOfWholeCutAndForeignFiles)
{
    const QString dir = scratchDir("tables");
    // Three frames: red with a delay of 20, green with none, blue with 0. GIF delays count
    // hundredths of a second, so the table reads 0.2, and both the missing and the zero delay give
    // 0.1.
    const QString gif = writeHandGif(dir + QStringLiteral("/three.gif"), QSize(4, 2), "red:20 green blue:0");
    ASSERT_FALSE(gif.isEmpty());
    QFile whole(gif);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString tailCut = writeBytes(dir + QStringLiteral("/tail-cut.gif"), bytes.left(bytes.size() - 3));
    // The header and screen (13 bytes) plus the next 12, with no frame: the GIF table is empty
    // rather than absent.
    const QString headerOnly = writeBytes(dir + QStringLiteral("/header.gif"), bytes.left(13 + 12));
    const QString still = writePicture(dir + QStringLiteral("/still.webp"), QSize(8, 8), "WEBP");
    // The file starts with GIF but is no GIF file, so like the missing file it has no table.
    const QString text = writeBytes(dir + QStringLiteral("/text.gif"), "GIF is the name of this text");

    const struct {
        QString path;
        std::optional<QList<double>> gifTable;
        std::optional<QList<double>> webpTable;
    } cases[] = {
        {gif, QList<double>{0.2, 0.1, 0.1}, std::nullopt},
        // The last frame's data is cut short, but its descriptor is whole.
        {tailCut, QList<double>{0.2, 0.1, 0.1}, std::nullopt},
        {headerOnly, QList<double>{}, std::nullopt},
        {still, std::nullopt, QList<double>{0.1}},
        {text, std::nullopt, std::nullopt},
        {dir + QStringLiteral("/missing.gif"), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // nullopt means the file was not read as that format; an empty list means it was, but
        // holds no frame.
        EXPECT_EQ(readGifFrameDelays(c.path), c.gifTable);
        EXPECT_EQ(readWebPFrameDelays(c.path), c.webpTable);
    }
}

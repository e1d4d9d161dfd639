/*
 * Checks the desktop entry shipped in the resources: it must start the program on the given files,
 * offer a compress and an extract action with their own command lines, and list archive MIME types
 * that Qt's MIME database knows. desktopGroup turns the file's text into the key/value pairs of
 * one named group, and the test reads each group it needs through it.
 */
#include <QFile>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// key -> value of one group of the desktop entry
QMap<QString, QString> desktopGroup(const QString& text, const QString& group)
{
    QMap<QString, QString> entries;
    bool inGroup = false;
    for (const QString& line : text.split(u'\n')) {
        // A header line turns collection on only when it names exactly the asked group, so keys
        // under any other group are dropped. The key is the text before the first '=' and the
        // value keeps everything after it, so a value holding '=' stays whole. Lines without '='
        // are skipped, and a repeated key keeps its last value.
        if (line.startsWith(u'['))
            inGroup = line == u'[' + group + u']';
        else if (inGroup && line.contains(u'='))
            entries.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    return entries;
}

TEST(DesktopEntryTest, OffersOpenCompressAndExtractForKnownArchiveTypes)
{
    QFile file(QStringLiteral(BRAMBOLE_SOURCE_DIR "/resources/brambole.desktop"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const auto entry = desktopGroup(text, QStringLiteral("Desktop Entry"));
    EXPECT_EQ(entry.value(QStringLiteral("Exec")), QStringLiteral("brambole %F"));
    EXPECT_EQ(entry.value(QStringLiteral("Actions")), QStringLiteral("compress;extract;"));
    EXPECT_EQ(desktopGroup(text, QStringLiteral("Desktop Action compress")).value(QStringLiteral("Exec")),
              QStringLiteral("brambole --compress %F"));
    EXPECT_EQ(desktopGroup(text, QStringLiteral("Desktop Action extract")).value(QStringLiteral("Exec")),
              QStringLiteral("brambole --extract %F"));

    // SkipEmptyParts drops the empty item left by the trailing ';'.
    const QStringList types = entry.value(QStringLiteral("MimeType")).split(u';', Qt::SkipEmptyParts);
    EXPECT_GE(types.size(), 10);
    QMimeDatabase db;
    for (const QString& type : {QStringLiteral("application/zip"), QStringLiteral("application/x-7z-compressed"),
                                QStringLiteral("application/x-xz-compressed-tar"), QStringLiteral("application/x-lzip")})
        EXPECT_TRUE(types.contains(type)) << type.toStdString();
    // Every listed type must be known to the database, so a misspelled type fails here even when
    // it is not one of the four checked above.
    for (const QString& type : types)
        EXPECT_TRUE(db.mimeTypeForName(type).isValid()) << "unknown MIME type " << type.toStdString();
}

}  // namespace

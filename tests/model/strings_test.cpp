/*
 * Checks the English string tables against the code. Every quoted msg. key found in the source
 * tree must resolve through hasLocalizedString. Each JSON table must parse, hold only
 * msg.-prefixed keys with non-empty text, and repeat no key across files. localizedString must
 * return the key itself when it has no text.
 */
#include "model/strings.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

// Every "msg." key written in the sources must have an English text.
TEST(Strings, EveryKeyUsedInTheSourcesHasAText)
{
    // Captures the key inside a double-quoted literal, without the quotes.
    const QRegularExpression keyPattern(QStringLiteral("\"(msg\\.[A-Za-z0-9_.]+)\""));
    QStringList missing;
    QDirIterator it(QStringLiteral(BRAMBOLE_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ++files;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = keyPattern.globalMatch(text); m.hasNext();) {
            const QString key = m.next().captured(1);
            if (key.endsWith(QLatin1Char('.')))
                continue;  // a prefix that code completes at run time
            if (!hasLocalizedString(key))
                missing << key + QStringLiteral(" (") + f.fileName() + QStringLiteral(")");
        }
    }
    // With no files found, missing would stay empty and the check below would pass without testing
    // anything.
    EXPECT_GT(files, 0);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

TEST(Strings, TablesAreValidAndKeysAreUniqueAcrossFiles)
{
    QSet<QString> seen;
    // Only the top level of the en folder is scanned, with no subdirectory flag.
    QDirIterator it(QStringLiteral(BRAMBOLE_SOURCE_DIR "/resources/strings/en"), {QStringLiteral("*.json")});
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
        ASSERT_EQ(err.error, QJsonParseError::NoError) << f.fileName().toStdString() << ": "
                                                       << err.errorString().toStdString();
        const QJsonObject obj = doc.object();
        for (auto k = obj.begin(); k != obj.end(); ++k) {
            EXPECT_TRUE(k.key().startsWith(QStringLiteral("msg."))) << k.key().toStdString();
            EXPECT_FALSE(k.value().toString().isEmpty()) << k.key().toStdString();
            // seen spans every file, so a key repeated in a later file is reported there.
            EXPECT_FALSE(seen.contains(k.key())) << "duplicate key " << k.key().toStdString();
            seen.insert(k.key());
        }
    }
}

TEST(Strings, LookupFallsBackToTheKey)
{
    EXPECT_EQ(localizedString(QStringLiteral("msg.folder")), QStringLiteral("Folder"));
    EXPECT_EQ(localizedString(QStringLiteral("msg.noSuchKeyAnywhere")), QStringLiteral("msg.noSuchKeyAnywhere"));
}

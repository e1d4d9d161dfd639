#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// brambole-7z installs the application's entry-name decoder: names stored in legacy code pages list
// and extract as the window shows them.
TEST(EntryNameTool, CommandListsAndExtractsLegacyNamesDecoded)
{
    const QString tool = QStringLiteral(BRAMBOLE_BINARY_DIR "/tools/brambole-7z");
    if (!QFile::exists(tool))
        GTEST_SKIP() << "brambole-7z is not built";
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("legacy"));
    const QString zip = dir + QStringLiteral("/legacy.zip");
    QProcess fixture;
    fixture.start(QStringLiteral("python3"), {QStringLiteral(BRAMBOLE_FIXTURE_SCRIPTS "/legacy_name_zip.py"), zip});
    ASSERT_TRUE(fixture.waitForFinished(60000));
    ASSERT_EQ(fixture.exitCode(), 0);

    const QStringList expected = {
        QStringLiteral("新建文件夹/说明.txt"), QStringLiteral("新しいフォルダ/説明書.txt"),
        QStringLiteral("Новая папка/Отчёт.txt"), QStringLiteral("plain.txt"),
        QStringLiteral("中文文件.txt"), QStringLiteral("测试/报告2024.docx"),
        QStringLiteral("繁體中文.txt"), QStringLiteral("テスト.txt"),
        QStringLiteral("새 폴더/한국어 파일.txt"), QStringLiteral("Привет мир.txt"),
        QStringLiteral("Отчёт.txt"), QStringLiteral("Résumé.txt"),
        QStringLiteral("café.txt")};

    QProcess list;
    list.start(tool, {QStringLiteral("l"), QStringLiteral("--"), zip});
    ASSERT_TRUE(list.waitForFinished(60000));
    ASSERT_EQ(list.exitCode(), 0);
    QStringList listed;
    for (const QString& line : QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        listed.append(line.section(QLatin1Char('\t'), 4));
    EXPECT_EQ(listed, expected);

    const QString out = dir + QStringLiteral("/out");
    QProcess extract;
    extract.start(tool, {QStringLiteral("x"), QStringLiteral("-o") + out, QStringLiteral("--"), zip});
    ASSERT_TRUE(extract.waitForFinished(60000));
    ASSERT_EQ(extract.exitCode(), 0);
    for (const QString& name : expected)
        EXPECT_TRUE(QFile::exists(out + QLatin1Char('/') + name)) << name.toStdString();
}

}  // namespace

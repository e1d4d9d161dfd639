/*
 * Checks buildExtractCommand against a table of cases: the password switch appears only when
 * bNeedPassword is set, and the output folder and password each stay one argument even with
 * spaces. The archive and the chosen entries always follow "--".
 */
#include "operations/engine_commands.h"

#include <gtest/gtest.h>

TEST(ExtractCommand, VectorTable)
{
    struct Case {
        const char* name;
        // When false, the password is left out of the command, as the "ignored" case shows.
        bool needPassword;
        QString password;
        QStringList entries;
        QStringList want;
    };
    // This path starts with a dash and holds a wildcard, so each case expects it after "--".
    const QString archive = QStringLiteral("/in/-a *.zip");
    const QList<Case> cases = {
        {"whole archive, no password", false, QStringLiteral("ignored"), {},
         {"7z", "x", "-o/out dir", "-y", "--", archive}},
        {"password with spaces is one argument", true, QStringLiteral("p w"), {},
         {"7z", "x", "-pp w", "-o/out dir", "-y", "--", archive}},
        {"empty password sends the bare switch", true, QString(), {}, {"7z", "x", "-p", "-o/out dir", "-y", "--", archive}},
        // Chosen entries come after "--", literal and without "-r".
        {"chosen entries", false, QString(), {"docs/a.txt", "-r", "*.txt", "@list"},
         {"7z", "x", "-o/out dir", "-y", "--", archive, "docs/a.txt", "-r", "*.txt", "@list"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UncompressFileInfo info;
        info.strArchiveFilePath = archive;
        info.strStorePath = QStringLiteral("/out dir");
        info.bNeedPassword = c.needPassword;
        info.strPassword = c.password;
        info.sSpecifyFiles = c.entries;
        EXPECT_EQ(buildExtractCommand(info), c.want);
    }
}

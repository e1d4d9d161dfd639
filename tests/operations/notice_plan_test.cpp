/*
 * Tests planOperationNotice, which turns an operation, its source paths, the result path, the
 * result code, whether revealing was asked, the notice settings and a warnings flag into a
 * NoticePlan. The plan says whether to show a notification, play a sound or reveal the result. It
 * also gives the message key and text and the title. One table covers the decisions, and the other
 * tests check titles and texts.
 */
#include "operations/notice_plan.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Expected plan fields of one decision case: notify, sound, reveal and the message key.
struct Want {
    bool notify;
    bool sound;
    bool reveal;
    const char* key;
};

}  // namespace

// One row per outcome and settings combination: what the user is told.
TEST(NoticePlan, DecisionTable)
{
    using Op = NoticeOperation;
    using C = AppResultCode;
    struct Case {
        const char* name;
        Op op;
        C code;
        bool successNotify;
        bool failNotify;
        bool revealAsked;
        Want want;
        // Defaults to false, so only the two warning rows set it.
        bool warned = false;  // the archive opened with warnings
    };
    // Across the rows, a sound plays only for a successful extract, compress or package without
    // warnings whose success notifications are off, and never for a listing. Reveal needs success
    // and a request, and never happens for a listing. Warnings on success force a notification and
    // pick the warnings key. A cancelled extract and a password failure notify even with failure
    // notices off, while other failures follow that setting. A cancelled listing uses
    // analyzeFileFail rather than userCancelOperate.
    const std::vector<Case> cases = {
        {"extract ok, notifications on", Op::extract, C::SUCCESS, true, true, true, {true, false, true, "msg.extractSuccess"}},
        {"extract ok, notifications off: sound", Op::extract, C::SUCCESS, false, true, false, {false, true, false, "msg.extractSuccess"}},
        {"extract ok, reveal with notifications off", Op::extract, C::SUCCESS, false, false, true, {false, true, true, "msg.extractSuccess"}},
        {"extract ok with warnings: a notification whatever the settings", Op::extract, C::SUCCESS, false, false, true, {true, false, true, "msg.extractWarnings"}, true},
        {"extract failed with warnings stays a failure", Op::extract, C::E_FAILED, true, true, true, {true, false, false, "msg.extractFail"}, true},
        {"extract cancelled, failure notices off", Op::extract, C::E_USER_CANCEL, true, false, true, {true, false, false, "msg.userCancelOperate"}},
        {"extract password failure", Op::extract, C::E_PASSWORD, false, false, true, {true, false, false, "msg.extractFail"}},
        {"extract not an archive", Op::extract, C::E_NOT_ARCHIVE, true, true, false, {true, false, false, "msg.extractFail"}},
        {"compress not an archive", Op::compress, C::E_NOT_ARCHIVE, true, true, false, {true, false, false, "msg.compressFail"}},
        {"extract no permission", Op::extract, C::E_NO_PERMISSION, true, true, false, {true, false, false, "msg.extractNoPermission"}},
        {"compress ok, notify", Op::compress, C::SUCCESS, true, true, true, {true, false, true, "msg.compressSuccess"}},
        {"compress failed, failure notices off", Op::compress, C::E_FAILED, true, false, true, {false, false, false, "msg.compressFail"}},
        {"compress failed never reveals", Op::compress, C::E_FAILED, true, true, true, {true, false, false, "msg.compressFail"}},
        {"package ok, sound", Op::package, C::SUCCESS, false, true, false, {false, true, false, "msg.packageSuccess"}},
        {"package cancelled", Op::package, C::E_USER_CANCEL, true, true, false, {true, false, false, "msg.userCancelOperate"}},
        {"package no permission", Op::package, C::E_NO_PERMISSION, true, true, false, {true, false, false, "msg.packageNoPermission"}},
        {"listing ok, notify", Op::listing, C::SUCCESS, true, true, true, {true, false, false, "msg.analyzeFileSuccess"}},
        {"listing ok, no sound ever", Op::listing, C::SUCCESS, false, true, false, {false, false, false, "msg.analyzeFileSuccess"}},
        {"listing cancelled", Op::listing, C::E_USER_CANCEL, true, true, false, {true, false, false, "msg.analyzeFileFail"}},
        {"listing failed, failure notices off", Op::listing, C::E_FAILED, true, false, false, {false, false, false, "msg.analyzeFileFail"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The notice flags vary per case while the sound name stays fixed, so every plan must
        // carry that name through unchanged.
        NoticeSettings settings{c.successNotify, c.failNotify, QStringLiteral("mycomplete.aif")};
        const NoticePlan plan = planOperationNotice(c.op, {QStringLiteral("/in/a.zip")}, QStringLiteral("/out/a"), c.code,
                                                    c.revealAsked, settings, c.warned);
        EXPECT_EQ(plan.bNotify, c.want.notify);
        EXPECT_EQ(plan.bPlaySound, c.want.sound);
        EXPECT_EQ(plan.bReveal, c.want.reveal);
        // revealPath is the result path only when revealing, and empty otherwise.
        EXPECT_EQ(plan.revealPath, c.want.reveal ? QStringLiteral("/out/a") : QString());
        EXPECT_EQ(plan.messageKey, QString::fromLatin1(c.want.key));
        EXPECT_EQ(plan.soundName, QStringLiteral("mycomplete.aif"));
    }
}

TEST(NoticePlan, Titles)
{
    const NoticeSettings settings;
    // 42 characters, longer than a title may hold.
    const QString longName = QStringLiteral("a-very-long-archive-name-for-the-title.zip");
    // With several sources the title is the first source's file name followed by three dots.
    EXPECT_EQ(planOperationNotice(NoticeOperation::compress,
                                  {QStringLiteral("/x/alpha.txt"), QStringLiteral("/x/b"), QStringLiteral("/x/c")},
                                  QStringLiteral("/x/alpha.zip"), AppResultCode::SUCCESS, false, settings)
                  .title,
              QStringLiteral("alpha.txt..."));
    const QString shortened = planOperationNotice(NoticeOperation::compress, {QStringLiteral("/x/") + longName,
                                                                              QStringLiteral("/x/b")},
                                                  QString(), AppResultCode::SUCCESS, false, settings)
                                  .title;
    EXPECT_TRUE(shortened.startsWith(QStringLiteral("a-very-long-ar"))) << shortened.toStdString();
    EXPECT_TRUE(shortened.endsWith(QStringLiteral("title.zip..."))) << shortened.toStdString();
    // The name is cut to 30 characters, keeping its start and end, and the three dots for more
    // sources bring it to 33; a single name, as the extract below shows, stays at 30.
    EXPECT_EQ(shortened.size(), 33);
    EXPECT_EQ(planOperationNotice(NoticeOperation::extract, {QStringLiteral("/x/") + longName}, QString(),
                                  AppResultCode::E_FAILED, false, settings)
                  .title.size(),
              30);
    // Listing notices keep the whole name.
    EXPECT_EQ(planOperationNotice(NoticeOperation::listing, {QStringLiteral("/x/") + longName}, QString(),
                                  AppResultCode::E_FAILED, false, settings)
                  .title,
              longName);
}

// What a notice says: its key's text alone.
TEST(NoticePlan, Texts)
{
    using Op = NoticeOperation;
    using C = AppResultCode;
    const NoticeSettings settings;
    struct Case {
        Op op;
        QStringList sources;
        const char* result;
        C code;
        const char* message;
    };
    // Success messages name the operation and failures differ by code; none of them quotes a
    // source or result path.
    const Case cases[] = {
        {Op::compress, {"/home/u/Docs/report"}, "/home/u/Docs/report.zip", C::SUCCESS, "Compressed successfully."},
        {Op::package, {"/src/a", "/src/b"}, "/out/Archive.tar.xz", C::SUCCESS, "Packaged successfully."},
        {Op::extract, {"/dl/photos.7z"}, "/dl/photos", C::SUCCESS, "Extracted successfully."},
        // Failures say what failed.
        {Op::extract, {"/dl/photos.7z"}, "/dl/photos", C::E_FAILED, "Extraction failed."},
        {Op::compress, {"/a"}, "/a.zip", C::E_NO_PERMISSION,
         "Could not compress: no permission to write in the destination folder."},
        {Op::extract, {"/dl/photos.7z"}, "/dl/photos", C::E_USER_CANCEL, "The operation was cancelled."},
        {Op::listing, {"/dl/photos.7z"}, "", C::SUCCESS, "The archive was read successfully."},
    };
    for (const Case& c : cases) {
        const NoticePlan plan = planOperationNotice(c.op, c.sources, QString::fromUtf8(c.result), c.code, false, settings);
        // The result path is printed with a failure to tell the cases apart, since this loop sets
        // no SCOPED_TRACE.
        EXPECT_EQ(plan.message, QString::fromUtf8(c.message)) << c.result;
    }
}

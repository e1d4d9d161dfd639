/*
 * Tests how globalGetLocalFileAttribute fills a FileInfo from the file at its path, and how
 * globalGetLocalFilePathType classifies a path. Two scoped helpers replace global hooks while a
 * test runs. One installs an archive test that takes any path ending in .zip as an archive. The
 * other registers itself as the comment store and answers only for notes.txt. Both set their hook
 * back to null when destroyed. Each test lays its files out in a ScratchFolder, including a real
 * folder named folder.zip and a symlink to it, so the directory check must come before the .zip
 * name.
 */
#include "services/local_file_attributes.h"

#include "fs_fixture.h"
#include "platform/comment_store.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

#include <sys/time.h>

using brambole::test::ScratchFolder;

namespace {

class ArchiveTestInstalled {
public:
    ArchiveTestInstalled()
    {
        globalSetArchiveFileTest([](const QString& path) { return path.endsWith(QLatin1String(".zip")); });
    }
    ~ArchiveTestInstalled() { globalSetArchiveFileTest(nullptr); }
};

class FixedComments : public platform::CommentStore {
public:
    FixedComments() { platform::setCommentStore(this); }
    ~FixedComments() override { platform::setCommentStore(nullptr); }
    std::optional<QString> readComment(const QString& path) override
    {
        return path.endsWith(QLatin1String("notes.txt")) ? std::optional<QString>(QStringLiteral("read me"))
                                                          : std::nullopt;
    }
    // Writing always fails, because these tests only read comments.
    bool writeComment(const QString&, const QString&, QString*) override { return false; }
};

void setModificationTime(const std::string& path, const QDateTime& when)
{
    // utimes takes the access time, then the modification time. Both get the same whole second
    // with zero microseconds, so the expected text has no fraction.
    const timeval times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

}  // namespace

TEST(LocalFileAttributes, KindsSizesDatesAndComments)
{
    ScratchFolder dir;
    dir.file("notes.txt", "12345");
    dir.file("pack.zip", "PK");
    dir.folder("folder.zip");
    dir.link(dir.path("folder.zip"), "link-to-folder");
    // Built without a time zone, so Qt takes it as local time. The expected text assumes the
    // attribute is also shown in local time.
    const QDateTime when(QDate(2021, 3, 7), QTime(14, 5, 9));  // local time
    setModificationTime(dir.path("notes.txt"), when);
    ArchiveTestInstalled archives;
    FixedComments comments;

    FileInfo notes;
    notes.m_strFilePath = dir.at("notes.txt");
    // The stale value shows that the call clears the add date rather than leaving it in place.
    notes.m_strAddDateTime = QStringLiteral("old");
    globalGetLocalFileAttribute(notes);
    EXPECT_EQ(notes.m_iType, OperateFileType::LocalNormalFile);
    EXPECT_EQ(notes.m_dwSize, 5);
    EXPECT_EQ(notes.m_strModifyDateTime.toString(), "2021-03-07 14:05:09");
    EXPECT_EQ(notes.m_strAddDateTime, QString());  // this system keeps no date added
    // The creation date may be empty where the file system reports none, so only its form is
    // checked: nothing, or a full date and time.
    const QRegularExpression dateText(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2})?$"));
    EXPECT_TRUE(dateText.match(notes.m_strCreateDateTime).hasMatch()) << notes.m_strCreateDateTime.toStdString();
    EXPECT_EQ(notes.m_strComment.toString(), "read me");

    struct Case {
        const char* name;
        OperateFileType kind;
    };
    // folder.zip ends in .zip yet is a folder, and the link resolves to it. Both must come out as
    // directories despite the archive hook.
    for (const Case& c : {Case{"pack.zip", OperateFileType::LocalArchiveFile},
                          Case{"folder.zip", OperateFileType::LocalDirectory},
                          Case{"link-to-folder", OperateFileType::LocalDirectory}}) {
        SCOPED_TRACE(c.name);
        FileInfo row;
        row.m_strFilePath = dir.at(c.name);
        // 99 is a stale size that must be reset to 0 for directories. The size of pack.zip is not
        // checked.
        row.m_dwSize = 99;
        globalGetLocalFileAttribute(row);
        EXPECT_EQ(row.m_iType, c.kind);
        if (c.kind == OperateFileType::LocalDirectory) {
            EXPECT_EQ(row.m_dwSize, 0);
        }
        EXPECT_FALSE(row.m_strModifyDateTime.isEmpty());
        EXPECT_EQ(row.m_strComment, QString());
    }
}

TEST(LocalFileAttributes, EmptyAndVanishedPaths)
{
    // With no path set, the call changes nothing: type, size and comment all keep their values.
    FileInfo untouched;
    untouched.m_iType = OperateFileType::ArchiveSubFile;
    untouched.m_dwSize = 7;
    untouched.m_strComment = QStringLiteral("kept");
    globalGetLocalFileAttribute(untouched);
    EXPECT_EQ(untouched.m_iType, OperateFileType::ArchiveSubFile);
    EXPECT_EQ(untouched.m_dwSize, 7);
    EXPECT_EQ(untouched.m_strComment.toString(), "kept");

    ScratchFolder dir;
    FileInfo gone;
    gone.m_strFilePath = dir.at("gone.zip");
    gone.m_iType = OperateFileType::LocalDirectory;
    gone.m_dwSize = 42;
    gone.m_strModifyDateTime = QStringLiteral("2020-01-01 00:00:00");
    gone.m_strComment = QStringLiteral("old comment");
    ArchiveTestInstalled archives;  // the real test also asks for an existing file
    // With the hook cleared early, the destructor's reset changes nothing, and gone.zip is not an
    // archive here.
    globalSetArchiveFileTest(nullptr);
    globalGetLocalFileAttribute(gone);
    // For a missing path the type becomes a normal file and the comment is cleared, while the size
    // and modify date keep their old values.
    EXPECT_EQ(gone.m_iType, OperateFileType::LocalNormalFile);
    EXPECT_EQ(gone.m_dwSize, 42);
    EXPECT_EQ(gone.m_strModifyDateTime.toString(), "2020-01-01 00:00:00");
    EXPECT_EQ(gone.m_strComment, QString());
}

TEST(LocalFileAttributes, KindOfALocalPath)
{
    ScratchFolder dir;
    dir.file("notes.txt", "12345");
    dir.file("pack.zip", "PK");
    dir.folder("folder.zip");
    dir.link(dir.path("folder.zip"), "link-to-folder");
    ArchiveTestInstalled archives;
    const struct {
        QString path;
        OperateFileType kind;
    } cases[] = {
        {QString(), OperateFileType::Unknow},
        {dir.at("folder.zip"), OperateFileType::LocalDirectory},
        {dir.at("link-to-folder"), OperateFileType::LocalDirectory},
        {dir.at("pack.zip"), OperateFileType::LocalArchiveFile},
        {dir.at("notes.txt"), OperateFileType::LocalNormalFile},
        {dir.at("missing.txt"), OperateFileType::LocalNormalFile},
    };
    // An empty path is Unknow, but a missing file counts as a normal file.
    for (const auto& c : cases)
        EXPECT_EQ(globalGetLocalFilePathType(c.path), c.kind) << c.path.toStdString();
}

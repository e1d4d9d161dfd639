/*
 * Tests two rename helpers: globalRenamePath, which moves a path to a new name only when nothing
 * is there yet and can report an errno-style code, and globalRenameIfPathIsExist, which moves
 * whatever holds a name in a folder aside to a numbered free name. Each test builds a
 * ScratchFolder, fills it with files and folders, calls a helper, then reads the folder back to
 * see what moved and what stayed. The last test makes a folder read-only and runs both helpers in
 * an unprivileged child, so the permission refusal comes back as a status code.
 */
#include "services/renaming.h"

#include "fs_fixture.h"
#include "support/unprivileged_child.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

using brambole::test::ScratchFolder;

// Rename must refuse any destination that exists, a file or an empty folder, and leave both sides
// as they were. It succeeds into an unused name, even one inside another folder.
TEST(Renaming, NeverReplacesAFileOrAnEmptyFolder)
{
    ScratchFolder dir;
    dir.file("a.txt", "source");
    dir.file("b.txt", "destination");
    dir.folder("empty");
    dir.folder("src-folder");

    EXPECT_FALSE(globalRenamePath(dir.at("a.txt"), dir.at("b.txt")));
    // An empty folder as target is refused too, unlike rename(2), which would replace an empty
    // directory with a directory.
    EXPECT_FALSE(globalRenamePath(dir.at("src-folder"), dir.at("empty")));
    EXPECT_FALSE(globalRenamePath(dir.at("a.txt"), dir.at("empty")));
    EXPECT_EQ(dir.read("a.txt"), "source");
    EXPECT_EQ(dir.read("b.txt"), "destination");
    EXPECT_TRUE(dir.has("src-folder"));

    EXPECT_TRUE(globalRenamePath(dir.at("a.txt"), dir.at("c.txt")));
    EXPECT_EQ(dir.read("c.txt"), "source");
    // The target's parent is the folder that could not be replaced above, so this shows that only
    // the exact name was refused.
    EXPECT_TRUE(globalRenamePath(dir.at("src-folder"), dir.at("empty/moved")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path("empty/moved")));
    // A missing source and an empty source path both fail.
    EXPECT_FALSE(globalRenamePath(dir.at("missing"), dir.at("d")));
    EXPECT_FALSE(globalRenamePath(QString(), dir.at("d")));

    // Why a rename failed, for the window to say.
    struct Case {
        const char* name;
        QString from, to;
        int error;
    };
    // c.txt exists because of the successful rename above, and b.txt was never moved, so the first
    // row collides. The last row consumes c.txt, so the rows must stay in this order.
    const Case cases[] = {
        {"name taken", dir.at("c.txt"), dir.at("b.txt"), EEXIST},
        {"nothing there", dir.at("missing"), dir.at("d"), ENOENT},
        {"no path", QString(), dir.at("d"), EINVAL},
        {"renamed", dir.at("c.txt"), dir.at("d.txt"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at -1 so the check below proves the helper wrote the code, including 0 on
        // success.
        int error = -1;
        // The return value must agree with the code: true exactly when the code is 0.
        EXPECT_EQ(globalRenamePath(c.from, c.to, &error), c.error == 0);
        EXPECT_EQ(error, c.error);
    }
}

TEST(Renaming, MovingANamesakeAside)
{
    struct Case {
        const char* name;
        bool asFolder;
        std::vector<std::string> present;
        const char* movedTo;
    };
    // nullptr in movedTo means nothing holds the name, and the call must still succeed. With
    // "report 2.txt" taken the item goes to "report 3.txt". A number goes before the last
    // extension ("disk.001" becomes "disk 2.001"), "archive.7z.001" ends as "archive 2.7z", and a
    // folder gets the number after its whole name.
    const Case cases[] = {
        {"report.txt", false, {}, nullptr},
        {"report.txt", false, {"report 2.txt"}, "report 3.txt"},
        {"disk.001", false, {}, "disk 2.001"},
        {"archive.7z.001", false, {}, "archive 2.7z"},
        {"photos.2019", true, {}, "photos.2019 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each row, so no row sees another row's files.
        ScratchFolder dir;
        for (const auto& p : c.present)
            dir.file(p, "other");
        // A folder row is made by writing a file inside it, which creates the folder. The content
        // "mine" is what must follow the item to its new name.
        if (c.movedTo && c.asFolder)
            dir.file(std::string(c.name) + "/inside", "mine");
        else if (c.movedTo)
            dir.file(c.name, "mine");
        // Succeeds both when something was moved and when the name was already free. In either
        // case the name is free afterwards.
        EXPECT_TRUE(globalRenameIfPathIsExist(dir.at(), c.name));
        EXPECT_FALSE(dir.has(c.name));
        if (c.movedTo) {
            EXPECT_EQ(dir.read(c.asFolder ? std::string(c.movedTo) + "/inside" : c.movedTo), "mine");
        }
        // Files that already hold numbered names keep their content and are never overwritten.
        for (const auto& p : c.present) {
            EXPECT_EQ(dir.read(p), "other");
        }
    }
    ScratchFolder dir;
    // An empty folder path or an empty name fails.
    EXPECT_FALSE(globalRenameIfPathIsExist(QString(), QStringLiteral("a")));
    EXPECT_FALSE(globalRenameIfPathIsExist(dir.at(), QString()));
}

// A namesake that cannot be moved is reported, so that the caller stops instead of writing
// into the user's item.
TEST(Renaming, AFailedMoveAsideIsReported)
{
    brambole::test::ReachableDir reach;
    const std::string locked = reach.path() + "/locked";
    std::filesystem::create_directories(locked);
    // The file is written before the folder is set to 0555, because after that no entry in it can
    // be added, removed or renamed by a process without privilege.
    std::ofstream(locked + "/report.txt") << "mine";
    ::chmod(locked.c_str(), 0555);

    // Runs in a child without privileges, since a privileged process is not bound by the folder's
    // mode. Each way of failing has its own status: 1 if the move aside claimed success, 2 if the
    // direct rename did, 3 for a wrong error code.
    const int status = brambole::test::runUnprivileged([&] {
        if (globalRenameIfPathIsExist(QString::fromStdString(locked), QStringLiteral("report.txt")))
            return 1;
        int error = 0;
        if (globalRenamePath(QString::fromStdString(locked + "/report.txt"),
                             QString::fromStdString(locked + "/other.txt"), &error))
            return 2;
        // The folder's permissions refuse it, and that is what the caller learns.
        return error == EACCES ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    // The item stayed where it was, and no numbered copy appeared.
    EXPECT_TRUE(std::filesystem::exists(locked + "/report.txt"));
    EXPECT_FALSE(std::filesystem::exists(locked + "/report 2.txt"));
}

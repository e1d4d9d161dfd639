#include "platform/trash.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace platform;

// Points XDG_DATA_HOME somewhere else for one test and restores it afterwards.
class DataHome {
public:
    explicit DataHome(const std::string& path) : m_saved(std::getenv("XDG_DATA_HOME"))
    {
        ::setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~DataHome() { ::setenv("XDG_DATA_HOME", m_saved.c_str(), 1); }

private:
    std::string m_saved;
};

}  // namespace

// The data folder does not exist yet: it is made (owner-only) and the item lands in its Trash,
// never in a "Trash" beside the current folder.
TEST(Trash, CreatesTheDataFolderAndTrashesIntoIt)
{
    const std::string root = brambole::test::makeScratchDir("trash");
    const std::string dataHome = root + "/fresh/share";
    const std::string work = root + "/work";
    std::filesystem::create_directories(work);
    std::ofstream(work + "/doomed.txt") << "bye";
    std::filesystem::create_symlink(work + "/nowhere", work + "/dangling");

    DataHome home(dataHome);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(work);
    QString error;
    const bool moved = platform::trash().moveToTrash(QString::fromStdString(work + "/doomed.txt"), &error);
    std::filesystem::current_path(cwd);

    ASSERT_TRUE(moved) << error.toStdString();
    EXPECT_FALSE(std::filesystem::exists(work + "/doomed.txt"));
    EXPECT_FALSE(std::filesystem::exists(work + "/Trash"));
    EXPECT_TRUE(std::filesystem::exists(dataHome + "/Trash/files/doomed.txt"));
    EXPECT_TRUE(std::filesystem::exists(dataHome + "/Trash/info/doomed.txt.trashinfo"));
    const auto perms = std::filesystem::status(root + "/fresh").permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

TEST(Trash, AMissingItemIsReportedAsAFailure)
{
    QString error;
    EXPECT_FALSE(platform::trash().moveToTrash(
        QString::fromStdString(brambole::test::makeScratchDir("trash") + "/missing"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Trash, ALinkGoesToTheTrashAsItself)
{
    const std::string work = brambole::test::makeScratchDir("trash");
    std::ofstream(work + "/target.txt") << "kept";
    std::filesystem::create_symlink(work + "/target.txt", work + "/link");
    std::filesystem::create_symlink(work + "/nowhere", work + "/dangling");
    QString error;
    EXPECT_TRUE(platform::trash().moveToTrash(QString::fromStdString(work + "/link"), &error)) << error.toStdString();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(work + "/link")));
    EXPECT_TRUE(std::filesystem::exists(work + "/target.txt"));
    // Qt's Trash refuses a dangling link; the refusal is reported and the link stays.
    EXPECT_FALSE(platform::trash().moveToTrash(QString::fromStdString(work + "/dangling"), &error));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(work + "/dangling")));
}

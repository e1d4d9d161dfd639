/*
 * Runs two no-replace rename routines, the one that may use renameat2 and the fallback, through
 * the shared kForms table of function pointers. Each case builds a fresh scratch tree, makes a
 * source and possibly a target of a chosen Kind, and snapshots both with contents(). It then
 * renames and compares the snapshots again. A free target name must give 0 and move the source
 * whole; any existing target must give EEXIST with both sides unchanged.
 */
#include "posix/no_replace_rename.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each loop iteration declares its own Scratch, so every case starts from an empty folder and
// removes it when the iteration ends.
class Scratch
{
public:
    Scratch() : root(brambole::test::makeScratchDir("no-replace")) {}
    ~Scratch() { brambole::test::removeScratchTree(root); }
    fs::path root;
};

void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// Everything below a path: relative name -> "d", "l:target" or "f:contents".
std::map<std::string, std::string> contents(const fs::path& top)
{
    std::map<std::string, std::string> out;
    // Links are tested before folders because is_directory follows links, which would report a
    // link to a folder as "d".
    const auto describe = [](const fs::path& p) -> std::string {
        if (fs::is_symlink(p))
            return "l:" + fs::read_symlink(p).string();
        if (fs::is_directory(p))
            return "d";
        std::ifstream in(p);
        std::stringstream text;
        text << in.rdbuf();
        return "f:" + text.str();
    };
    // symlink_status makes a dangling link count as present; a path with nothing there gives an
    // empty map, which the comparisons after a move rely on.
    if (!fs::exists(fs::symlink_status(top)))
        return out;
    out["."] = describe(top);
    // The walk does not descend through a top-level link, and the iterator's default options do
    // not follow inner links, so "shortcut" is recorded as a link.
    if (fs::is_directory(top) && !fs::is_symlink(top))
        for (const auto& e : fs::recursive_directory_iterator(top))
            out[e.path().lexically_relative(top).string()] = describe(e.path());
    return out;
}

enum class Kind { none, file, link, folder, emptyFolder, danglingLink };

// The tag tells "mine" from "theirs", so an overwritten or swapped item changes the snapshot.
void make(const fs::path& path, Kind kind, const std::string& tag)
{
    switch (kind) {
    case Kind::none:
        break;
    case Kind::file:
        writeFile(path, tag);
        break;
    case Kind::link:
        fs::create_symlink("somewhere/" + tag, path);
        break;
    case Kind::folder:
        fs::create_directories(path / "inner");
        writeFile(path / "inner" / "data.txt", tag);
        fs::create_symlink("inner/data.txt", path / "shortcut");
        break;
    case Kind::emptyFolder:
        fs::create_directory(path);
        break;
    case Kind::danglingLink:
        fs::create_symlink("nowhere", path);
        break;
    }
}

using Rename = int (*)(int, const char*, int, const char*);

struct Form {
    const char* name;
    Rename rename;
};

const Form kForms[] = {
    {"renameat2 or fallback", &posix::renameNoReplaceAt},
    {"fallback alone", &posix::renameNoReplaceFallbackAt},
};

}  // namespace

// Files, links and folders move to a free name whole, and never over anything of any kind; the
// fallback (used where the file system refuses RENAME_NOREPLACE) keeps the same promise.
TEST(NoReplaceRename, MovesToAFreeNameAndNeverReplaces)
{
    // 2 forms × 4 sources × 6 targets gives 48 cases.
    const Kind sources[] = {Kind::file, Kind::link, Kind::folder, Kind::emptyFolder};
    const Kind targets[] = {Kind::none, Kind::file, Kind::link, Kind::folder, Kind::emptyFolder, Kind::danglingLink};
    for (const Form& form : kForms) {
        for (const Kind source : sources) {
            for (const Kind target : targets) {
                SCOPED_TRACE(std::string(form.name) + ", source kind " + std::to_string(int(source)) + ", target kind "
                             + std::to_string(int(target)));
                Scratch dir;
                fs::create_directory(dir.root / "to");
                const fs::path from = dir.root / "item";
                const fs::path to = dir.root / "to" / "name";
                make(from, source, "mine");
                make(to, target, "theirs");
                const auto sourceBefore = contents(from);
                const auto targetBefore = contents(to);

                // The source is named relative to a folder descriptor and the target by an
                // absolute path with AT_FDCWD, so both ways of naming are used.
                const int dirFd = ::open(dir.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                ASSERT_GE(dirFd, 0);
                // Clearing errno first means err reflects only this call.
                errno = 0;
                const int result = form.rename(dirFd, "item", AT_FDCWD, to.c_str());
                const int err = errno;
                ::close(dirFd);

                if (target == Kind::none) {
                    EXPECT_EQ(result, 0);
                    EXPECT_EQ(contents(to), sourceBefore);
                    EXPECT_FALSE(fs::exists(fs::symlink_status(from)));
                } else {
                    // The routine returns the error number itself, not -1, and the test also
                    // expects it in errno.
                    EXPECT_EQ(result, EEXIST);
                    EXPECT_EQ(err, EEXIST);
                    EXPECT_EQ(contents(from), sourceBefore);
                    EXPECT_EQ(contents(to), targetBefore);
                }
                // Nothing else appears beside the target (no reservation is left behind).
                size_t names = 0;
                // Exactly one name must remain: either the moved item or the untouched target.
                for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.root / "to"))
                    ++names;
                EXPECT_EQ(names, 1u);
            }
        }
    }
}

TEST(NoReplaceRename, AFailedFolderMoveLeavesNoReservation)
{
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        Scratch dir;
        make(dir.root / "a", Kind::folder, "mine");
        // A folder cannot move into itself; the fallback's reservation inside it goes again.
        EXPECT_EQ(form.rename(AT_FDCWD, (dir.root / "a").c_str(), AT_FDCWD, (dir.root / "a" / "b").c_str()), EINVAL);
        EXPECT_FALSE(fs::exists(dir.root / "a" / "b"));
        // 4 is "." plus inner, inner/data.txt and shortcut, so the folder is unchanged.
        EXPECT_EQ(contents(dir.root / "a").size(), 4u);
        // A missing source is said as such, and reserves nothing.
        EXPECT_EQ(form.rename(AT_FDCWD, (dir.root / "gone").c_str(), AT_FDCWD, (dir.root / "c").c_str()), ENOENT);
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir.root / "c")));
    }
}

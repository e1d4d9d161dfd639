// The extract job gives every folder the time the archive stores, also a folder that holds a link:
// the links of a staged extraction are taken out and placed again, and both touch their folder.

#include "operations/password_store.h"
#include "operations/zip_manager.h"
#include "ops_fixtures.h"
#include "ops_fixtures_jobs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 2022-01-02 03:04:05 UTC, the time every folder of the archives below has.
constexpr qint64 kFolderTime = 1641092645;

void setTime(const QString& path)
{
    const timespec times[2] = {{kFolderTime, 0}, {kFolderTime, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0)
        << path.toStdString();
}

// project/docs/n.txt and project/docs/noise.bin (so that volumes are several), the links, then the
// folders' times, deepest first.
QString makeProject(const QString& dir, const std::vector<std::pair<const char*, const char*>>& links)
{
    QByteArray noise(6000, Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919) % 251);
    opstest::writeFile(dir + "/project/docs/n.txt", "note\n");
    opstest::writeFile(dir + "/project/docs/noise.bin", noise);
    for (const auto& [path, target] : links) {
        QDir().mkpath(QFileInfo(dir + "/project/" + path).path());
        EXPECT_EQ(::symlink(target, QFile::encodeName(dir + "/project/" + path).constData()), 0) << path;
    }
    QStringList folders{dir + "/project"};
    QDirIterator it(dir + "/project", QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next();
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& folder : folders)
        setTime(folder);
    return dir + "/project";
}

// The folders below `root` (itself included) whose time is not the archive's, with the time they have.
std::string foldersOffTime(const QString& root)
{
    QStringList off;
    QStringList folders{root};
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next();
    for (const QString& folder : folders) {
        struct stat st {};
        if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || st.st_mtim.tv_sec != kFolderTime)
            off << QDir(root).relativeFilePath(folder) + " " + QString::number(st.st_mtim.tv_sec);
    }
    off.sort();
    return off.join(", ").toStdString();
}

}  // namespace

TEST(ExtractFolderTimes, AFolderThatHoldsALinkKeepsTheArchivesTime)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("folder-times");
    struct Shape {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links;
        QStringList folders;
        AppResultCode result;
        // A second top-level item beside the folder: the archive lands in a folder of its own.
        bool beside = false;
    };
    const Shape shapes[] = {
        {"relative", {{"link", "docs/n.txt"}}, {".", "docs"}, AppResultCode::SUCCESS},
        // Refused where it lands: the extraction fails, its folders still have their times.
        {"absolute", {{"abs", "/etc/hostname"}}, {".", "docs"}, AppResultCode::E_FAILED},
        {"nested", {{"sub/deeper/l2", "../../docs/n.txt"}}, {".", "docs", "sub", "sub/deeper"}, AppResultCode::SUCCESS},
        {"beside", {{"link", "docs/n.txt"}}, {".", "docs"}, AppResultCode::SUCCESS, true},
    };
    struct Packing {
        const char* name;
        QStringList switches;
        const char* password;
    };
    const Packing packings[] = {
        {"plain", {}, nullptr},
        {"password", {"-ppw", "-mhe=on"}, "pw"},
        {"volumes", {"-v2k"}, nullptr},
    };
    for (const Shape& shape : shapes) {
        QStringList sources{makeProject(dir + "/src-" + shape.name, shape.links)};
        if (shape.beside)
            sources << opstest::writeFile(dir + "/src-" + shape.name + "/readme.txt", "read me\n");
        for (const Packing& packing : packings) {
            const QString tag = QString::fromLatin1(shape.name) + "-" + packing.name;
            SCOPED_TRACE(tag.toStdString());
            g_sFilePasswordDictionary().wipe();
            const QString archive = dir + "/" + tag + ".7z";
            ASSERT_EQ(opstest::reference7z(QStringList{"a", "-bd"} + packing.switches + QStringList{archive} + sources), 0);
            job.prompt.script({{true, packing.password}, {true, packing.password}});
            const QString first = QFileInfo::exists(archive) ? archive : archive + ".001";
            ASSERT_TRUE(QFileInfo::exists(first));
            const QString dest = dir + "/dest-" + tag;
            QDir().mkpath(dest);
            const auto result = job.extract({opstest::extractRequest(first, dest)});
            ASSERT_EQ(result->sFileStates.size(), 1);
            EXPECT_EQ(result->sFileStates.front()->iResultCode, shape.result);
            EXPECT_EQ(result->sFileStates.front()->strStorePath, dest + "/" + (shape.beside ? tag : "project"));
            const QString root = shape.beside ? dest + "/" + tag + "/project" : dest + "/project";
            EXPECT_EQ(QFileInfo(root + "/docs/n.txt").size(), 5);
            EXPECT_EQ(foldersOffTime(root), "");
            QStringList folders;
            QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
            while (it.hasNext())
                folders << QDir(root).relativeFilePath(it.next());
            folders << ".";
            folders.sort();
            EXPECT_EQ(folders, shape.folders);
        }
    }
    g_sFilePasswordDictionary().wipe();
}

#include "platform/trash.h"

#include "support/scratch_mount.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

// GLib's headers name a member "signals", which Qt's headers make a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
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
    // A dangling link is an item like any other.
    EXPECT_TRUE(platform::trash().moveToTrash(QString::fromStdString(work + "/dangling"), &error)) << error.toStdString();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(work + "/dangling")));
}

namespace {

// A session bus of this test alone with GLib's virtual file system daemon on it, for as long as this
// lives: gio reaches trash:// only through that daemon, and a daemon that a shared bus started for
// someone else would serve another data folder's Trash. Made before this process first talks to a bus.
class GvfsSession {
public:
    GvfsSession() : m_savedAddress(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
    {
        m_bus.setProgram(QStringLiteral("dbus-daemon"));
        m_bus.setArguments({QStringLiteral("--config-file=" BRAMBOLE_SOURCE_DIR "/tests/support/session-bus.conf"),
                            QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        m_bus.setStandardErrorFile(QProcess::nullDevice());
        m_bus.start();
        if (!m_bus.waitForReadyRead(10000))
            return;
        const QByteArray address = m_bus.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        m_daemon.setProgram(QStringLiteral("/usr/libexec/gvfsd"));
        m_daemon.setArguments({QStringLiteral("--no-fuse")});
        // The daemon and the backends it starts hold none of the test's output (the test runner waits for
        // that to close), and form a group of their own that ends with the test.
        m_daemon.setStandardOutputFile(QProcess::nullDevice());
        m_daemon.setStandardErrorFile(QProcess::nullDevice());
        m_daemon.setChildProcessModifier([] { ::setpgid(0, 0); });
        m_daemon.start();
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("trash-test"));
        for (int i = 0; i < 300 && !m_ready; ++i) {
            m_ready = bus.interface() && bus.interface()->isServiceRegistered(QStringLiteral("org.gtk.vfs.Daemon"));
            if (!m_ready)
                QThread::msleep(50);
        }
    }
    ~GvfsSession()
    {
        if (m_daemon.processId() > 0)
            ::kill(-pid_t(m_daemon.processId()), SIGTERM);
        m_daemon.waitForFinished(5000);
        m_bus.terminate();
        m_bus.waitForFinished(5000);
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_savedAddress);
    }
    bool ready() const { return m_ready; }

private:
    QByteArray m_savedAddress;
    QProcess m_bus;
    QProcess m_daemon;
    bool m_ready = false;
};

// Restores every item of the Trash to the place its info records, through GLib's trash:// as the file
// managers do: the original path is read as bytes ("trash::orig-path") and the item moved there. (The gio
// command of GLib 2.74 reads that path as escaped text and so restores "é" as "\\xc3\\xa9": it cannot
// be the judge.) Returns the original paths, or what failed.
QStringList restoreEverything(QString* failure)
{
    QStringList restored;
    GError* error = nullptr;
    GFile* trash = g_file_new_for_uri("trash:///");
    GFileEnumerator* items = g_file_enumerate_children(trash, "standard::name,trash::orig-path",
                                                       G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, &error);
    while (items && !error) {
        GFileInfo* info = g_file_enumerator_next_file(items, nullptr, &error);
        if (!info)
            break;
        const char* original = g_file_info_get_attribute_byte_string(info, "trash::orig-path");
        GFile* item = g_file_enumerator_get_child(items, info);
        GFile* place = g_file_new_for_path(original ? original : "");
        if (original && g_file_move(item, place, G_FILE_COPY_NOFOLLOW_SYMLINKS, nullptr, nullptr, nullptr, &error))
            restored << QFile::decodeName(original);
        else if (!error)
            *failure = QStringLiteral("an item without its original path");
        g_object_unref(place);
        g_object_unref(item);
        g_object_unref(info);
    }
    if (error) {
        *failure = QString::fromUtf8(error->message);
        g_error_free(error);
    }
    if (items)
        g_object_unref(items);
    g_object_unref(trash);
    return restored;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

}  // namespace

// What Brambole puts in the Trash, GLib's Trash (the one of the GNOME, Xfce, MATE and Cinnamon file
// managers) gives back under its own name and in its own place, whatever the name holds.
TEST(Trash, GLibRestoresEveryNameToItsPlace)
{
    const QString root = QString::fromStdString(brambole::test::makeScratchDir("trash-restore"));
    DataHome home((root + QStringLiteral("/share")).toStdString());
    const QString work = root + QStringLiteral("/work %25 place");
    const QStringList names = {
        QStringLiteral("100%41 x.txt"), QStringLiteral("two  spaces .txt"), QStringLiteral("na\u00efve \u65e5\u672c.txt"),
        QStringLiteral("new\nline.txt"), QStringLiteral("%2F%25%"), QStringLiteral("folder %41 \u00fc"),
        QStringLiteral("#?;&'\"[x] +.txt"),
    };
    ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("/folder %41 \u00fc")));
    for (const QString& name : names) {
        const QString path = work + QLatin1Char('/') + name;
        QFile file(name.startsWith(QLatin1String("folder")) ? path + QStringLiteral("/inner.txt") : path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(name.toUtf8());
    }
    // Two items of one name in the Trash at once: each comes back to its own folder.
    ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("/other")));
    QFile twin(work + QStringLiteral("/other/100%41 x.txt"));
    ASSERT_TRUE(twin.open(QIODevice::WriteOnly));
    twin.write("twin");
    twin.close();

    QStringList trashed = names;
    trashed << QStringLiteral("other/100%41 x.txt");
    for (const QString& name : trashed) {
        QString error;
        ASSERT_TRUE(platform::trash().moveToTrash(work + QLatin1Char('/') + name, &error)) << error.toStdString();
        ASSERT_FALSE(QFileInfo(work + QLatin1Char('/') + name).exists()) << name.toStdString();
    }

    ASSERT_TRUE(QFile::exists(QStringLiteral("/usr/libexec/gvfsd")))
        << "GLib's Trash needs the gvfs daemon: scripts/install-deps test installs it";
    GvfsSession gvfs;
    ASSERT_TRUE(gvfs.ready());
    QString failure;
    QStringList restored = restoreEverything(&failure);
    EXPECT_EQ(failure, QString());
    QStringList expected;
    for (const QString& name : trashed)
        expected << work + QLatin1Char('/') + name;
    restored.sort();
    expected.sort();
    EXPECT_EQ(restored, expected);

    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = work + QLatin1Char('/') + name;
        EXPECT_EQ(contents(name.startsWith(QLatin1String("folder")) ? path + QStringLiteral("/inner.txt") : path),
                  name.toUtf8());
    }
    EXPECT_EQ(contents(work + QStringLiteral("/other/100%41 x.txt")), QByteArray("twin"));
    EXPECT_TRUE(QDir(root + QStringLiteral("/share/Trash/files")).isEmpty());
}

// An item on another file system goes to that file system's own Trash, with its path recorded relative
// to where the file system is mounted, never copied into the home Trash; also when the item is reached
// through a link from the home file system into the other one.
TEST(Trash, AnItemOnAnotherFileSystemGoesToItsOwnTrash)
{
    const std::string root = brambole::test::makeScratchDir("trash-topdir");
    DataHome home(root + "/share");
    std::filesystem::create_directories(root + "/share");
    struct stat shm {}, dev {}, data {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat((root + "/share").c_str(), &data) != 0 || shm.st_dev == data.st_dev
        || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no writable file system apart from the data folder's (/dev/shm)";
    // The Trash of an item stands at the top of its file system; /dev/shm is that top only where it is a
    // mount of its own (a chroot whose /dev is a plain devtmpfs has it as a folder of /dev).
    if (::stat("/dev", &dev) != 0 || dev.st_dev == shm.st_dev)
        GTEST_SKIP() << "/dev/shm is not a file system of its own here";
    const std::string topTrash = "/dev/shm/.Trash-" + std::to_string(::geteuid());
    const bool topTrashWasThere = std::filesystem::exists(topTrash);
    char folder[] = "/dev/shm/brambole-trash-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    std::filesystem::create_directories(std::string(folder) + "/inner");
    // A link on the home file system to a folder on the other one.
    std::filesystem::create_directory_symlink(std::string(folder) + "/inner", root + "/to-shm");
    const std::string inShm = std::string(folder).substr(std::strlen("/dev/shm/"));

    struct Case {
        const char* name;
        std::string given;     // the path the item is moved by
        std::string recorded;  // the info file's Path, relative to /dev/shm
    };
    const Case cases[] = {
        {"directly", std::string(folder) + "/odd %41 n\u00e4me.txt", inShm + "/odd%20%2541%20n%C3%A4me.txt"},
        {"through a link", root + "/to-shm/linked.txt", inShm + "/inner/linked.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(c.given) << "elsewhere";
        const std::string trashName = std::filesystem::path(c.given).filename();

        QString error;
        const bool moved = platform::trash().moveToTrash(QString::fromStdString(c.given), &error);
        std::ifstream infoFile(topTrash + "/info/" + trashName + ".trashinfo");
        std::stringstream info;
        info << infoFile.rdbuf();
        const bool inItsTrash = std::filesystem::exists(topTrash + "/files/" + trashName);
        const auto mode = std::filesystem::status(topTrash).permissions() & std::filesystem::perms::all;
        std::filesystem::remove(topTrash + "/info/" + trashName + ".trashinfo");
        std::filesystem::remove(topTrash + "/files/" + trashName);

        EXPECT_TRUE(moved) << error.toStdString();
        EXPECT_TRUE(inItsTrash);
        EXPECT_EQ(mode, std::filesystem::perms::owner_all);
        EXPECT_NE(info.str().find("\nPath=" + c.recorded + "\n"), std::string::npos) << info.str();
        EXPECT_FALSE(std::filesystem::exists(root + "/share/Trash/files/" + trashName));
        EXPECT_FALSE(std::filesystem::exists(root + "/to-shm/.Trash-" + std::to_string(::geteuid())));
    }
    brambole::test::removeScratchTree(folder);
    if (!topTrashWasThere)
        brambole::test::removeScratchTree(topTrash);
}

// A move the Trash refuses says why, in words the window can put after the item's name, and the item
// stays where it was.
TEST(Trash, ARefusedMoveSaysWhy)
{
    const std::string root = brambole::test::makeScratchDir("trash-refused");
    DataHome home(root + "/share");
    const auto refused = [](const std::string& path, int reason) {
        QString error;
        EXPECT_FALSE(platform::trash().moveToTrash(QString::fromStdString(path), &error));
        EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(reason)))) << error.toStdString();
        EXPECT_FALSE(error.contains(QString::fromStdString(path))) << error.toStdString();
    };
    {
        SCOPED_TRACE("nothing there");
        refused(root + "/missing.txt", ENOENT);
    }

    brambole::test::ScratchMount readOnly(root + "/ro");
    if (!readOnly.mounted())
        GTEST_SKIP() << "mounting a file system needs root";
    std::ofstream(root + "/ro/kept.txt") << "kept";
    ASSERT_TRUE(readOnly.makeReadOnly());
    {
        SCOPED_TRACE("a read-only file system");
        refused(root + "/ro/kept.txt", EROFS);
    }
    EXPECT_TRUE(std::filesystem::exists(root + "/ro/kept.txt"));
}

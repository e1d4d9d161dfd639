// What a start settles before Qt's platform plug-in runs, without a display: whether a window can be
// opened at all for every platform list the variable can hold (Qt aborts where none starts), and the
// home and runtime folders that an odd environment lacks.

#include "platform/display_check.h"
#include "platform/start_environment.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Sets (or, given nothing, unsets) variables for one case and puts the old values back.
class Variables {
public:
    Variables(std::initializer_list<std::pair<const char*, std::optional<QByteArray>>> values)
    {
        for (const auto& [name, value] : values) {
            if (!m_saved.count(name))
                m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    ~Variables()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<QByteArray>> m_saved;
};

QString unreachable(const char* display)
{
    return QStringLiteral("no window can be opened: the display \u201c%1\u201d does not answer.").arg(QLatin1String(display));
}

// Each platform list is judged as Qt reads it: entries apart at ';' tried in their order, options after
// ':', names in any case; xcb needs its X server, wayland its compositor, linuxfb its frame buffer,
// offscreen and the like nothing;
// a name without a plug-in never starts. Nothing listens at the display ":4711"; a stand-in compositor
// listens at "wayland-test".
TEST(DisplayCheck, EveryPlatformListIsJudgedAsQtTriesIt)
{
    const QString runtime = QString::fromStdString(brambole::test::makeScratchDir("runtime"));
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    QLocalServer compositor;
    ASSERT_TRUE(compositor.listen(runtime + QStringLiteral("/wayland-test")));
    // A file linuxfb may open for reading and writing stands in for a frame buffer device.
    const QString frameBuffer = runtime + QStringLiteral("/fb");
    ASSERT_TRUE(QFile(frameBuffer).open(QIODevice::WriteOnly));
    const QString noPlatform = QStringLiteral("no window can be opened: Qt has no platform plug-in of those named in \u201c%1\u201d.");
    const QString unset = QStringLiteral("no window can be opened: no display is set (neither DISPLAY nor WAYLAND_DISPLAY).");
    struct Case {
        const char* name;
        std::optional<QByteArray> platform, display, wayland;
        QStringList args;
        QString says;  // empty: a window opens
    };
    const Case cases[] = {
        {"offscreen", "offscreen", ":4711", {}, {}, {}},
        {"a name with options", "minimal:enable_fonts:nofonts", ":4711", {}, {}, {}},
        {"a name in capitals", "OffScreen", ":4711", {}, {}, {}},
        {"xcb without its server", "xcb", ":4711", {}, {}, unreachable(":4711")},
        {"xcb with an empty option", "xcb:", ":4711", {}, {}, unreachable(":4711")},
        {"xcb with options", "xcb:foo", ":4711", {}, {}, unreachable(":4711")},
        {"xcb without DISPLAY", "xcb", {}, {}, {}, unset},
        {"a list whose first entry cannot start", "xcb;offscreen", ":4711", {}, {}, {}},
        {"an unknown name before a usable one", "cocoa;offscreen", ":4711", {}, {}, {}},
        {"an unknown name", "foo", ":4711", {}, {}, noPlatform.arg(QStringLiteral("foo"))},
        {"only separators", ";:;", ":4711", {}, {}, noPlatform.arg(QStringLiteral(";:;"))},
        {"options before the name", ":offscreen", ":4711", {}, {}, {}},
        {"wayland while only X is set", "wayland", ":4711", {}, {}, unreachable("wayland-0")},
        {"linuxfb without its frame buffer", "linuxfb:fb=/nonexistent/fb9", ":4711", {}, {},
         QStringLiteral("no window can be opened: the frame buffer \u201c/nonexistent/fb9\u201d cannot be used.")},
        {"linuxfb at a frame buffer it can open", "linuxfb:fb=" + QFile::encodeName(frameBuffer), ":4711", {}, {}, {}},
        {"wayland-egl at its compositor", "wayland-egl", ":4711", "wayland-test", {}, {}},
        {"the first server of a list that answers none is told", "foo;xcb;wayland", ":4711", {}, {}, unreachable(":4711")},
        {"xcb, then the compositor that answers", "xcb;wayland", ":4711", "wayland-test", {}, {}},
        {"-platform before the variable", "offscreen", ":4711", {}, {"a.zip", "-platform", "xcb"}, unreachable(":4711")},
        {"--platform before the variable", "xcb", ":4711", {}, {"--platform", "offscreen"}, {}},
        {"-display before DISPLAY", "xcb", {}, {}, {"-display", ":4712"}, unreachable(":4712")},
        {"none chosen, nothing answers", {}, ":4711", {}, {}, unreachable(":4711")},
        {"none chosen, none set", {}, {}, {}, {}, unset},
        {"none chosen, a compositor answers", {}, ":4711", "wayland-test", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Variables set{{"QT_QPA_PLATFORM", c.platform}, {"DISPLAY", c.display}, {"WAYLAND_DISPLAY", c.wayland},
                            {"WAYLAND_SOCKET", {}}, {"XDG_SESSION_TYPE", {}}, {"QT_QPA_FB_DRM", {}},
                            {"XDG_RUNTIME_DIR", QFile::encodeName(runtime)}};
        EXPECT_EQ(platform::missingDisplayReason(c.args), c.says);
    }
}

// Without HOME the home is the account's; without a runtime folder Qt is given the private folder
// that the single-instance channel uses, so it neither warns nor makes one in the shared /tmp. A runtime
// folder that is named but cannot be used (missing, open to others, a link, another user's) counts as
// none. Values that are set and usable are left alone.
TEST(StartEnvironment, HomeAndRuntimeFolderAreFilledInWhereMissing)
{
    const QString cache = QString::fromStdString(brambole::test::makeScratchDir("cache"));
    const QString channel = cache + QStringLiteral("/Brambole/instance");
    struct passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    const QByteArray accountHome = QFile::encodeName(QDir::cleanPath(QFile::decodeName(account->pw_dir)));
    struct Case {
        const char* name;
        std::optional<QByteArray> home, runtime;
        QByteArray wantHome, wantRuntime;
        std::optional<QByteArray> wayland = {};
        QByteArray wantWayland = {};
    };
    const QByteArray ownRuntime = QFile::encodeName(QString::fromStdString(brambole::test::makeScratchDir("runtime")));
    const QByteArray open = QFile::encodeName(QString::fromStdString(brambole::test::makeScratchDir("open")));
    ASSERT_EQ(::chmod(open.constData(), 0755), 0);
    const QByteArray link = ownRuntime + "-link";
    ASSERT_EQ(::symlink(ownRuntime.constData(), link.constData()), 0);
    std::vector<Case> cases = {
        {"neither", {}, {}, accountHome, QFile::encodeName(channel)},
        {"empty and relative", "", "run/user", accountHome, QFile::encodeName(channel)},
        {"both set", "/somewhere", ownRuntime, "/somewhere", ownRuntime},
        {"a runtime folder that is missing", "/somewhere", ownRuntime + "/gone", "/somewhere", QFile::encodeName(channel)},
        {"a runtime folder open to others", "/somewhere", open, "/somewhere", QFile::encodeName(channel)},
        {"a link to a runtime folder", "/somewhere", link, "/somewhere", QFile::encodeName(channel)},
        // A Wayland socket named relative to a folder that is given up is named by its whole path.
        {"a relative Wayland display", "/somewhere", open, "/somewhere", QFile::encodeName(channel), "wayland-0",
         open + "/wayland-0"},
        {"an absolute Wayland display", "/somewhere", open, "/somewhere", QFile::encodeName(channel), "/run/w-1",
         "/run/w-1"},
        {"a Wayland display in a kept folder", "/somewhere", ownRuntime, "/somewhere", ownRuntime, "wayland-0",
         "wayland-0"},
    };
    // Only root can give a folder to another user.
    if (::geteuid() == 0) {
        const QByteArray theirs = QFile::encodeName(QString::fromStdString(brambole::test::makeScratchDir("theirs")));
        ASSERT_EQ(::chown(theirs.constData(), 65534, 65534), 0);
        cases.push_back({"another user's runtime folder", "/somewhere", theirs, "/somewhere", QFile::encodeName(channel)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(brambole::test::removeScratchTree(cache.toStdString()));
        const Variables set{{"HOME", c.home},
                            {"XDG_RUNTIME_DIR", c.runtime},
                            {"XDG_CACHE_HOME", QFile::encodeName(cache)},
                            {"WAYLAND_DISPLAY", c.wayland}};
        platform::settleStartEnvironment();
        EXPECT_EQ(qgetenv("HOME"), c.wantHome);
        EXPECT_EQ(qgetenv("XDG_RUNTIME_DIR"), c.wantRuntime);
        EXPECT_EQ(qgetenv("WAYLAND_DISPLAY"), c.wantWayland);
        // Nothing is made yet: a start that opens no window leaves no folder behind. The window's
        // start makes the folder it chose, private; one the environment named is left to it.
        EXPECT_FALSE(QFileInfo::exists(cache + QStringLiteral("/Brambole")));
        platform::makeSettledRuntimeFolder();
        struct stat st {};
        if (c.wantRuntime == QFile::encodeName(channel)) {
            ASSERT_EQ(::lstat(c.wantRuntime.constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        } else {
            EXPECT_FALSE(QFileInfo::exists(channel));
        }
    }
}

}  // namespace

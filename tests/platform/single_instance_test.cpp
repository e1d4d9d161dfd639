/*
 * Exercises the single-instance channel a second start uses to hand its files to the running
 * instance. encodeInstanceRequest frames a verb and its paths as a four-byte big-endian length
 * followed by the payload, and decodeInstanceRequest accepts only known verbs spelled exactly,
 * each followed by NUL-terminated, valid UTF-8 absolute paths. singleInstanceSocketPath picks a
 * private folder for the socket, SingleInstanceServer listens there and answers each client with
 * one byte, 'A' or 'R', emitting requestReceived only for accepted requests, and
 * forwardToRunningInstance is the sending side.
 */
#include "platform/single_instance.h"

#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace platform;

QByteArray payloadOf(const QByteArray& message)
{
    // Drops the four-byte length prefix, leaving the bytes decodeInstanceRequest reads.
    return message.mid(4);
}

TEST(SingleInstanceTest, RequestsSurviveTheWire)
{
    // Spaces, non-ASCII letters, glob and shell characters and a leading "--" must all come back
    // byte for byte.
    const InstanceRequest requests[] = {
        {InstanceVerb::Open, {}},
        {InstanceVerb::Extract, {QStringLiteral("/home/u/a.zip"), QStringLiteral("/home/u/ü b/c d.7z")}},
        {InstanceVerb::Compress, {QStringLiteral("/tmp/--switch-like"), QStringLiteral("/x/*?[")}},
        {InstanceVerb::ExtractHere, {QStringLiteral("/home/u/$(touch x) 'q'.zip")}},
    };
    for (const auto& r : requests) {
        const QByteArray message = encodeInstanceRequest(r);
        // The prefix counts only the payload after it, never itself.
        EXPECT_EQ(qFromBigEndian<quint32>(message.constData()), quint32(message.size() - 4));
        EXPECT_EQ(decodeInstanceRequest(payloadOf(message)), r);
    }
}

TEST(SingleInstanceTest, AnythingButAVerbAndAbsolutePathsIsRefused)
{
    struct Case { const char* name; QByteArray payload; };
    // Each payload is the verb, a NUL, then each path ended by a NUL. The lengths are given
    // because the literals hold NULs that a plain char pointer would stop at: "delete\0/a\0" is
    // 6+1+2+1 = 10 bytes.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"unknown verb", QByteArray("delete\0/a\0", 10)},
        {"verb in other case", QByteArray("OPEN\0", 5)},
        {"relative path", QByteArray("open\0a.zip\0", 11)},
        {"empty path", QByteArray("open\0\0", 6)},
        {"not ended by NUL", QByteArray("open\0/a", 7)},
        {"invalid UTF-8", QByteArray("open\0/\xff\xfe\0", 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decodeInstanceRequest(c.payload).has_value());
    }
    // Paths are cleaned, never resolved.
    const auto cleaned = decodeInstanceRequest(QByteArray("extract\0/a/./b/../c.zip\0", 24));
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(cleaned->paths, QStringList{QStringLiteral("/a/c.zip")});
}

// The runtime folder when it is private; otherwise a folder of the user's cache that only the user can
// enter, made so by the listening instance when it is missing and refused when it is open to others or
// is a link.
TEST(SingleInstanceTest, SocketLivesOnlyInAPrivateFolder)
{
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    const std::string dir = brambole::test::makeScratchDir("runtime");
    const QString root = QString::fromStdString(brambole::test::makeScratchDir("channel-cache"));
    const QString runtimeSocket = QString::fromStdString(dir) + QStringLiteral("/brambole.socket");
    enum class Cache { missing, open, link };
    // mode is given to the runtime folder, set says whether XDG_RUNTIME_DIR points at it, inCache
    // says whether the socket is expected under the cache, and usable whether any path is offered.
    struct Case { const char* name; mode_t mode; bool set; Cache cache; bool inCache; bool usable; };
    const Case cases[] = {
        {"private", 0700, true, Cache::missing, false, true},
        {"open to the group", 0750, true, Cache::missing, true, true},
        {"open to all", 0777, true, Cache::missing, true, true},
        {"unset", 0700, false, Cache::missing, true, true},
        {"unset, the cache's folder open to others", 0700, false, Cache::open, true, false},
        {"unset, the cache's folder a link", 0700, false, Cache::link, true, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::chmod(dir.c_str(), c.mode);
        if (c.set)
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir));
        else
            qunsetenv("XDG_RUNTIME_DIR");
        // Each case gets its own cache root, cache1, cache2 and so on, so a folder made by one
        // case's listen cannot change the next.
        const QString cache = root + QStringLiteral("/cache%1").arg(++n);
        const QString folder = cache + QStringLiteral("/Brambole/instance");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
        if (c.cache == Cache::open) {
            ASSERT_TRUE(QDir().mkpath(folder));
            ::chmod(QFile::encodeName(folder).constData(), 0755);
        } else if (c.cache == Cache::link) {
            ASSERT_TRUE(QDir().mkpath(cache + QStringLiteral("/Brambole")));
            ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/elsewhere")));
            // Here the instance folder itself is a symbolic link to another folder.
            ASSERT_TRUE(QFile::link(root + QStringLiteral("/elsewhere"), folder));
        }
        const QString path = singleInstanceSocketPath();
        // An empty path means no folder is fit for the socket.
        EXPECT_EQ(!path.isEmpty(), c.usable);
        if (!c.usable)
            continue;
        EXPECT_EQ(path, c.inCache ? folder + QStringLiteral("/brambole.socket") : runtimeSocket);
        if (c.inCache) {
            // Asking makes nothing; the instance that listens makes the folder, closed to others.
            EXPECT_FALSE(QFileInfo::exists(cache));
            SingleInstanceServer server;
            ASSERT_TRUE(server.listen(path));
            struct stat st {};
            // lstat, so that a link is examined itself and not its target.
            ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
            // Masking with 07777 keeps the set-id and sticky bits too, so the folder must be
            // exactly 0700.
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        }
    }
    // Restores both variables so that later tests see the environment they started with.
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("XDG_CACHE_HOME", savedCache);
}

// Sends raw bytes as a client would and returns the one-byte answer (0 when none came). The server
// answers from this thread's event loop, so the client runs on its own thread.
char sendRaw(const QString& path, const QByteArray& bytes)
{
    // Atomics, since the client thread writes these while this thread polls them.
    std::atomic<char> answer{0};
    std::atomic<bool> done{false};
    std::thread client([&] {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (socket.waitForConnected(3000)) {
            socket.write(bytes);
            socket.waitForBytesWritten(3000);
            char c = 0;
            if (socket.waitForReadyRead(3000) && socket.getChar(&c))
                answer = c;
        }
        done = true;
    });
    // Waiting with qWaitFor keeps this thread's events running; joining at once would block the
    // server until each of the client's three-second timeouts ran out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 15000)) << "the client never finished";
    client.join();
    // Lets the server finish with what the client sent before the caller inspects the spy.
    QCoreApplication::processEvents();
    return answer;
}

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh scratch folder per test, so no socket file is left over from an earlier one.
        path = QString::fromStdString(brambole::test::makeScratchDir("instance")) + QStringLiteral("/test.socket");
        ASSERT_TRUE(server.listen(path));
    }
    QString path;
    SingleInstanceServer server;
};

TEST_F(ServerTest, ASecondStartForwardsItsFiles)
{
    QSignalSpy received(&server, &SingleInstanceServer::requestReceived);
    const InstanceRequest request{InstanceVerb::Extract, {QStringLiteral("/data/a.zip"), QStringLiteral("/data/b c.7z")}};
    std::atomic<int> forwarded{-1};
    // The forwarding call blocks for its answer, which the server sends only from this thread's
    // event loop, so it runs on a thread of its own.
    std::thread second([&] { forwarded = forwardToRunningInstance(path, request) ? 1 : 0; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return forwarded != -1; }, 10000));
    second.join();
    EXPECT_EQ(forwarded, 1);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().first().value<InstanceRequest>(), request);
}

TEST_F(ServerTest, RefusedRequestsAreAnsweredAndNotDelivered)
{
    QSignalSpy received(&server, &SingleInstanceServer::requestReceived);
    // A path that is not absolute is refused by the decoder.
    QByteArray relative = encodeInstanceRequest({InstanceVerb::Open, {QStringLiteral("x")}});
    QByteArray oversized(4, '\0');
    // A header claiming one byte more than kMaxPayload, with no payload after it, is refused on
    // the header alone.
    qToBigEndian<quint32>(quint32(SingleInstanceServer::kMaxPayload + 1), oversized.data());
    // A length of 5 covers "nuke" and its NUL, nine bytes in all.
    QByteArray unknownVerb("\0\0\0\x05" "nuke\0", 9);
    EXPECT_EQ(sendRaw(path, relative), 'R');
    EXPECT_EQ(sendRaw(path, oversized), 'R');
    EXPECT_EQ(sendRaw(path, unknownVerb), 'R');
    EXPECT_EQ(received.size(), 0);
    // The server still serves well-formed requests afterwards.
    EXPECT_EQ(sendRaw(path, encodeInstanceRequest({InstanceVerb::Open, {QStringLiteral("/a")}})), 'A');
    EXPECT_EQ(received.size(), 1);
}

TEST_F(ServerTest, NothingListeningMeansNoForwarding)
{
    const QString other = QFileInfo(path).dir().filePath(QStringLiteral("none.socket"));
    // Neither a path where nothing listens nor an empty path can take the request.
    EXPECT_FALSE(forwardToRunningInstance(other, {InstanceVerb::Open, {}}, 500));
    EXPECT_FALSE(forwardToRunningInstance(QString(), {InstanceVerb::Open, {}}, 500));
}

TEST_F(ServerTest, ALiveInstanceKeepsItsSocketAndAStaleOneIsReplaced)
{
    SingleInstanceServer second;
    EXPECT_FALSE(second.listen(path));  // the first still answers

    // A socket file left by an instance that died: nothing answers on it.
    const QString stale = QFileInfo(path).dir().filePath(QStringLiteral("stale.socket"));
    // Binding and closing a socket leaves its file behind with no listener, as an instance that
    // died would.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, QFile::encodeName(stale).constData(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    SingleInstanceServer third;
    // Nothing answers on the stale file, so the new server may replace it.
    EXPECT_TRUE(third.listen(stale));
}

TEST_F(ServerTest, APeerOfAnotherUserIsRefused)
{
    // Only root can switch the child to another user.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    QSignalSpy received(&server, &SingleInstanceServer::requestReceived);
    // Open the way to the socket for the other user, so that only the server's own check stands.
    ::chmod(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), 0755);
    ::chmod(QFile::encodeName(path).constData(), 0777);
    ::chmod(brambole::test::privateRoot().c_str(), 0755);
    const QByteArray message = encodeInstanceRequest({InstanceVerb::Extract, {QStringLiteral("/etc/passwd")}});
    const QByteArray socketPath = QFile::encodeName(path);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit status; the messages below say what each code means.
    if (child == 0) {
        // Only plain system calls in the child.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, socketPath.constData(), sizeof addr.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            ::_exit(4);
        if (::write(fd, message.constData(), size_t(message.size())) != message.size())
            ::_exit(0);  // the server may already have dropped us
        char answer = 0;
        // Only a read of 'A' counts as acceptance; a closed connection or a refusal exits with 0.
        const ssize_t n = ::read(fd, &answer, 1);
        ::_exit(n == 1 && answer == 'A' ? 1 : 0);
    }
    int status = 0;
    // Polls without blocking while the event loop runs, since the server must handle the child's
    // connection on this thread for the child to finish.
    const bool ended = QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 10000);
    ASSERT_TRUE(ended);
    ::chmod(brambole::test::privateRoot().c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: accepted, 3: could not drop rights, 4: could not connect";
    QCoreApplication::processEvents();
    // A refused peer must never reach requestReceived.
    EXPECT_EQ(received.size(), 0);
}

}  // namespace

#include "platform/single_instance.h"

#include "platform/private_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kConnectionTimeoutMs = 5000;
const char kAccepted = 'A';
const char kRefused = 'R';

const char* verbText(InstanceVerb verb)
{
    switch (verb) {
    case InstanceVerb::Open: return "open";
    case InstanceVerb::Compress: return "compress";
    case InstanceVerb::Extract: return "extract";
    case InstanceVerb::ExtractHere: return "extract-here";
    }
    return "open";
}

std::optional<InstanceVerb> verbFromText(const QByteArray& text)
{
    for (InstanceVerb v : {InstanceVerb::Open, InstanceVerb::Compress, InstanceVerb::Extract, InstanceVerb::ExtractHere})
        if (text == verbText(v))
            return v;
    return std::nullopt;
}

}  // namespace

QByteArray encodeInstanceRequest(const InstanceRequest& request)
{
    QByteArray payload(verbText(request.verb));
    payload.append('\0');
    for (const QString& path : request.paths) {
        payload.append(path.toUtf8());
        payload.append('\0');
    }
    QByteArray message(4, '\0');
    qToBigEndian<quint32>(quint32(payload.size()), message.data());
    return message + payload;
}

std::optional<InstanceRequest> decodeInstanceRequest(const QByteArray& payload)
{
    if (payload.isEmpty() || !payload.endsWith('\0'))
        return std::nullopt;
    QList<QByteArray> fields = payload.left(payload.size() - 1).split('\0');
    auto verb = verbFromText(fields.takeFirst());
    if (!verb)
        return std::nullopt;
    InstanceRequest request{*verb, {}};
    for (const QByteArray& field : fields) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString path = utf8.decode(field);
        if (utf8.hasError() || !path.startsWith(u'/'))
            return std::nullopt;
        request.paths.append(QDir::cleanPath(path));
    }
    return request;
}

namespace {

// A folder only this user can enter: a real folder (not a link), ours, closed to group and others.
bool isPrivateFolder(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
           && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// Where the channel goes without a runtime folder: a folder of its own in the user's cache, private to
// the user. The shared /tmp is never used: another user could have prepared the name there. Only the
// instance that listens makes the folder, so a start that hands its files over or opens no window
// leaves nothing behind; a folder that is already there must be private.
QString cacheChannelFolder()
{
    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (!cache.startsWith('/')) {
        const QByteArray home = qgetenv("HOME");
        if (!home.startsWith('/'))
            return {};
        cache = home + "/.cache";
    }
    const QString folder = QDir::cleanPath(QFile::decodeName(cache) + QStringLiteral("/Brambole/instance"));
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) == 0 && !isPrivateFolder(QFile::encodeName(folder)))
        return {};
    return folder;
}

}  // namespace

bool isUsableRuntimeFolder(const QByteArray& path)
{
    struct stat st {};
    // Private (isPrivateFolder), and open to ourselves.
    return path.startsWith('/') && isPrivateFolder(path) && ::lstat(path.constData(), &st) == 0
           && (st.st_mode & 0777) == S_IRWXU;
}

QString singleInstanceSocketPath()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QString folder;
    if (isUsableRuntimeFolder(runtime))
        folder = QFile::decodeName(runtime);
    else
        folder = cacheChannelFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("brambole.socket"));
}

bool peerIsSameUser(qintptr socketDescriptor)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    return cred.uid == ::geteuid();
}

bool forwardToRunningInstance(const QString& socketPath, const InstanceRequest& request, int timeoutMs)
{
    if (socketPath.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The folder is ours alone, but a listener of another user is never handed our paths.
    if (!peerIsSameUser(socket.socketDescriptor()))
        return false;
    socket.write(encodeInstanceRequest(request));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    char answer = 0;
    return socket.getChar(&answer) && answer == kAccepted;
}

SingleInstanceServer::SingleInstanceServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceServer::acceptConnection);
}

SingleInstanceServer::~SingleInstanceServer()
{
    m_server->close();
}

bool SingleInstanceServer::listen(const QString& socketPath)
{
    if (socketPath.isEmpty())
        return false;
    // The cache's channel folder is made here, by the instance that listens in it.
    const QString folder = QFileInfo(socketPath).path();
    if (!QFileInfo::exists(folder) && (!makePrivateFolders(folder, nullptr) || !isPrivateFolder(QFile::encodeName(folder))))
        return false;
    // Listening puts a new socket file in place of any old one, so first make sure that no instance
    // still answers on it; a file that nobody answers on was left by an instance that died.
    QLocalSocket probe;
    probe.connectToServer(socketPath);
    if (probe.waitForConnected(1000))
        return false;
    QLocalServer::removeServer(socketPath);
    return m_server->listen(socketPath);
}

QString SingleInstanceServer::socketPath() const
{
    return m_server->fullServerName();
}

void SingleInstanceServer::acceptConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QTimer::singleShot(kConnectionTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void SingleInstanceServer::readFrom(QLocalSocket* socket)
{
    if (socket->property("brambole.done").toBool())
        return;
    if (socket->bytesAvailable() < 4)
        return;
    char header[4];
    socket->peek(header, 4);
    const quint32 length = qFromBigEndian<quint32>(header);
    auto finish = [socket](char answer) {
        socket->setProperty("brambole.done", true);
        socket->write(&answer, 1);
        socket->flush();
        socket->disconnectFromServer();
    };
    if (length == 0 || length > quint32(kMaxPayload)) {
        finish(kRefused);
        return;
    }
    if (socket->bytesAvailable() < qint64(4 + length))
        return;
    socket->skip(4);
    const auto request = decodeInstanceRequest(socket->read(length));
    finish(request ? kAccepted : kRefused);
    if (request)
        emit requestReceived(*request);
}

}  // namespace platform

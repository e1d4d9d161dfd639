#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QLocalServer;
class QLocalSocket;

// A second start of the application hands its request to the instance that already runs, over a
// per-user local socket in $XDG_RUNTIME_DIR (or, without one, in a private folder of the user's cache). The running instance only takes requests from a peer of
// its own user, and only a known verb with absolute paths; anything else is refused whole.

namespace platform {

enum class InstanceVerb { Open, Compress, Extract, ExtractHere };

struct InstanceRequest {
    InstanceVerb verb = InstanceVerb::Open;
    QStringList paths;  // absolute, cleaned
    bool operator==(const InstanceRequest&) const = default;
};

// The wire form: a 4-byte big-endian length, then the verb and each path, each ended by a NUL byte.
QByteArray encodeInstanceRequest(const InstanceRequest& request);
// The payload after the length. Refuses an unknown verb, text that is not UTF-8, and relative paths.
std::optional<InstanceRequest> decodeInstanceRequest(const QByteArray& payload);

// Whether `path` can serve as the runtime folder: an absolute path to a real folder (not a link) of ours,
// with mode 0700. Qt takes no other for its own: it warns about one it finds otherwise and makes one in the
// shared /tmp instead.
bool isUsableRuntimeFolder(const QByteArray& path);

// The socket's path: "brambole.socket" in $XDG_RUNTIME_DIR when that folder can be used (above);
// otherwise in "Brambole/instance" of the user's cache ($XDG_CACHE_HOME, else ~/.cache), which
// the listening instance makes with mode 0700. Empty when that folder is there but open to others or a
// link (then every start runs on its own). Asking makes nothing.
QString singleInstanceSocketPath();

// True when the process at the other end of the connected local socket runs as this process's user.
bool peerIsSameUser(qintptr socketDescriptor);

// Hands the request to a running instance; true when that instance took it. Blocks for at most
// timeoutMs; false at once when nothing listens.
bool forwardToRunningInstance(const QString& socketPath, const InstanceRequest& request, int timeoutMs = 3000);

class SingleInstanceServer : public QObject {
    Q_OBJECT
public:
    explicit SingleInstanceServer(QObject* parent = nullptr);
    ~SingleInstanceServer() override;

    // Listens at the path, replacing a socket file that no instance answers on any more; the path's
    // folder is made private first where it is missing.
    bool listen(const QString& socketPath);
    QString socketPath() const;

    static constexpr int kMaxPayload = 1 << 20;

signals:
    void requestReceived(const InstanceRequest& request);

private:
    void acceptConnection();
    void readFrom(QLocalSocket* socket);

    QLocalServer* m_server;
};

}  // namespace platform

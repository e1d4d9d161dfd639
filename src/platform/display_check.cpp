#include "platform/display_check.h"

#include "model/strings.h"

#include <QByteArray>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace platform {
namespace {

bool xServerAnswers(const QByteArray& display)
{
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool answers = connection && xcb_connection_has_error(connection) == 0;
    if (connection)
        xcb_disconnect(connection);
    return answers;
}

// The compositor's socket: WAYLAND_DISPLAY names it in $XDG_RUNTIME_DIR, or is its absolute path.
bool compositorAnswers(QByteArray name)
{
    if (name.isEmpty())
        name = "wayland-0";
    QByteArray path = name;
    if (!name.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (!runtime.startsWith('/'))
            return false;
        path = runtime + '/' + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

}  // namespace

QString missingDisplayReason(const QStringList& arguments)
{
    if (arguments.contains(QStringLiteral("-platform")))
        return {};
    const QByteArray x11 = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    bool reachable = false;
    if (!chosen.isEmpty()) {
        // A list is tried in its order; a platform without a display server (offscreen, vnc, eglfs) is
        // the user's own choice.
        for (const QByteArray& entry : chosen.split(';')) {
            const QByteArray base = entry.left(entry.indexOf(':')).trimmed();
            reachable = reachable
                        || (base == "xcb"                ? !x11.isEmpty() && xServerAnswers(x11)
                            : base.startsWith("wayland") ? compositorAnswers(wayland)
                                                         : true);
        }
    } else {
        // As Qt chooses: X11 where DISPLAY is set, Wayland where WAYLAND_DISPLAY is set or the session
        // says it is a Wayland one; whichever answers.
        const bool tryWayland = !wayland.isEmpty() || qgetenv("XDG_SESSION_TYPE") == "wayland";
        reachable = (!x11.isEmpty() && xServerAnswers(x11)) || (tryWayland && compositorAnswers(wayland))
                    || !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET");
    }
    if (reachable)
        return {};
    if (x11.isEmpty() && wayland.isEmpty())
        return localizedString(QStringLiteral("msg.noDisplayUnset"));
    return localizedString(QStringLiteral("msg.noDisplayUnreachable"))
        .arg(QString::fromLocal8Bit(x11.isEmpty() ? wayland : x11));
}

}  // namespace platform

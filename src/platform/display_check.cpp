#include "platform/display_check.h"

#include "model/strings.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace platform {

DisplayHold::~DisplayHold()
{
    release();
}

void DisplayHold::take(xcb_connection_t* connection)
{
    if (m_connection)
        xcb_disconnect(connection);
    else
        m_connection = connection;
}

void DisplayHold::release()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
}

namespace {

// Whether a server listens where the display names one on this machine: a connection refused by a
// server that is resetting is worth another try, one where nothing listens is not. A display on
// another host (forwarded over ssh, say) is given the tries.
bool localServerListens(const QByteArray& display)
{
    char* host = nullptr;
    int number = 0;
    if (!xcb_parse_display(display.constData(), &host, &number, nullptr))
        return false;
    const QByteArray hostName(host ? host : "");
    std::free(host);
    if (!hostName.isEmpty() && hostName != "unix" && !hostName.startsWith('/'))
        return true;
    const QByteArray path = hostName.startsWith('/') ? hostName : "/tmp/.X11-unix/X" + QByteArray::number(number);
    // The abstract name first, as the X library tries it; a server of this machine listens on both.
    for (const bool abstract : {true, false}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const size_t offset = abstract ? 1 : 0;
        if (offset + size_t(path.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path + offset, path.constData(), size_t(path.size()));
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(path.size()) + (abstract ? 0 : 1));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const bool listens = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
        ::close(fd);
        if (listens)
            return true;
    }
    return false;
}

// A connection to the X server, made with standard error caught: a server that refuses the connection
// states why, and libxcb writes that reason straight to standard error, where it would stand alone and
// repeated; the start tells it once, in its own sentence. The reason lands in `refusal` (empty when the
// server stated none). Nothing else runs yet, so standard error is nobody else's meanwhile.
xcb_connection_t* connectTellingRefusal(const QByteArray& display, QByteArray* refusal)
{
    refusal->clear();
    // Where standard error is closed there is nothing to keep from it, and nothing to take its place.
    const bool errorOpen = ::fcntl(STDERR_FILENO, F_GETFD) != -1;
    const int caught = errorOpen ? ::memfd_create("brambole-x-refusal", MFD_CLOEXEC) : -1;
    const int saved = caught >= 0 ? ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0) : -1;
    const bool redirected = saved >= 0 && ::dup2(caught, STDERR_FILENO) == STDERR_FILENO;
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    if (redirected)
        ::dup2(saved, STDERR_FILENO);
    if (saved >= 0)
        ::close(saved);
    if (caught >= 0) {
        char text[1024];
        const ssize_t length = ::pread(caught, text, sizeof text, 0);
        if (length > 0)
            *refusal = QByteArray(text, qsizetype(length));
        ::close(caught);
    }
    return connection;
}

// An X server that has just lost its last client resets, and drops the connections that come meanwhile
// without a word: where a server listens, the connection is tried again for a while before the display
// is judged unreachable. A refusal the server states (no authorization, too many clients…) is no reset
// and is never tried again: its reason lands in `refusal`.
bool xServerAnswers(const QByteArray& display, DisplayHold* hold, QByteArray* refusal)
{
    constexpr int kTries = 8;
    for (int attempt = 0;; ++attempt) {
        xcb_connection_t* connection = connectTellingRefusal(display, refusal);
        if (connection && xcb_connection_has_error(connection) == 0) {
            if (hold)
                hold->take(connection);
            else
                xcb_disconnect(connection);
            return true;
        }
        if (connection)
            xcb_disconnect(connection);
        if (!refusal->trimmed().isEmpty() || attempt + 1 == kTries || !localServerListens(display))
            return false;
        // 10, 20, 40… ms: about 1.3 s in all.
        ::usleep(useconds_t(10000) << std::min(attempt, 6));
    }
}

// The compositor's socket: WAYLAND_DISPLAY names it in $XDG_RUNTIME_DIR, or is its absolute path.
bool compositorAnswers(const QByteArray& name)
{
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

// The value that follows an option of Qt's own (`-name` or `--name`) in the arguments; empty without one.
QByteArray optionValue(const QStringList& arguments, const char* name)
{
    QByteArray value;
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const QStringView bare = argument.startsWith(QLatin1String("--")) ? QStringView(argument).mid(1) : argument;
        if (bare.size() > 1 && bare.mid(1) == QLatin1String(name) && bare.front() == u'-')
            value = arguments.at(i + 1).toLocal8Bit();
    }
    return value;
}

// What one platform plug-in of the list needs before it can open a window.
enum class Needs { xServer, compositor, frameBuffer, nothing, unknown };

Needs needsOf(const QByteArray& name)
{
    if (name == "xcb")
        return Needs::xServer;
    // wayland, wayland-egl, wayland-xcomposite-glx…: the compositor's client plug-ins.
    if (name.startsWith("wayland"))
        return Needs::compositor;
    // Without its device linuxfb starts all the same and Qt aborts at the first window.
    if (name == "linuxfb")
        return Needs::frameBuffer;
    // Qt's plug-ins that draw without a display server: into memory, to VNC clients, or straight to
    // the graphics device (those give up while Qt starts: see PlatformStartGuard).
    for (const char* own : {"offscreen", "minimal", "vnc", "eglfs", "minimalegl", "vkkhrdisplay"})
        if (name == own)
            return Needs::nothing;
    // Qt knows no other plug-in here: it would try the next name, and abort after the last.
    return Needs::unknown;
}

// A platform list as Qt reads it: entries apart at ';', each a plug-in name and its options apart at
// ':', empty parts skipped; the name in lower case.
QList<QList<QByteArray>> platformEntries(const QByteArray& list)
{
    QList<QList<QByteArray>> entries;
    for (const QByteArray& entry : list.split(';')) {
        QList<QByteArray> parts;
        for (const QByteArray& part : entry.split(':'))
            if (!part.isEmpty())
                parts << part;
        if (parts.isEmpty())
            continue;
        parts.first() = parts.first().toLower();
        entries << parts;
    }
    return entries;
}

// The frame buffer linuxfb draws to: its "fb=" option, else the first of the usual devices; the one
// it would use, and whether it can.
QByteArray frameBufferDevice(const QList<QByteArray>& options, bool* usable)
{
    QByteArray device;
    for (const QByteArray& option : options)
        if (option.startsWith("fb="))
            device = option.mid(3);
    const QList<QByteArray> candidates = device.isEmpty() ? QList<QByteArray>{"/dev/fb0", "/dev/graphics/fb0"}
                                                          : QList<QByteArray>{device};
    for (const QByteArray& candidate : candidates)
        if (::access(candidate.constData(), R_OK | W_OK) == 0) {
            *usable = true;
            return candidate;
        }
    *usable = false;
    return candidates.first();
}

// Why no window can be opened on the display; `refusal` is what its server said when it refused.
QString noDisplayReason(const QByteArray& display, const QByteArray& refusal = {})
{
    if (display.isEmpty())
        return localizedString(QStringLiteral("msg.noDisplayUnset"));
    const QString name = QString::fromLocal8Bit(display);
    if (refusal.trimmed().isEmpty())
        return localizedString(QStringLiteral("msg.noDisplayUnreachable")).arg(name);
    // The server's words as plain text on one line: its line breaks and any control character become spaces.
    QString said = QString::fromLocal8Bit(refusal);
    for (QChar& c : said)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = u' ';
    said = said.simplified();
    if (said.endsWith(u'.'))
        said.chop(1);
    return localizedString(QStringLiteral("msg.noDisplayRefused")).arg(name, said);
}

}  // namespace

QString missingDisplayReason(const QStringList& arguments, DisplayHold* hold)
{
    QByteArray x11 = optionValue(arguments, "display");
    if (x11.isEmpty())
        x11 = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    // Given on the command line, the list takes the place of the variable's.
    QByteArray chosen = optionValue(arguments, "platform");
    if (chosen.isEmpty())
        chosen = qgetenv("QT_QPA_PLATFORM");
    // What the X server said when it refused the connection.
    QByteArray refusal;
    if (chosen.isEmpty()) {
        // As Qt chooses: X11 where DISPLAY is set, Wayland where WAYLAND_DISPLAY is set or the session
        // says it is a Wayland one; whichever answers.
        const bool tryWayland = !wayland.isEmpty() || qgetenv("XDG_SESSION_TYPE") == "wayland";
        if ((!x11.isEmpty() && xServerAnswers(x11, hold, &refusal))
            || (tryWayland && compositorAnswers(wayland.isEmpty() ? "wayland-0" : wayland))
            || !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
            return {};
        return x11.isEmpty() ? noDisplayReason(wayland) : noDisplayReason(x11, refusal);
    }

    // Qt tries the list in its order and takes the first plug-in that starts; when none does, it aborts.
    // The first display server the list named and did not answer is the one the sentence names.
    std::optional<QString> reason;
    for (const QList<QByteArray>& entry : platformEntries(chosen)) {
        switch (needsOf(entry.first())) {
        case Needs::nothing:
            return {};
        case Needs::xServer:
            if (!x11.isEmpty() && xServerAnswers(x11, hold, &refusal))
                return {};
            if (!reason)
                reason = noDisplayReason(x11, refusal);
            break;
        case Needs::compositor: {
            const QByteArray socket = wayland.isEmpty() ? QByteArray("wayland-0") : wayland;
            if (compositorAnswers(socket) || !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
                return {};
            if (!reason)
                reason = noDisplayReason(socket);
            break;
        }
        case Needs::frameBuffer: {
            bool usable = false;
            const QByteArray device = frameBufferDevice(entry.mid(1), &usable);
            // Drawn through the DRM device instead where asked.
            if (usable || !qEnvironmentVariableIsEmpty("QT_QPA_FB_DRM"))
                return {};
            if (!reason)
                reason = localizedString(QStringLiteral("msg.noFrameBuffer")).arg(QString::fromLocal8Bit(device));
            break;
        }
        case Needs::unknown:
            break;
        }
    }
    if (reason)
        return *reason;
    return localizedString(QStringLiteral("msg.noPlatform")).arg(QString::fromLocal8Bit(chosen));
}

QStringList withoutQtGuiOptions(const QStringList& arguments)
{
    static const QStringList withValue = {
        QStringLiteral("platform"),  QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),    QStringLiteral("qwindowgeometry"),    QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("session"),         QStringLiteral("display"),
        QStringLiteral("geometry"),  QStringLiteral("style"),              QStringLiteral("stylesheet")};
    static const QStringList alone = {QStringLiteral("reverse"), QStringLiteral("widgetcount")};
    static const QStringList joined = {QStringLiteral("style="), QStringLiteral("stylesheet="),
                                       QStringLiteral("qmljsdebugger=")};
    QStringList left;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // After "--" every argument is a path of the user's.
        if (argument == QLatin1String("--")) {
            left << arguments.mid(i);
            break;
        }
        // Qt reads "--name" as "-name"; a lone "-" is no option of its.
        const QString name = argument.startsWith(QLatin1String("--")) ? argument.mid(2)
                             : argument.startsWith(u'-')             ? argument.mid(1)
                                                                      : QString();
        if (name.isEmpty()) {
            left << argument;
        } else if (withValue.contains(name)) {
            ++i;  // its value goes with it, as Qt takes it
        } else if (!alone.contains(name)
                   && std::none_of(joined.begin(), joined.end(), [&](const QString& p) { return name.startsWith(p); })) {
            left << argument;
        }
    }
    return left;
}

namespace {

QtMessageHandler g_previousHandler = nullptr;

void endStartOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (g_previousHandler)
            g_previousHandler(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
        return;
    }
    // Qt's own text names the plug-in and what it lacked; its first line is enough.
    const QString line = localizedString(QStringLiteral("msg.noPlatformStarted")).arg(message.section(u'\n', 0, 0));
    std::fprintf(stderr, "brambole: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

PlatformStartGuard::PlatformStartGuard()
{
    g_previousHandler = qInstallMessageHandler(endStartOnFatal);
}

PlatformStartGuard::~PlatformStartGuard()
{
    qInstallMessageHandler(g_previousHandler);
    g_previousHandler = nullptr;
}

}  // namespace platform

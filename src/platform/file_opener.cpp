#include "platform/file_opener.h"

#include "model/strings.h"
#include "platform/desktop_launch.h"
#include "platform/replaceable.h"

#include <QElapsedTimer>
#include <QHash>

namespace platform {
namespace {

class DesktopFileOpener final : public FileOpener {
public:
    bool openFile(const QString& path, const QString& shownName) override
    {
        if (path.isEmpty())
            return false;
        // The desktop is still at a request for this very file made a moment ago (xdg-open asking for its
        // type, looking for an application): that one opens it, or its failure is told, so a key held down
        // or an act told twice starts no second opener beside it. Past that moment a request is the user's
        // own again: where xdg-open waits for the application it started (a desktop it does not know), the
        // file is open and asked for once more, and that application is handed it again.
        const qint64 now = m_clock.elapsed();
        const auto earlier = m_opening.constFind(path);
        if (earlier != m_opening.constEnd() && now - earlier.value() < kSameRequestMs)
            return true;
        m_opening.insert(path, now);
        return startQuietly(QStringLiteral("xdg-open"), {path},
                            localizedString(QStringLiteral("msg.openFailed")).arg(shownName.isEmpty() ? path : shownName),
                            DesktopAct::userAsked,
                            [this, path, now] {
                                const auto it = m_opening.constFind(path);
                                if (it != m_opening.constEnd() && it.value() == now)
                                    m_opening.remove(path);
                            });
    }

private:
    static constexpr qint64 kSameRequestMs = 2000;
    // When the latest opener still running for each file started. GUI thread: the opener is asked there,
    // and told there of an end.
    QHash<QString, qint64> m_opening;
    QElapsedTimer m_clock = [] {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }();
};

DesktopFileOpener g_desktopOpener;
Replaceable<FileOpener> g_opener{g_desktopOpener};

}  // namespace

FileOpener& fileOpener()
{
    return g_opener.get();
}

void setFileOpener(FileOpener* replacement)
{
    g_opener.replace(replacement);
}

}  // namespace platform

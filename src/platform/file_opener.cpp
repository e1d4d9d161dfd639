#include "platform/file_opener.h"

#include "model/strings.h"
#include "platform/desktop_launch.h"
#include "platform/replaceable.h"

#include <QSet>

namespace platform {
namespace {

class DesktopFileOpener final : public FileOpener {
public:
    bool openFile(const QString& path) override
    {
        if (path.isEmpty())
            return false;
        // The desktop is still at an earlier request for this very file (xdg-open asking for its type,
        // looking for an application, or waiting on the one it started): that one opens it, or its
        // failure is told. A key held down, or the same act repeated, starts no second opener beside it.
        if (m_opening.contains(path))
            return true;
        m_opening.insert(path);
        return startQuietly(QStringLiteral("xdg-open"), {path},
                            localizedString(QStringLiteral("msg.openFailed")).arg(path), DesktopAct::userAsked,
                            [this, path] { m_opening.remove(path); });
    }

private:
    // The files whose opener still runs. GUI thread: the opener is asked there, and told there of an end.
    QSet<QString> m_opening;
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

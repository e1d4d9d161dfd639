#include "platform/file_opener.h"

#include "model/strings.h"
#include "platform/desktop_launch.h"
#include "platform/replaceable.h"

namespace platform {
namespace {

class DesktopFileOpener final : public FileOpener {
public:
    bool openFile(const QString& path) override
    {
        if (path.isEmpty())
            return false;
        return startQuietly(QStringLiteral("xdg-open"), {path},
                            localizedString(QStringLiteral("msg.openFailed")).arg(path));
    }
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

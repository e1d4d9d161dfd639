#include "platform/file_opener.h"

#include <QDesktopServices>
#include <QUrl>

#include <atomic>

namespace platform {
namespace {

class DesktopFileOpener final : public FileOpener {
public:
    bool openFile(const QString& path) override
    {
        if (path.isEmpty())
            return false;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

DesktopFileOpener g_desktopOpener;
std::atomic<FileOpener*> g_opener{nullptr};

}  // namespace

FileOpener& fileOpener()
{
    FileOpener* o = g_opener.load();
    return o ? *o : g_desktopOpener;
}

void setFileOpener(FileOpener* replacement)
{
    g_opener.store(replacement);
}

}  // namespace platform

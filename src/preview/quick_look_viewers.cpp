/*
 * Plugs the preview pane's ViewerArea into the quick preview window: installQuickLookViewers
 * registers a factory that each window calls once when it is built, and the adapter shows paths as
 * local files, clearing for folders and empty paths.
 */
#include "preview/quick_look_viewers.h"

#include "preview/quick_look_window.h"
#include "preview/viewer_area.h"
#include "services/file_queries.h"

namespace {

class ViewerAreaContent final : public QuickLookContent {
public:
    explicit ViewerAreaContent(QWidget* parent) : m_area(new ViewerArea(parent)) {}
    QWidget* widget() override { return m_area; }
    void showPath(const QString& strPath) override
    {
        if (strPath.isEmpty() || globalIsLocalDirectoryPath(strPath))
            m_area->clear();
        else
            m_area->showFile(strPath, OperateFileType::LocalNormalFile);
    }
    void clear() override { m_area->clear(); }

private:
    ViewerArea* m_area;  // owned by the window
};

}  // namespace

void installQuickLookViewers()
{
    setQuickLookContentFactory([](QWidget* parent) { return std::make_unique<ViewerAreaContent>(parent); });
}

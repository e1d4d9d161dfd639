// The destinations of the archive pane's "chosen items" submenu: Default follows the extract settings'
// destination ("Ask me" brings up the folder panel), Desktop brings the panel up there when it may not
// be written, the panel opens at the last extract folder, and the folder chosen there becomes the last
// extract folder.

#include "model/settings_records.h"
#include "operations/launcher_services.h"
#include "services/standard_folders.h"
#include "browser_fixtures.h"

#include <QMenu>
#include <gtest/gtest.h>

#include <optional>

using namespace browser_test;

namespace {

// Folder checks and the folder panel: the listed folders may not be written; the panel answers with
// `answer` once (none: the user cancels).
class PanelLaunchers : public LauncherServices {
public:
    PanelLaunchers() { setLauncherServices(this); }
    ~PanelLaunchers() override { setLauncherServices(nullptr); }
    bool checkAccess(const QString& dir) override { return !locked.contains(QDir::cleanPath(dir)); }
    void chooseFolder(const FolderPanelRequest& request, std::function<void(const QString&)> onChosen) override
    {
        panels << request.strDefaultDirPath;
        if (const std::optional<QString> chosen = std::exchange(answer, std::nullopt))
            onChosen(*chosen);
    }
    QStringList locked;
    std::optional<QString> answer;
    QStringList panels;
};

class ChosenExtractMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = _G_;
        root = scratch("chosen-menu") + u'/';
        writeFile(root + "Docs/a.zip", "zip");
        backend.builders[root + "Docs/a.zip"] = [](ZipTree& t) {
            EntryTreeBuilder b(t);
            b.add("top.txt", 5);
        };
        pane.resize(800, 600);
        pane.autoJudgeShowContent(root, "Docs/a.zip", OperateFileType::LocalArchiveFile, ContentSources::workspace);
        ASSERT_TRUE(waitLoaded(pane));
        ASSERT_EQ(pane.m_model->rowCount({}), 1);
        pane.m_ctrlArchiveTable->selectionModel()->setCurrentIndex(
            pane.m_model->index(0, 0, {}), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // No folder that these tests reach may be written: nothing is ever extracted.
        launchers.locked = {root + "Docs", root + "Last", root + "Saved", root + "Picked"};
        _G_.sUserLastSelect.strUncompressStorePath = root + "Last";
        _G_.sUncompressConfig.strSavePath = root + "Saved";
    }
    void TearDown() override { _G_ = saved; }

    void trigger(const QString& name)
    {
        QMenu* menu = pane.menuForItem(pane.m_ctrlArchiveTable, {}, -1);
        ASSERT_TRUE(menu);
        for (QAction* top : menu->actions())
            if (top->menu())
                for (QAction* sub : top->menu()->actions())
                    if (sub->objectName() == name) {
                        sub->trigger();
                        return;
                    }
        FAIL() << "no action " << name.toStdString();
    }

    GlobalConfig saved;
    QString root;
    FakeBackend backend;
    PanelLaunchers launchers;
    ArchiveViewController pane;
};

}  // namespace

TEST_F(ChosenExtractMenu, DefaultFollowsTheExtractDestinationAndThePanelStartsAtTheLastFolder)
{
    const QString desktop = QDir::cleanPath(globalGetDesktopPath());
    launchers.locked << desktop;
    struct Case {
        const char* what;
        SaveWay way;
        const char* action;
        QString panelAt;  // where the (first) panel opens
    };
    const Case cases[] = {
        {"Default, ask me", SaveWay::askMe, "uncompressChooseAsDefaultAtMenu", root + "Last"},
        {"Default, the archive's folder", SaveWay::sameToSource, "uncompressChooseAsDefaultAtMenu", root + "Docs"},
        {"Default, the saved folder", SaveWay::custom, "uncompressChooseAsDefaultAtMenu", root + "Saved"},
        {"Extract to…", SaveWay::sameToSource, "uncompressChooseAsCustomAtMenu", root + "Last"},
        {"Desktop", SaveWay::sameToSource, "uncompressChooseAsDesktopAtMenu", desktop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _G_.sUncompressConfig.iSaveWay = c.way;
        launchers.panels.clear();
        trigger(QString::fromLatin1(c.action));
        ASSERT_FALSE(launchers.panels.isEmpty());
        EXPECT_EQ(QDir::cleanPath(launchers.panels.first()), c.panelAt);
    }
}

TEST_F(ChosenExtractMenu, TheFolderChosenInThePanelIsTheNextStart)
{
    _G_.sUncompressConfig.iSaveWay = SaveWay::askMe;
    launchers.answer = root + "Picked";
    trigger("uncompressChooseAsCustomAtMenu");
    EXPECT_EQ(_G_.sUserLastSelect.strUncompressStorePath, root + "Picked");
    launchers.panels.clear();
    trigger("uncompressChooseAsDefaultAtMenu");
    ASSERT_FALSE(launchers.panels.isEmpty());
    EXPECT_EQ(launchers.panels.first(), root + "Picked");
}

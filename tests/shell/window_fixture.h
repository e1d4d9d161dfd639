#pragma once

// The whole main window as the application puts it together: the workspace, the archive pane and the
// preview, wired to the toolbar and to each other, over the real operations manager and engine, with
// the settings in memory and a sample folder:
//   Sample/a.txt, Sample/c.txt, Sample/entries.zip (docs/one.txt, docs/two.txt, top.txt), Sample/sub/inner.txt

#include "browser/archive_view_controller.h"
#include "browser/operations_backend.h"
#include "itemviews/path_control.h"
#include "model/memory_settings_store.h"
#include "model/settings_records.h"
#include "model/settings_keys.h"
#include "operations/operations_startup.h"
#include "operations/zip_manager.h"
#include "preview/preview_controller.h"
#include "services/file_queries.h"
#include "shell/main_menu_bar.h"
#include "shell/main_view.h"
#include "shell/main_window.h"
#include "shell/selection_hooks.h"
#include "shell/selection_state.h"
#include "shell/window_operation_host.h"
#include "support/test_env.h"
#include "support/wait_until.h"
#include "workspace/workspace_roots.h"
#include "workspace/workspace_view_controller.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace window_test {

// Writes a zip with Python's zipfile: the named entries, or `count` entries under "many/" when given.
inline bool writeZip(const QString& path, const QStringList& entries, int count = 0)
{
    const QString script = QStringLiteral(
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    for name in sys.argv[3:]:\n"
        "        z.writestr(name, 'entry ' + name)\n"
        "    for i in range(int(sys.argv[2])):\n"
        "        z.writestr('many/%06d.txt' % i, '')\n");
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script, path, QString::number(count)} + entries);
    return python.waitForFinished(120000) && python.exitCode() == 0;
}

inline void writeFile(const QString& path, const QByteArray& data = "text")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

inline MemorySettingsStore* installMemoryStore()
{
    auto store = std::make_unique<MemorySettingsStore>();
    MemorySettingsStore* raw = store.get();
    setSettingsStore(std::move(store));
    return raw;
}

struct WindowTest : testing::Test {
    static void SetUpTestSuite() { initOperations(); }

    QString folder = QString::fromStdString(brambole::test::makeScratchDir("window")) + QStringLiteral("/Sample");
    MemorySettingsStore* store = installMemoryStore();
    OperationsArchiveBackend backend;
    ArchiveViewController* archive = new ArchiveViewController;
    PreviewController* preview = new PreviewController;
    WorkspaceViewController* workspace = new WorkspaceViewController;
    MainWindowController window{
        new MainViewController(MainViewController::Panes{workspace, archive, preview}, nullptr)};

    void SetUp() override
    {
        setBrowserArchiveBackend(&backend);
        writeFile(folder + QStringLiteral("/a.txt"));
        writeFile(folder + QStringLiteral("/c.txt"));
        writeFile(folder + QStringLiteral("/sub/inner.txt"));
        ASSERT_TRUE(writeZip(folder + QStringLiteral("/entries.zip"),
                             {QStringLiteral("docs/one.txt"), QStringLiteral("docs/two.txt"), QStringLiteral("top.txt")}));
        workspace->m_sArchiveViewController = archive;
        store->setStringList(UserWorkspaceDirKey::groupkey, {folder});
        workspace->initData(true);
        connectArchivePaneToToolbar(archive);
        connectWorkspacePaneToToolbar(workspace);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, brambole::test::kWindowWaitMs));
    }
    void TearDown() override
    {
        ZipManager::share().waitForWorker();
        QCoreApplication::processEvents();
        g_sCurSelectTableInfo.clearUp();
        setBrowserArchiveBackend(nullptr);
    }

    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000)
    {
        return brambole::test::waitUntil(condition, timeoutMs);
    }
    bool waitLoaded(const std::function<void()>& start)
    {
        QSignalSpy loaded(archive, &ArchiveViewController::contentLoaded);
        start();
        return (loaded.count() > 0 || loaded.wait(60000)) && loaded.last().value(0).toBool();
    }
    // The archive pane shows a folder below the workspace folder ("" for the folder itself), as a click
    // on its row in the workspace does: the path bar starts at the workspace folder's name.
    bool showFolder(const QString& sub = {})
    {
        return waitLoaded([&] {
            archive->closeContentView();
            QString root, shown;
            getSplitFilePath(sub.isEmpty() ? folder : path(sub), folder, root, shown);
            archive->autoJudgeShowContent(root, shown, OperateFileType::LocalDirectory, ContentSources::workspace);
        });
    }
    // The path bar's text for a folder below the workspace folder.
    QString shownPath(const QString& sub = {}) const
    {
        const QString top = QFileInfo(folder).fileName();
        return sub.isEmpty() ? top : top + u'/' + sub;
    }
    void openPreview()
    {
        if (window.mainViewController()->isPreviewCollapsed())
            window.mainViewController()->clickRightButton();
    }
    QModelIndex row(const QString& name, const QModelIndex& parent = {}) const
    {
        OutlineModel* model = archive->m_model;
        for (int r = 0; r < model->rowCount(parent); ++r)
            if (model->index(r, 0, parent).data().toString() == name)
                return model->index(r, 0, parent);
        return {};
    }
    // Selects the rows as a user does, with the outline focused.
    void select(const QStringList& names)
    {
        archive->m_ctrlArchiveTable->setFocus();
        QItemSelectionModel* selection = archive->m_ctrlArchiveTable->selectionModel();
        selection->clearSelection();
        for (const QString& name : names) {
            const QModelIndex index = row(name);
            EXPECT_TRUE(index.isValid()) << name.toStdString();
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
        QCoreApplication::processEvents();
    }
    QAction* item(const char* name) const { return window.menuItems()->action(QLatin1String(name)); }
    QString path(const QString& name) const { return folder + u'/' + name; }
};

// The window whose jobs tell what they tell through its own operation host, as the application's do.
// The host goes and the settings are put back after the test, however it ended.
struct HostedWindowTest : WindowTest {
    const GlobalConfig saved = _G_;
    WindowOperationHost host{&window};

    void SetUp() override
    {
        WindowTest::SetUp();
        ZipManager::share().setHost(&host);
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        ZipManager::share().setHost(nullptr);
        _G_ = saved;
    }
};

}  // namespace window_test

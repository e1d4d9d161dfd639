// The drop choice panel: its control sets by what is dragged and the direction, and its keys while it
// stands over the pane.

#include "dragdrop/drag_view_controller.h"
#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/launcher_services.h"
#include "preview/quick_look_window.h"
#include "drag_fixtures.h"

#include <QApplication>
#include <QRadioButton>
#include <QShortcut>
#include <QTest>
#include <gtest/gtest.h>

using namespace browser_test;

namespace {

// Records the compress requests that reach the operations manager instead of running them.
class CompressRecorder : public LauncherServices {
public:
    CompressRecorder() { setLauncherServices(this); }
    ~CompressRecorder() override { setLauncherServices(nullptr); }
    bool executeCompressOperate(const CompressFileInfo& sCompressInfo, CompressCompletion) override
    {
        requests << sCompressInfo;
        return true;
    }
    QList<CompressFileInfo> requests;
};

}  // namespace

// The panel's control set for what is dragged and the direction: which buttons show, the third one's
// title, the button turned on from the settings, and the way that OK and the default box write.
TEST(DropChoicePanel, ControlSetsByWhatIsDraggedAndDirection)
{
    const QString dir = scratch("panel") + u'/';
    for (const char* name : {"a.zip", "b.7z", "t.txt", "locked/x.txt", "locked/c.zip"})
        writeFile(dir + name);
    QDir().mkpath(dir + "pics");
    const LockedFolderQuery locked(dir + "locked");
    const GlobalConfig saved = _G_;
    using A = ArchiveFileDragWay;
    using N = NorArchiveFileDragWay;
    enum Field { noField, archiveWay, normalWay, mixedWay };
    enum On { noneOn = -1, copyOn, moveOn, thirdOn, fourthOn };
    const struct {
        QStringList files;
        DragType direction;
        DragWayConfig ways;
        DragModel model;
        bool moveShown;
        bool fourthShown;
        const char* third;
        On on;
        Field written;
    } cases[] = {
        {{"t.txt"}, DragType::AppToOutside, {A::askMe, N::package, N::askMe}, DragModel::singleNormalFile, true, true,
         "msg.compress", fourthOn, normalWay},
        {{"t.txt", "pics"}, DragType::OutsideToApp, {A::askMe, N::move, N::askMe}, DragModel::multiNormalFile, true,
         true, "msg.compress", moveOn, normalWay},
        // Moving is not offered for a file that may not be deleted: compress takes the move's place.
        {{"locked/x.txt"}, DragType::OutsideToApp, {A::askMe, N::move, N::askMe}, DragModel::singleNormalFile, false,
         true, "msg.compress", thirdOn, normalWay},
        {{"t.txt"}, DragType::AppToOutside, {A::askMe, N::askMe, N::askMe}, DragModel::singleNormalFile, true, true,
         "msg.compress", thirdOn, normalWay},
        // A mixture is preselected from the other-files way and written to the mixed way.
        {{"a.zip", "t.txt"}, DragType::AppToOutside, {A::askMe, N::copy, N::package}, DragModel::multiMixFile, true,
         true, "msg.compress", copyOn, mixedWay},
        {{"a.zip"}, DragType::AppToOutside, {A::copy, N::askMe, N::askMe}, DragModel::singleArchiveFile, true, false,
         "msg.extract", copyOn, archiveWay},
        {{"a.zip", "b.7z"}, DragType::OutsideToApp, {A::move, N::askMe, N::askMe}, DragModel::multiArchiveFile, true,
         false, "msg.extractOnly", moveOn, archiveWay},
        {{"a.zip"}, DragType::OutsideToApp, {A::askMe, N::askMe, N::askMe}, DragModel::singleArchiveFile, true, false,
         "msg.extractOnly", thirdOn, archiveWay},
        // An archive that may not be moved: extract is turned on, as it is what OK then runs.
        {{"locked/c.zip"}, DragType::AppToOutside, {A::move, N::askMe, N::askMe}, DragModel::singleArchiveFile, false,
         false, "msg.extract", thirdOn, archiveWay},
        // Only empty paths: no control set, nothing on, nothing written.
        {{""}, DragType::AppToOutside, {A::copy, N::copy, N::copy}, DragModel::none, true, true, "msg.compress",
         noneOn, noField},
    };
    for (const auto& c : cases) {
        const std::string what = c.files.join(u',').toStdString();
        QStringList files;
        for (const QString& file : c.files)
            files << (file.isEmpty() ? file : dir + file);
        _G_.sDragDropConfig.sAppToOutside = {A::askMe, N::askMe, N::askMe};
        _G_.sDragDropConfig.sOutsideToApp = _G_.sDragDropConfig.sAppToOutside;
        (c.direction == DragType::AppToOutside ? _G_.sDragDropConfig.sAppToOutside
                                               : _G_.sDragDropConfig.sOutsideToApp) = c.ways;
        DragViewController panel;
        panel.setDragParameter(c.direction, nullptr, {}, files, dir);
        panel.initCtrl();
        EXPECT_EQ(panel.getDragModel(), c.model) << what;
        EXPECT_FALSE(panel.m_ctrlCopy->isHidden()) << what;
        EXPECT_EQ(!panel.m_ctrlMove->isHidden(), c.moveShown) << what;
        EXPECT_FALSE(panel.m_ctrlCompressOrExtract->isHidden()) << what;
        EXPECT_EQ(!panel.m_ctrlPackageOrView->isHidden(), c.fourthShown) << what;
        EXPECT_EQ(panel.m_ctrlCompressOrExtract->text(), localizedString(c.third)) << what;
        const QRadioButton* buttons[] = {panel.m_ctrlCopy, panel.m_ctrlMove, panel.m_ctrlCompressOrExtract,
                                         panel.m_ctrlPackageOrView};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(buttons[i]->isChecked(), i == c.on) << what << " button " << i;

        // The choice goes into the direction's half, in the field of the dragged kind, and nowhere else.
        DragDropConfig all;
        all.sAppToOutside = {A::askMe, N::askMe, N::askMe};
        all.sOutsideToApp = all.sAppToOutside;
        DragDropConfig written = all;
        panel.getUserSelectOperate(written);
        const DragWayConfig& half =
            c.direction == DragType::AppToOutside ? written.sAppToOutside : written.sOutsideToApp;
        const DragWayConfig& otherHalf =
            c.direction == DragType::AppToOutside ? written.sOutsideToApp : written.sAppToOutside;
        EXPECT_EQ(half.iArchiveDragWay != A::askMe, c.written == archiveWay) << what;
        EXPECT_EQ(half.iNorArchiveDragWay != N::askMe, c.written == normalWay) << what;
        EXPECT_EQ(half.iMixFileDragWay != N::askMe, c.written == mixedWay) << what;
        EXPECT_EQ(otherHalf, all.sAppToOutside) << what;
    }
    _G_ = saved;
}

// The panel's keys while it stands over the pane that shows a folder, the outline having had the focus:
// the panel takes the keyboard when it opens, Return answers OK and Escape cancels, Space acts on the
// focused control and Tab moves between the controls; no key reaches the pane behind it (the outline's
// own keys open the selected row and show it in the quick preview).
TEST(DropChoicePanel, KeysWhileItStandsOverThePane)
{
    const QString root = scratch("panel-keys") + u'/';
    for (const char* name : {"Shown/here.txt", "Out/a.txt"})
        writeFile(root + name);
    QDir().mkpath(root + "Shown/sub");
    const GlobalConfig saved = _G_;
    using A = ArchiveFileDragWay;
    using N = NorArchiveFileDragWay;
    ArchiveViewController pane;
    pane.resize(800, 600);
    pane.show();
    pane.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
    pane.showLocalFileContent(root + "Shown");
    ASSERT_TRUE(waitLoaded(pane));
    int opened = 0;
    auto* open = new QShortcut(QKeySequence(Qt::Key_Return), pane.m_ctrlArchiveTable, nullptr, nullptr, Qt::WidgetShortcut);
    QObject::connect(open, &QShortcut::activated, [&] { ++opened; });
    selectRows(pane, {"here.txt"});

    CompressRecorder recorder;
    enum Ends { staysOpen, ok, cancelled };
    const struct {
        const char* keys;
        std::function<void(DragViewController&)> before;
        Ends ends;
        N chosen;        // the way OK runs into the shown folder
        N stored;        // the setting afterwards
    } cases[] = {
        {"Return", {}, ok, N::compress, N::askMe},
        {"Enter", {}, ok, N::compress, N::askMe},
        {"Escape", {}, cancelled, N::askMe, N::askMe},
        {"Space", [](DragViewController& p) { p.m_ctrlMove->setFocus(); }, staysOpen, N::askMe, N::askMe},
        {"Space Return", [](DragViewController& p) { p.m_ctrlCopy->setFocus(); }, ok, N::copy, N::askMe},
        {"Tab Space", {}, staysOpen, N::askMe, N::compress},
        {"Tab Tab Space", {}, cancelled, N::askMe, N::askMe},
        {"Tab Tab Tab Space", {}, ok, N::compress, N::askMe},
        {"Backtab Space", {}, ok, N::compress, N::askMe},
    };
    const QHash<QString, int> keyOf{{"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Escape", Qt::Key_Escape},
                                    {"Space", Qt::Key_Space},   {"Tab", Qt::Key_Tab},     {"Backtab", Qt::Key_Backtab}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        _G_.sDragDropConfig.sOutsideToApp = {A::askMe, N::askMe, N::askMe};
        pane.m_ctrlArchiveTable->setFocus();
        recorder.requests.clear();
        QPointer<DragViewController> panel =
            popupDragViewController(DragType::OutsideToApp, &pane, {pane.m_model->showItem()}, {root + "Out/a.txt"},
                                    root + "Shown", pane.m_ctrlArchiveTable->visualRect(pane.m_model->index(0, 0)));
        ASSERT_TRUE(panel);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        // The focus is on the choice that is on.
        EXPECT_EQ(QApplication::focusWidget(), panel->m_ctrlCompressOrExtract);
        if (c.before)
            c.before(*panel);
        // Each key goes where a user's key goes: to the control that has the focus.
        for (const QString& key : QString::fromLatin1(c.keys).split(u' ')) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus);
            QTest::keyClick(focus, Qt::Key(keyOf.value(key)), key == "Backtab" ? Qt::ShiftModifier : Qt::NoModifier);
        }
        QCoreApplication::processEvents();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(panel && panel->isVisible(), c.ends == staysOpen);
        // A copy is made by the job itself; a compress request is only recorded.
        const bool copied = QFile::remove(root + "Shown/a.txt");
        const bool compressed = recorder.requests.size() == 1 && recorder.requests.first().bIsCompress
                                && recorder.requests.first().strStorePath == root + "Shown";
        EXPECT_EQ(copied, c.ends == ok && c.chosen == N::copy);
        EXPECT_EQ(compressed, c.ends == ok && c.chosen == N::compress);
        EXPECT_EQ(recorder.requests.size(), compressed ? 1 : 0);
        if (c.keys == std::string("Space")) {
            EXPECT_TRUE(panel->m_ctrlMove->isChecked());
        }
        EXPECT_EQ(_G_.sDragDropConfig.sOutsideToApp.iNorArchiveDragWay, c.stored);
        EXPECT_EQ(opened, 0);
        EXPECT_TRUE(!pane.quickLookWindow() || !pane.quickLookWindow()->isVisible());
        if (panel)
            panel->close();
        QCoreApplication::processEvents();
    }
    _G_ = saved;
}

// The drop choice panel: its control sets by what is dragged and the direction, and its keys while it
// stands over the pane.

#include "dragdrop/drag_view_controller.h"
#include "model/settings_records.h"
#include "model/strings.h"
#include "platform/access_query.h"
#include "drag_fixtures.h"

#include <QRadioButton>
#include <gtest/gtest.h>

using namespace browser_test;

namespace {

// Refuses writing into one folder, so that what lies in it may not be deleted.
class LockedFolderQuery : public platform::AccessQuery {
public:
    explicit LockedFolderQuery(QString folder) : m_folder(std::move(folder)) { platform::setAccessQuery(this); }
    ~LockedFolderQuery() override { platform::setAccessQuery(nullptr); }
    bool allows(const QString& path, int rights) override
    {
        return !(QDir::cleanPath(path) == m_folder && (rights & MayWrite));
    }

private:
    QString m_folder;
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
        panel.setDragParameter(c.direction, files, dir);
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

/*
 * Runs the drop choice panel from set-up to answer. setDragParameter, and for a drag out
 * setDragOutRequest, stores the drag. initCtrl sorts the paths into a kind and shows the radio
 * buttons that kind allows, preselected from the direction's half of the global drag settings, and
 * presentAt places and shows the popup. OK lays the choice over a copy of those settings and runs
 * the drop or schedules the drag out, while the default box writes the choice into the global
 * settings and saves them. Every close deletes the panel.
 */
#include "dragdrop/drag_view_controller.h"

#include "dragdrop/archive_drop.h"
#include "dragdrop/drag_out.h"
#include "dragdrop/drop_pane.h"
#include "model/settings_saving.h"
#include "model/settings_store.h"
#include "model/strings.h"
#include "operations/zip_manager.h"
#include "services/file_queries.h"
#include "services/path_strings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Looks the key up in the localized strings; every label of the panel comes from here.
QString text(const char* key)
{
    return localizedString(QString::fromLatin1(key));
}

}  // namespace

DragViewController::DragViewController(QWidget* parent) : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("DragViewController"));
    setFrameShape(QFrame::StyledPanel);
    // Closing from OK, Cancel or the keys therefore also frees the panel, so nothing that runs
    // after a close may use its members.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    m_ctrlFileLabel = new QLabel(this);
    m_ctrlDragDstPath = new QLabel(this);
    // File names are shown as they are, never as markup.
    m_ctrlFileLabel->setTextFormat(Qt::PlainText);
    m_ctrlDragDstPath->setTextFormat(Qt::PlainText);
    layout->addWidget(m_ctrlFileLabel);
    layout->addWidget(m_ctrlDragDstPath);
    // One radio group; a hidden button simply leaves the column, so the others close the gap.
    auto* group = new QButtonGroup(this);
    m_ctrlCopy = new QRadioButton(text("msg.copy"), this);
    m_ctrlMove = new QRadioButton(text("msg.move"), this);
    m_ctrlCompressOrExtract = new QRadioButton(text("msg.compress"), this);
    m_ctrlPackageOrView = new QRadioButton(text("msg.package"), this);
    for (QRadioButton* button : {m_ctrlCopy, m_ctrlMove, m_ctrlCompressOrExtract, m_ctrlPackageOrView}) {
        group->addButton(button);
        layout->addWidget(button);
    }
    auto* defaultBox = new QCheckBox(text("msg.setAsDefaultDragWay"), this);
    defaultBox->setObjectName(QStringLiteral("defaultBox"));
    layout->addWidget(defaultBox);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(text("msg.cancel"), this);
    auto* ok = new QPushButton(text("msg.ok"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    // toggled fires only on a change, so the choice saved is the one that is on when the box is
    // ticked; a later change of button is not saved unless the box is ticked again.
    connect(defaultBox, &QCheckBox::toggled, this, &DragViewController::clickDefaultButton);
    connect(ok, &QPushButton::clicked, this, &DragViewController::clickOKButton);
    connect(cancel, &QPushButton::clicked, this, &DragViewController::clickCancelButton);
}

void DragViewController::setDragParameter(DragType iDragType, DropPane* sArchiveViewController,
                                          const QList<TreeItemPtr>& sDragItems, const QStringList& sDragFiles,
                                          const QString& strDropDesPath)
{
    m_iDragType = iDragType;
    // The pane is held through DropPaneRef, so a pane that goes before OK leaves it empty instead
    // of dangling.
    m_sArchiveViewController = sArchiveViewController;
    m_sDragTreeItems = sDragItems;
    m_sDragFiles = sDragFiles;
    m_strDropDesPath = strDropDesPath;
}

void DragViewController::setDragOutRequest(const DragOutRequest& sRequest, Qt::DropActions allowed)
{
    m_sDragOutRequest = sRequest;
    m_iAllowedActions = allowed;
}

void DragViewController::initCtrl()
{
    // With no paths nothing is set up: the model stays none, the labels stay empty and every
    // button keeps its constructor text and state.
    if (m_sDragFiles.isEmpty())
        return;
    // The model must be known before moveShowControls, which picks the controls by it.
    m_iDragModel = getDragModel();
    moveShowControls();
    QString what = text("msg.dragAndDropColon") + globalGetNameOfFilePath(m_sDragFiles.first());
    if (m_sDragFiles.size() > 1)
        what += text("msg.moreFilesThumbnail");
    m_ctrlFileLabel->setText(what);
    m_ctrlDragDstPath->setText(text("msg.toColon") + m_strDropDesPath);
}

DragModel DragViewController::getDragModel() const
{
    bool archive = false;
    bool other = false;
    // Empty paths are skipped for the kind but still count in the sizes below, so ["", "b.txt"]
    // gives multiNormalFile, and a list of only empty paths gives none.
    for (const QString& path : m_sDragFiles) {
        if (path.isEmpty())
            continue;
        (ZipManager::isArchiveFilePackage(path) ? archive : other) = true;
    }
    // A set with at least one archive and at least one other path is a mixture, whatever its size.
    if (archive && other)
        return DragModel::multiMixFile;
    if (other)
        return m_sDragFiles.size() < 2 ? DragModel::singleNormalFile : DragModel::multiNormalFile;
    if (archive)
        return m_sDragFiles.size() < 2 ? DragModel::singleArchiveFile : DragModel::multiArchiveFile;
    return DragModel::none;
}

const DragWayConfig& DragViewController::currentHalf(const DragDropConfig& config) const
{
    return m_iDragType == DragType::OutsideToApp ? config.sOutsideToApp : config.sAppToOutside;
}

void DragViewController::moveShowControls()
{
    // Move needs both the drag's allowed actions, which stay copy and move for a drop into the
    // pane, and every path deletable; one undeletable path hides it for the whole set.
    const bool supportMove = m_iAllowedActions.testFlag(Qt::MoveAction) && globalIsAllFilesDeletable(m_sDragFiles);
    switch (m_iDragModel) {
    case DragModel::singleNormalFile:
    case DragModel::multiNormalFile:
    // A mixture gets the normal-file set of controls.
    case DragModel::multiMixFile: showSingleNormalFileNeedControl(supportMove); break;
    case DragModel::singleArchiveFile: showArchiveFileNeedControl(true, supportMove); break;
    case DragModel::multiArchiveFile: showArchiveFileNeedControl(false, supportMove); break;
    case DragModel::none: break;
    }
}

void DragViewController::hideAllCheckButtons(bool bHide)
{
    for (QRadioButton* button : {m_ctrlCopy, m_ctrlMove, m_ctrlCompressOrExtract, m_ctrlPackageOrView})
        button->setHidden(bHide);
}

void DragViewController::showSingleNormalFileNeedControl(bool bSupportMove)
{
    // The buttons are shared between kinds, so their hidden state and the two changeable texts are
    // reset first.
    hideAllCheckButtons(false);
    m_ctrlCompressOrExtract->setText(text("msg.compress"));
    m_ctrlPackageOrView->setText(text("msg.package"));
    // A mixture is preselected from the other-files way, while the choice is stored as the mixed way.
    NorArchiveFileDragWay way = currentHalf(_G_.sDragDropConfig).iNorArchiveDragWay;
    // A stored move that cannot be offered falls back to compress, so the preselected button is
    // always a visible one.
    if (!bSupportMove && way == NorArchiveFileDragWay::move)
        way = NorArchiveFileDragWay::compress;
    switch (way) {
    case NorArchiveFileDragWay::copy: m_ctrlCopy->setChecked(true); break;
    case NorArchiveFileDragWay::move: m_ctrlMove->setChecked(true); break;
    case NorArchiveFileDragWay::package: m_ctrlPackageOrView->setChecked(true); break;
    // Covers compress and any other stored value.
    default: m_ctrlCompressOrExtract->setChecked(true); break;
    }
    m_ctrlMove->setVisible(bSupportMove);
}

void DragViewController::showArchiveFileNeedControl(bool /*bSingleFile*/, bool bSupportMove)
{
    hideAllCheckButtons(false);
    // The third button reads extract-only for a drop into the pane and extract for a drag out.
    m_ctrlCompressOrExtract->setText(
        text(m_iDragType == DragType::OutsideToApp ? "msg.extractOnly" : "msg.extract"));
    m_ctrlPackageOrView->hide();
    ArchiveFileDragWay way = currentHalf(_G_.sDragDropConfig).iArchiveDragWay;
    // Moving files that may not be deleted is not offered: extract takes its place.
    if (!bSupportMove && way == ArchiveFileDragWay::move)
        way = ArchiveFileDragWay::uncompressOnly;
    switch (way) {
    case ArchiveFileDragWay::copy: m_ctrlCopy->setChecked(true); break;
    case ArchiveFileDragWay::move: m_ctrlMove->setChecked(true); break;
    // uncompressOnly and any other stored value check the extract button.
    default: m_ctrlCompressOrExtract->setChecked(true); break;
    }
    m_ctrlMove->setVisible(bSupportMove);
}

NorArchiveFileDragWay DragViewController::getSingleNormalFileSelectOpreate() const
{
    if (m_ctrlCopy->isChecked())
        return NorArchiveFileDragWay::copy;
    // A move that is checked but hidden is passed over, so a stale check cannot yield a move.
    if (m_ctrlMove->isChecked() && !m_ctrlMove->isHidden())
        return NorArchiveFileDragWay::move;
    if (m_ctrlCompressOrExtract->isChecked())
        return NorArchiveFileDragWay::compress;
    return NorArchiveFileDragWay::package;
}

ArchiveFileDragWay DragViewController::getSingleArchiveFileSelectOpreate() const
{
    if (m_ctrlCopy->isChecked())
        return ArchiveFileDragWay::copy;
    if (m_ctrlMove->isChecked() && !m_ctrlMove->isHidden())
        return ArchiveFileDragWay::move;
    // Anything other than copy or a visible move reads as extract.
    return ArchiveFileDragWay::uncompressOnly;
}

void DragViewController::getUserSelectOperate(DragDropConfig& sDragDropConfig) const
{
    DragWayConfig& half =
        m_iDragType == DragType::OutsideToApp ? sDragDropConfig.sOutsideToApp : sDragDropConfig.sAppToOutside;
    switch (m_iDragModel) {
    case DragModel::singleNormalFile:
    case DragModel::multiNormalFile: half.iNorArchiveDragWay = getSingleNormalFileSelectOpreate(); break;
    case DragModel::singleArchiveFile:
    case DragModel::multiArchiveFile: half.iArchiveDragWay = getSingleArchiveFileSelectOpreate(); break;
    // A mixture is read with the normal-file buttons but stored in its own field, iMixFileDragWay.
    case DragModel::multiMixFile: half.iMixFileDragWay = getSingleNormalFileSelectOpreate(); break;
    case DragModel::none: break;
    }
}

void DragViewController::clickDefaultButton(bool bChecked)
{
    if (!bChecked)
        return;
    // Writes into the global settings, not a copy, and saves the whole group at once, before OK or
    // Cancel; Cancel does not undo it.
    getUserSelectOperate(_G_.sDragDropConfig);
    saveSettingsGroup(settingsStore(), _G_.sDragDropConfig);
}

void DragViewController::clickOKButton()
{
    // A copy: the choice drives this run only, and the global settings change only through the
    // default box.
    DragDropConfig config = _G_.sDragDropConfig;
    getUserSelectOperate(config);
    // For a drop into the pane the target row is the first stored item, or a null item when none
    // was given.
    if (m_iDragType == DragType::OutsideToApp) {
        // Into the drop folder the panel names, also when the target row went meanwhile: the folder is
        // known. With the pane gone there are no rows to show the result in, and nothing runs.
        if (m_sArchiveViewController)
            processDragFromOutsideToApp(*m_sArchiveViewController.get(), m_sDragTreeItems.value(0), m_sDragFiles,
                                        config, m_strDropDesPath);
    } else if (m_sDragOutRequest.sSourceView) {
        // The drag starts once the panel is gone, so that nothing of it stands between the pointer and
        // the place where the user drops.
        QTimer::singleShot(0, qApp, [request = m_sDragOutRequest, config, allowed = m_iAllowedActions] {
            // The lambda holds copies and uses qApp as its context because the close below deletes
            // the panel before it runs; the source view is checked again since it may be gone by
            // then.
            if (request.sSourceView)
                processDragFromAppToOutside(request, config, allowed);
        });
    }
    // Deletes the panel (WA_DeleteOnClose), so nothing may follow that uses it.
    close();
}

void DragViewController::clickCancelButton()
{
    close();
}

void DragViewController::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: clickOKButton(); break;
    case Qt::Key_Escape: clickCancelButton(); break;
    default: break;
    }
    event->accept();
}

void DragViewController::presentAt(QWidget* anchor, const QRect& rPopover)
{
    // Sizing first gives the width and height that the placement below relies on.
    adjustSize();
    // Below the rows it asks about; above them where the screen has no room below, and always whole on
    // the screen, as a popover keeps itself: a panel partly off the screen cannot be answered.
    const QPoint below = anchor->mapToGlobal(QPoint(rPopover.left(), rPopover.bottom()));
    QPoint at = below;
    if (const QScreen* screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        // QRect::bottom() is the last row, hence the +1: with a room whose bottom is 1079 and a
        // panel 200 high, y 950 would end at 1150, past 1080, so the panel goes above the rect's
        // top.
        if (at.y() + height() > room.bottom() + 1)
            at.setY(anchor->mapToGlobal(rPopover.topLeft()).y() - height());
        // std::max keeps the upper bound at or above the lower one, as std::clamp requires, so a
        // panel wider or taller than the screen is pinned to its left or top edge.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - height())));
    }
    move(at);
    // A popup without a focused control leaves the keyboard's focus where it was: the pane's own keys
    // (open, quick look) would answer instead of the panel. The choice that is on takes it, as Tab
    // would bring it there; with no choice on, OK does.
    QWidget* focus = findChild<QPushButton*>(QStringLiteral("ok"));
    for (QRadioButton* button : {m_ctrlCopy, m_ctrlMove, m_ctrlCompressOrExtract, m_ctrlPackageOrView}) {
        if (!button->isHidden() && button->isChecked()) {
            focus = button;
            break;
        }
    }
    focus->setFocus(Qt::PopupFocusReason);
    show();
}

DragViewController* popupDragViewController(DragType iDragType, DropPane* sViewController,
                                            const QList<TreeItemPtr>& sDragItems, const QStringList& sDragFiles,
                                            const QString& strDropDesPath, const QRect& sPopoverRect)
{
    // Without a pane no panel is made and the caller gets null.
    if (!sViewController)
        return nullptr;
    // Parented to the pane widget; it deletes itself on close, so the returned pointer is valid
    // only until then.
    auto* panel = new DragViewController(sViewController->dropPaneWidget());
    panel->setDragParameter(iDragType, sViewController, sDragItems, sDragFiles, strDropDesPath);
    // Order matters: parameters, then set-up, then placement, which sizes the panel with its
    // buttons already shown or hidden.
    panel->initCtrl();
    panel->presentAt(sViewController->dropPanelAnchor(), sPopoverRect);
    return panel;
}

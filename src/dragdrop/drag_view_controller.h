#pragma once

// The drop choice panel: a small transient popup that asks what to do with dragged files (copy, move,
// compress or package; for archives copy, move or extract), runs the chosen way once through the same
// operations that the drag settings drive, and with its default box stores the choice as the drag
// setting for that kind and direction.

#include "dragdrop/drag_out_data.h"
#include "model/settings_records.h"
#include "model/tree_item.h"

#include <QFrame>
#include <QStringList>

class DropPane;
class QKeyEvent;
class QLabel;
class QRadioButton;

enum class DragType { AppToOutside, OutsideToApp };
enum class DragModel { none, singleNormalFile, singleArchiveFile, multiNormalFile, multiArchiveFile, multiMixFile };

class DragViewController : public QFrame {
    Q_OBJECT
public:
    explicit DragViewController(QWidget* parent = nullptr);

    // Must come before the panel is shown: the controls are set up from it once. For a drop into the
    // archive pane: that pane, the drop target item as the only item, the dropped paths and the drop
    // folder, where OK runs the chosen way. For a drag out: the dragged paths and the words for where
    // they go; the drag itself comes with setDragOutRequest.
    void setDragParameter(DragType iDragType, DropPane* sArchiveViewController, const QList<TreeItemPtr>& sDragItems,
                          const QStringList& sDragFiles, const QString& strDropDesPath);
    // A drag out of a pane: OK starts this drag with the chosen way, offering no more than `allowed` of
    // copy and move. Without a move among them (a pane's own folders stay where they are) moving is not
    // offered, whatever the files' rights allow. Before the set-up too.
    void setDragOutRequest(const DragOutRequest& sRequest, Qt::DropActions allowed);
    void initCtrl();
    // Shows the panel below rPopover's left corner in anchor's coordinates, with the keyboard: the focus
    // on the choice that is on, so that Space, Tab, Return and Escape work in the panel and none of them
    // reaches the pane behind it.
    void presentAt(QWidget* anchor, const QRect& rPopover);

    DragModel getDragModel() const;
    // The control set for what is dragged; moving is offered only when every file may be deleted and
    // the pane lets its files go.
    void moveShowControls();
    void hideAllCheckButtons(bool bHide);
    // Other files and mixtures: copy, move, compress, package.
    void showSingleNormalFileNeedControl(bool bSupportMove);
    // Archives: copy, move, extract; one archive or several get the same set.
    void showArchiveFileNeedControl(bool bSingleFile, bool bSupportMove);
    NorArchiveFileDragWay getSingleNormalFileSelectOpreate() const;
    ArchiveFileDragWay getSingleArchiveFileSelectOpreate() const;
    // Writes the current choice into the direction's half of the configuration, in the field of the
    // dragged kind; the other ways keep their values.
    void getUserSelectOperate(DragDropConfig& sDragDropConfig) const;

    void clickDefaultButton(bool bChecked);
    void clickOKButton();
    void clickCancelButton();

    QRadioButton* m_ctrlCopy = nullptr;
    QRadioButton* m_ctrlMove = nullptr;
    QRadioButton* m_ctrlCompressOrExtract = nullptr;
    QRadioButton* m_ctrlPackageOrView = nullptr;
    QLabel* m_ctrlFileLabel = nullptr;
    QLabel* m_ctrlDragDstPath = nullptr;

protected:
    // Return and Enter answer OK (the default button), Escape cancels; a key the focused control leaves
    // is taken here, never passed on.
    void keyPressEvent(QKeyEvent* event) override;

private:
    const DragWayConfig& currentHalf(const DragDropConfig& config) const;

    QString m_strDropDesPath;
    QStringList m_sDragFiles;
    DragType m_iDragType = DragType::AppToOutside;
    DragModel m_iDragModel = DragModel::none;
    // Drop into the pane: the drop target item. Held as the panel's own, while the pane is held weakly.
    QList<TreeItemPtr> m_sDragTreeItems;
    DropPaneRef m_sArchiveViewController;
    // Drag out: the drag that OK starts and the actions it may offer.
    DragOutRequest m_sDragOutRequest;
    Qt::DropActions m_iAllowedActions = Qt::CopyAction | Qt::MoveAction;
};

// Opens a fresh panel for a drop on the pane, at sPopoverRect in the pane's outline viewport: the drop
// target item as the only item, the dropped paths and the drop folder. Its OK runs the chosen way there.
DragViewController* popupDragViewController(DragType iDragType, DropPane* sViewController,
                                            const QList<TreeItemPtr>& sDragItems, const QStringList& sDragFiles,
                                            const QString& strDropDesPath, const QRect& sPopoverRect);

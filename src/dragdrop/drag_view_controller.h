#pragma once

// The drop choice panel: a small transient popup that asks what to do with dragged files (copy, move,
// compress or package; for archives copy, move or extract), runs the chosen way once, and with its
// default box stores the choice as the drag setting for that kind and direction.

#include "dragdrop/drag_out.h"
#include "model/settings_records.h"
#include "model/tree_item.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>

class ArchiveViewController;
class QLabel;
class QRadioButton;

enum class DragType { AppToOutside, OutsideToApp };
enum class DragModel { none, singleNormalFile, singleArchiveFile, multiNormalFile, multiArchiveFile, multiMixFile };

class DragViewController : public QFrame {
    Q_OBJECT
public:
    explicit DragViewController(QWidget* parent = nullptr);

    // Must come before the panel is shown: the controls are set up from it once.
    void setDragParameter(DragType iDragType, ArchiveViewController* sArchiveViewController,
                          const QList<TreeItemPtr>& sDragItems, const QStringList& sDragFiles,
                          const QString& strDropDesPath);
    // For a drag out: the drag to start from OK with the chosen way, and the actions it may offer.
    void setDragOutRequest(const DragOutRequest& sRequest, Qt::DropActions allowed)
    {
        m_sDragOutRequest = sRequest;
        m_allowedActions = allowed;
    }
    void initCtrl();

    DragModel getDragModel() const;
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

private:
    void showNormalFileControls(bool bSupportMove);
    void showArchiveFileControls(bool bSupportMove);
    const DragWayConfig& currentHalf(const DragDropConfig& config) const;

    QString m_strDropDesPath;
    QStringList m_sDragFiles;
    DragType m_iDragType = DragType::AppToOutside;
    DragModel m_iDragModel = DragModel::none;
    QList<TreeItemPtr> m_sDragTreeItems;
    QPointer<ArchiveViewController> m_sArchiveViewController;
    DragOutRequest m_sDragOutRequest;
    Qt::DropActions m_allowedActions = Qt::CopyAction;
};

// Opens a fresh panel for the drag at rPopover (in the pane's outline viewport). For a drop the items
// hold the drop target only.
DragViewController* popupDragViewController(DragType iDragType, ArchiveViewController* sViewController,
                                            const TreeItemPtr& sDragItem, const QStringList& sDragFiles,
                                            const QString& strDropDesPath, const QRect& rPopover);

// Opens a fresh panel for a drag out of a pane, at rPopover in `at`; its OK starts the drag with the
// chosen way, offering no more than `allowed`. The destination is where the user then drops the files.
DragViewController* popupDragOutPanel(const DragOutRequest& sRequest, const QStringList& sDragFiles,
                                      Qt::DropActions allowed, QWidget* at, const QRect& rPopover);

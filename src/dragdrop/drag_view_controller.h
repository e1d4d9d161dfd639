#pragma once

// The drop choice panel: a small transient popup that asks what to do with dragged files (copy, move,
// compress or package; for archives copy, move or extract), hands the chosen ways back to the caller that
// opened it, which runs them once, and with its default box stores the choice as the drag setting for that
// kind and direction.

#include "model/settings_records.h"

#include <QFrame>
#include <QStringList>

#include <functional>

class DropPane;
class QKeyEvent;
class QLabel;
class QRadioButton;

enum class DragType { AppToOutside, OutsideToApp };
enum class DragModel { none, singleNormalFile, singleArchiveFile, multiNormalFile, multiArchiveFile, multiMixFile };

// Runs the drag or drop with the ways the user chose on the panel (OK only).
using DragWayChosen = std::function<void(const DragDropConfig& sChosen)>;

class DragViewController : public QFrame {
    Q_OBJECT
public:
    explicit DragViewController(QWidget* parent = nullptr);

    // Must come before the panel is shown: the controls are set up from it once.
    void setDragParameter(DragType iDragType, const QStringList& sDragFiles, const QString& strDropDesPath);
    // A pane whose files must stay where they are (its own folders) takes the move away, whatever the
    // files' rights allow. Before the set-up too.
    void setMoveAllowed(bool bAllowed) { m_bMoveAllowed = bAllowed; }
    // What OK hands the chosen ways to.
    void setOnChosen(DragWayChosen onChosen) { m_onChosen = std::move(onChosen); }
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
    bool m_bMoveAllowed = true;
    DragWayChosen m_onChosen;
};

// Opens a fresh panel for a drop on the pane, at rPopover in the pane's outline viewport; its OK hands
// the chosen ways to onChosen.
DragViewController* popupDragViewController(DragType iDragType, DropPane* sPane, const QStringList& sDragFiles,
                                            const QString& strDropDesPath, const QRect& rPopover,
                                            DragWayChosen onChosen);

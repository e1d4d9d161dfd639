#pragma once

#include "model/file_info.h"
#include "model/tree_item.h"
#include "operations/archive_identity.h"
#include "preview/preview_dispatch.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>

class QFrame;
class QLabel;
class QMenu;
struct ShareService;
class QPushButton;
class QToolButton;
class ViewerArea;

// The right-hand pane of the main window: what the browser has selected, as an information block (icon,
// name, kind and size, dates, one more line) above one viewer chosen by the file's kind.
class PreviewController : public QWidget {
    Q_OBJECT
public:
    explicit PreviewController(QWidget* parent = nullptr);
    ~PreviewController() override;

    // The pane's start-up, run once when it is made: the empty pane's controls and the viewers' placing
    // (initCtrl), then its data (initData, which has nothing to do).
    void initCtrlAndData();
    void initCtrl();
    void initData();

    // Shows a row: a local path, a folder's path inside an archive (with its tree item), or the extracted
    // copy of a file inside an archive (`ArchiveSubFile`). An empty path changes nothing. An archive is
    // listed without putting up its password window when bAskPassword is false (the user has just
    // declined it): it then shows what it shows after that window is cancelled.
    void previewFile(const QString& strPath, OperateFileType iOperateFileType, const TreeItemPtr& sTreeItem = nullptr,
                     bool bAskPassword = true);
    // Back to the empty pane. The path last shown stays the one the share button offers.
    void clearup();
    // Says why the entry at strPath is not shown, under its name (an entry that found no room to be
    // copied for the preview).
    void showNotice(const QString& strPath, const QString& text);

    const QString& currentFilePath() const { return m_strCurFilePath; }
    ViewerArea* viewerArea() const { return m_viewers; }

    // The texts of the information block (tests look at them).
    QString nameText() const;
    QString kindText() const;
    QString createdText() const;
    QString modifiedText() const;
    QString moreInfoText() const;
    bool associateControlsHidden() const;
    QPushButton* shareButton() const { return m_ctrlShareButton; }
    // The share button's menu: the share services for the file shown last, below the button. Nothing
    // when no file is shown or it no longer exists.
    void clickShareButton();
    // Asked before the file shown is handed out (Share, Email, Open with): true when it may be now. False
    // when it is to be read again first; `again` then runs with the fresh file. Empty: always.
    std::function<bool(const QString& strPath, std::function<void(const QString&)> again)> mayHandOut;
    // Hands the file shown to the service once it may go; empty: the file itself goes (globalShare).
    std::function<void(const QString& strPath, const ShareService& service)> shareFile;
    QMenu* shareMenu() const { return m_ctrlShareMenu; }

signals:
    // The more-information line got its final text (after "…" where it was computed on a worker).
    void moreInfoReady(const QString& text);
    // An archive shown as a table was listed: the files its rows were read from (a split zip's parts too).
    void archiveListed(const QString& strPath, const ArchiveIdentity& sIdentity);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Icon, name, kind line (kind text, then " - " and the size for all but local folders) and dates. An
    // archive folder's values come from its tree item.
    void ShowPreviewFileInfo(const QString& strPath, OperateFileType iFileType, const TreeItemPtr& sTreeItem);
    void showOrHideAssociateContrl(bool bHidden);
    // The share services for the file, in the menu below the share button.
    void popupShareMenu(const QString& strPath);
    // The viewers' rectangle: the bottom line's width, from 3 pixels below that line to 3 above the
    // pane's bottom. No lower bound: a pane too short for it gives the viewers no height.
    QRect getShowRect() const;
    // The pane or its bottom line changed its frame: the viewers take the rectangle anew.
    void viewFrameDidChanged();
    void showFileMoreInfo(const QString& strPath, OperateFileType iType, const TreeItemPtr& sTreeItem);
    void setMoreInfo(const QString& text);
    void startMoreInfo(std::function<QString(const std::atomic_bool& cancel)> work);
    void cancelWork();

    QString m_strCurFilePath;
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic_bool> m_cancel;

    QToolButton* m_ctrlFileIconImage;
    QLabel* m_ctrlFileNameLabel;
    QLabel* m_ctrlFileInfoLabel;
    QFrame* m_ctrlTopLine;
    QLabel* M_ctrlCreatedLabel;
    QLabel* m_ctrlDateCreatedLabel;
    QLabel* m_ctrlModifiedLabel;
    QLabel* m_ctrlDateModifiedLabel;
    QLabel* m_ctrlMoreInfoLabel;
    QPushButton* m_ctrlShareButton;
    QMenu* m_ctrlShareMenu = nullptr;
    QFrame* m_ctrlBottomLine;
    ViewerArea* m_viewers;
};

// The pane of the run, once it exists.
extern QPointer<PreviewController> g_sPreviewController;

#pragma once

#include "model/tree_item.h"

#include <QStatusBar>

class QLabel;
class QPushButton;
class QTimer;

// "3 items selected (4.5 MB)": the count of the selected rows and the size of the files among them
// (folders add no size); empty for no selection.
QString selectionSummaryText(const QList<TreeItemPtr>& items);

// The notice line of a finished job: its title and what happened, on one line.
QString noticeLineText(const QString& title, const QString& message);

// The main window's status bar. It shows the selection's count and size when the user asked for a
// status bar, and the notice of a finished job (with "Show in Folder" after a success) for a while in
// any case: without a notification daemon that notice is the only trace a finished job leaves.
class WindowStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kNoticeMs = 30000;

    explicit WindowStatusBar(QWidget* parent = nullptr);

    // The user's setting: whether the bar stays shown with the selection.
    void setShownByUser(bool shown);
    bool isShownByUser() const { return m_shownByUser; }

    void showSelection(const QList<TreeItemPtr>& items);
    void showNotice(const QString& title, const QString& message, const QString& showInFolderPath);
    // A notice of several results (archives made one per item): "Show in Folder" shows them all.
    void showNotice(const QString& title, const QString& message, const QStringList& showInFolderPaths);
    void clearNotice();
    // What the desktop could not do for a result (`subject`: its path, or empty). Added to the notice
    // shown when that notice is about the same result, once however often it comes; otherwise a notice
    // of its own, never one read as part of another archive's. For the notice's time again either way.
    void addToNotice(const QString& sentence, const QString& subject = {});

    QLabel* selectionLabel() const { return m_selection; }
    QLabel* noticeLabel() const { return m_notice; }
    QPushButton* showInFolderButton() const { return m_showInFolder; }
    QString showInFolderTarget() const { return m_targets.value(0); }
    QStringList showInFolderTargets() const { return m_targets; }

signals:
    void showInFolderRequested(const QStringList& paths);

private:
    void updateVisibility();

    QLabel* m_notice;
    QPushButton* m_showInFolder;
    QLabel* m_selection;
    QTimer* m_noticeTimer;
    QStringList m_targets;
    bool m_shownByUser = false;
};

#pragma once

#include "model/read_write_access.h"

#include <QFileDialog>
#include <QPointer>

#include <functional>

// The open panel every chooser of the application shows (files, folders, or both). The opener sets
// what may be chosen, the confirm button's text and the start folder, shows it (as a sheet with
// open(), or modally with exec()) and, once the user confirmed, asks it two things around folder
// access:
//   - SaveToBookMark(): keeps a grant for every chosen folder, so it outlives the run;
//   - isHaveAccessPermission(): does the chosen folder allow what the caller needs; with the alert
//     flag, the user is told (after the current event) when it does not.
//
// It is the non-native dialog, so that it behaves alike on every desktop: with files and folders
// choosable its button takes a selected folder as it is instead of entering it (a double click still
// enters one); where files can be chosen, a folder path typed into the name field (it holds a "/" or
// starts with "~") is entered, not chosen, as in the desktop's own panels. The button keeps the
// opener's text where the plain dialog would relabel it "Open". Its list shows details in columns that
// fit their contents.
//
// Two filters refuse a choice: setOnlyAllowPath() lets only that one folder be chosen (the grant
// panel), and setShouldEnable() is the panes' answer (they pass globalPanelShouldEnable, so "/" and
// the system folders cannot be chosen). A refused choice keeps the panel open. By default both allow
// everything.
class OpenPanelEx : public QFileDialog {
    Q_OBJECT
public:
    explicit OpenPanelEx(QWidget* parent = nullptr);

    // ---- what the opener sets (before showing) ----------------------------------------------------------
    void setCanChooseFiles(bool can);
    void setCanChooseDirectories(bool can);
    void setAllowsMultipleSelection(bool allows);
    void setCanCreateDirectories(bool can);
    // The confirm button's text, which is the panel's title too.
    void setPrompt(const QString& strPrompt);
    // A line of explanation above the file list (empty: none).
    void setMessage(const QString& strMessage);
    // Where the panel opens; a folder that does not exist opens its nearest existing parent.
    void setDirectoryPath(const QString& strPath);
    // Only this folder may be chosen; empty allows any (m_sOnlyAllowUrl).
    void setOnlyAllowPath(const QString& strPath) { m_strOnlyAllowPath = strPath; }
    // Whether a path may be chosen; nullptr allows everything the other filter allows.
    void setShouldEnable(std::function<bool(const QString&)> shouldEnable) { m_shouldEnable = std::move(shouldEnable); }
    // The view the panel stands over when it places itself (m_sDisplayAreaViewController): its top edge
    // at the top of the view, centred across it. Without one the platform places it.
    void setDisplayAreaView(QWidget* view) { m_displayArea = view; }

    // The chosen paths (absolute, cleaned) after the user confirmed; empty before.
    QStringList chosenPaths() const;

    // ---- after the user confirmed ------------------------------------------------------------------------
    // True when the first chosen item is a file, or a folder that allows `iAccessRight`. False with no
    // choice, for a choice that no longer exists, or for a folder that refuses it: with
    // bFailPopupAlert, "msg.folderNotExistInfo" or "msg.dirNoWritePermission" (with the folder's path
    // below it) is then shown as a sheet on sWindow once the current event is done (the caller gets
    // false at once).
    bool isHaveAccessPermission(QWidget* sWindow, bool bFailPopupAlert,
                                ReadWriteAccess iAccessRight = ReadWriteAccess::readAndWrite) const;
    // Keeps a grant for every chosen folder that has none yet; files are passed over.
    void SaveToBookMark() const;

    // Whether the filters let this path be chosen.
    bool isChoosable(const QString& strPath) const;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateMode();
    void keepPrompt();
    void fitColumns();
    // Enters the folder that the name field names by a path; false when it names none.
    bool enterTypedFolder();
    void choose(const QStringList& files);

    bool m_canChooseFiles = true;
    bool m_canChooseDirectories = false;
    bool m_multiple = false;
    QString m_strPrompt;
    QString m_strOnlyAllowPath;
    std::function<bool(const QString&)> m_shouldEnable;
    QPointer<QWidget> m_displayArea;
    QStringList m_chosen;
};

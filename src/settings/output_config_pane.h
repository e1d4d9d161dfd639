#pragma once

#include "model/settings_enums.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The fields that the package, compress and extract groups share, as references into _G_.
struct OutputSettingsFields {
    SaveWay& iSaveWay;
    QString& strSavePath;
    qint64& iAudioIndex;
    QString& strAudioName;
    bool& bDeleteSource;
    bool& bShowInFinder;
};

// The part the three output panes share: where results go (next to the sources, asked each time,
// or one chosen folder), the completion sound, and what happens afterwards. A pane adds its own
// rows above these; every change writes the pane's whole group at once.
class OutputConfigPane : public QWidget {
    Q_OBJECT
public:
    QRadioButton* m_ctrlSourceSave = nullptr;
    QRadioButton* m_ctrlAskPopupButton = nullptr;
    QRadioButton* m_ctrlCustomSave = nullptr;
    QLineEdit* m_ctrlCustomPosition = nullptr;  // shows the custom folder; chosen only with the panel
    QPushButton* m_ctrlCustomChoose = nullptr;
    QComboBox* m_ctrlChooseAudio = nullptr;
    QCheckBox* m_ctrlDeleteSource = nullptr;
    QCheckBox* m_ctrlShowFinder = nullptr;

    // Opens the folder panel at the custom folder. A chosen folder becomes the custom folder only
    // when it may be read and written; then it is granted and stored. A refused folder is
    // explained and changes nothing.
    void clickCustomChooseButton();
    // Takes the folder as the custom folder and saves; an empty path changes nothing. The save
    // way stays as it is.
    void applyCustomChooseDir(const QString& strPath);

protected:
    explicit OutputConfigPane(QWidget* parent);

    // The pane's group in _G_ and its writer.
    virtual OutputSettingsFields fields() = 0;
    virtual void saveConfigValue() = 0;

    // Form rows of the pane's own go here before addSharedRows.
    QFormLayout* form() const { return m_form; }
    // Adds the shared rows, wired to the pane's group; `deleteSourceText` names what goes to the Trash.
    void addSharedRows(const QString& deleteSourceText);
    // Fills the shared rows from the pane's group in _G_: the sound, the save way, the custom folder and
    // the two check boxes. Part of each pane's initCtrl.
    void fillSharedRows();

private:
    void checkCutsomSaveButton(bool bCheck);
    void clickSaveWay(SaveWay way);
    void clickChooseAudio(int index);

    QFormLayout* m_form = nullptr;
    QButtonGroup* m_saveWays = nullptr;
};

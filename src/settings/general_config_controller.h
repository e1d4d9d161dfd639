#pragma once

#include "model/settings_records.h"

#include <QWidget>

class QCheckBox;
class QPushButton;

// Tells the window that a general switch it follows (the status bar) has changed. One per process.
class GeneralConfigSignals : public QObject {
    Q_OBJECT
public:
    static GeneralConfigSignals& share();
signals:
    void statusBarChanged(bool shown);
};

// The general settings: notifications, start-up and window switches, and how new archives are
// named. Every switch writes the whole "general" group at once.
class GeneralConfigController : public QWidget {
    Q_OBJECT
public:
    explicit GeneralConfigController(QWidget* parent = nullptr);

    QCheckBox* m_ctrlSuccessNotify = nullptr;
    // Failure notices cannot be switched off (the settings loader keeps them on), so the box
    // shows them on and takes no input.
    QCheckBox* m_ctrlFailNotify = nullptr;
    QCheckBox* m_ctrlShowStatusBar = nullptr;
    QCheckBox* m_ctrlRunAtStartup = nullptr;
    QCheckBox* m_ctrlMiniAtStart = nullptr;
    QCheckBox* m_ctrlSaveIgnoreExtension = nullptr;
    QPushButton* m_ctrlOKButton = nullptr;

    // Closes the settings window the pane stands in; nothing when it stands in none.
    void clickOKButton();

    // Writes the "general" group from _G_.
    static void saveConfigValue();

private:
    // The boxes show the settings of _G_ as the pane opens (initCtrl); initData has nothing to do.
    void initCtrlAndData();
    void initCtrl();
    void initData();
    // A click sets the field to whether the box is on (a mixed state counts as off) and saves.
    void bind(QCheckBox* box, bool GeneralConfig::*field);
    // "Start at login": the autostart entry follows the box; a failure is told and the box reverts.
    void applyStartAtLogin();
};

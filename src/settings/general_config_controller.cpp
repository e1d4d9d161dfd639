/*
 * Builds the general pane of check boxes, each bound to a bool of _G_.sGeneralConfig. The
 * constructor sets the boxes from _G_ and only then binds them, so a click writes the field and
 * saves the whole group. Two boxes do more after that write. The status-bar box emits
 * statusBarChanged through the shared signal object. The start-at-login box applies the setting to
 * the platform and reverts it if that fails. OK only closes the enclosing settings window.
 */
#include "settings/general_config_controller.h"

#include "dialogs/alerts.h"
#include "model/settings_saving.h"
#include "platform/autostart.h"
#include "settings/config_view_controller.h"
#include "settings/settings_pane_layout.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace settings_layout;

GeneralConfigController::GeneralConfigController(QWidget* parent) : QWidget(parent)
{
    QVBoxLayout* layout = paneLayout(this);

    layout->addWidget(sectionTitle(msg("msg.settingsNotifications"), this));
    m_ctrlSuccessNotify = checkBox(msg("msg.settingsSuccessNotify"), false, this);
    // The failure box is checked and disabled and is never bound, so it does not change any
    // setting.
    m_ctrlFailNotify = checkBox(msg("msg.settingsFailNotify"), true, this);
    m_ctrlFailNotify->setEnabled(false);
    layout->addWidget(m_ctrlSuccessNotify);
    layout->addWidget(m_ctrlFailNotify);
    QLabel* always = noteLabel(msg("msg.settingsFailNotifyAlways"), this);
    always->setContentsMargins(20, 0, 0, 0);
    layout->addWidget(always);
    layout->addSpacing(12);

    layout->addWidget(sectionTitle(msg("msg.settingsStartup"), this));
    m_ctrlShowStatusBar = checkBox(msg("msg.settingsShowStatusBar"), false, this);
    m_ctrlRunAtStartup = checkBox(msg("msg.settingsRunAtStartup"), false, this);
    m_ctrlMiniAtStart = checkBox(msg("msg.settingsMiniAtStart"), false, this);
    layout->addWidget(m_ctrlShowStatusBar);
    layout->addWidget(m_ctrlRunAtStartup);
    layout->addWidget(m_ctrlMiniAtStart);
    layout->addSpacing(12);

    layout->addWidget(sectionTitle(msg("msg.settingsArchiveNames"), this));
    m_ctrlSaveIgnoreExtension = checkBox(msg("msg.settingsSaveIgnoreExtension"), false, this);
    layout->addWidget(m_ctrlSaveIgnoreExtension);
    layout->addStretch(1);

    m_ctrlOKButton = new QPushButton(msg("msg.ok"), this);
    m_ctrlOKButton->setAutoDefault(false);
    connect(m_ctrlOKButton, &QPushButton::clicked, this, &GeneralConfigController::clickOKButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ctrlOKButton);
    layout->addLayout(buttons);

    // setChecked does not emit clicked, so filling the boxes here saves nothing.
    initCtrlAndData();
    bind(m_ctrlSuccessNotify, &GeneralConfig::bSuccessNotify);
    bind(m_ctrlShowStatusBar, &GeneralConfig::bShowStatusBar);
    bind(m_ctrlRunAtStartup, &GeneralConfig::bRunAtStartup);
    bind(m_ctrlMiniAtStart, &GeneralConfig::bMiniAtRun);
    bind(m_ctrlSaveIgnoreExtension, &GeneralConfig::bSaveIgnoreExtension);
    // Connected after bind, and Qt calls slots in connection order, so the value emitted is the
    // one the click just stored.
    connect(m_ctrlShowStatusBar, &QCheckBox::clicked, this, [] {
        emit GeneralConfigSignals::share().statusBarChanged(_G_.sGeneralConfig.bShowStatusBar);
    });
    // Also connected after bind, so applyStartAtLogin reads the value the click has just written.
    connect(m_ctrlRunAtStartup, &QCheckBox::clicked, this, &GeneralConfigController::applyStartAtLogin);
}

void GeneralConfigController::clickOKButton()
{
    // Every switch was saved when it changed: OK only closes the settings window.
    if (auto* settings = qobject_cast<ConfigViewController*>(window()))
        settings->clickBackButton();
}

GeneralConfigSignals& GeneralConfigSignals::share()
{
    // One instance shared by every pane, so a listener connects once and hears changes from any
    // settings window.
    static GeneralConfigSignals instance;
    return instance;
}

void GeneralConfigController::applyStartAtLogin()
{
    const bool on = _G_.sGeneralConfig.bRunAtStartup;
    // An empty string means success. Any other string is the reason that is shown to the user.
    const QString failure = platform::setStartAtLogin(on, QCoreApplication::applicationFilePath());
    if (failure.isEmpty())
        return;
    // The switch says what is true: the entry was not changed.
    _G_.sGeneralConfig.bRunAtStartup = !on;
    // setChecked does not emit clicked, so reverting the box does not run this method again. The
    // reverted value is saved explicitly on the next line.
    m_ctrlRunAtStartup->setChecked(!on);
    saveConfigValue();
    globalPopupAlertMessageInSheetModal(window(), msg("msg.autostartFailed").arg(platform::autostartEntryPath(), failure));
}

void GeneralConfigController::initCtrlAndData()
{
    initCtrl();
    initData();
}

void GeneralConfigController::initData() {}

void GeneralConfigController::initCtrl()
{
    const GeneralConfig& c = _G_.sGeneralConfig;
    m_ctrlSuccessNotify->setChecked(c.bSuccessNotify);
    m_ctrlShowStatusBar->setChecked(c.bShowStatusBar);
    m_ctrlRunAtStartup->setChecked(c.bRunAtStartup);
    m_ctrlMiniAtStart->setChecked(c.bMiniAtRun);
    m_ctrlSaveIgnoreExtension->setChecked(c.bSaveIgnoreExtension);
}

void GeneralConfigController::bind(QCheckBox* box, bool GeneralConfig::*field)
{
    connect(box, &QCheckBox::clicked, this, [box, field] {
        // The field is true only for Qt::Checked and false for any other state.
        _G_.sGeneralConfig.*field = box->checkState() == Qt::Checked;
        saveConfigValue();
    });
}

void GeneralConfigController::saveConfigValue()
{
    saveSettingsGroup(settingsStore(), _G_.sGeneralConfig);
}

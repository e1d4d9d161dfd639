/*
 * Builds and drives the rows the three output panes share: the save way as three exclusive radio
 * buttons with a folder row under the custom one, the completion sound pop-up, and two
 * after-the-job check boxes. Every handler writes through the pane's fields() references into its
 * group of _G_ and then calls the pane's saveConfigValue, so each change is stored at once. The
 * constructor makes the form a pane fills with its own rows; addSharedRows comes after those, and
 * fillSharedRows after it, since it reads the controls addSharedRows creates.
 */
#include "settings/output_config_pane.h"

#include "dialogs/alerts.h"
#include "services/access_check.h"
#include "services/access_verification.h"
#include "services/app_sound.h"
#include "settings/folder_grant_store.h"
#include "settings/settings_folder_panel.h"
#include "settings/settings_pane_layout.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace settings_layout;

OutputConfigPane::OutputConfigPane(QWidget* parent) : QWidget(parent)
{
    // The stretch after the form keeps the rows at the top when the pane is taller than they are.
    QVBoxLayout* layout = paneLayout(this);
    m_form = new QFormLayout;
    m_form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
    m_form->setVerticalSpacing(10);
    layout->addLayout(m_form);
    layout->addStretch(1);
}

void OutputConfigPane::addSharedRows(const QString& deleteSourceText)
{
    auto* ways = new QVBoxLayout;
    ways->setSpacing(4);
    m_ctrlSourceSave = new QRadioButton(msg("msg.settingsSaveNextToSource"), this);
    m_ctrlAskPopupButton = new QRadioButton(msg("msg.settingsSaveAskEachTime"), this);
    m_ctrlCustomSave = new QRadioButton(msg("msg.settingsSaveToFolder"), this);
    m_saveWays = new QButtonGroup(this);
    // The button ids are the SaveWay raw values, so idClicked yields the way to store directly; an
    // id with no SaveWay falls back to next to the source.
    m_saveWays->addButton(m_ctrlSourceSave, int(rawValue(SaveWay::sameToSource)));
    m_saveWays->addButton(m_ctrlAskPopupButton, int(rawValue(SaveWay::askMe)));
    m_saveWays->addButton(m_ctrlCustomSave, int(rawValue(SaveWay::custom)));
    m_ctrlCustomPosition = new QLineEdit(this);
    m_ctrlCustomPosition->setReadOnly(true);
    m_ctrlCustomChoose = new QPushButton(msg("msg.settingsChooseFolder"), this);
    auto* folderRow = new QHBoxLayout;
    // The 22-pixel left margin indents the folder row under the custom radio button it belongs to.
    folderRow->setContentsMargins(22, 0, 0, 0);
    folderRow->addWidget(m_ctrlCustomPosition, 1);
    folderRow->addWidget(m_ctrlCustomChoose);
    ways->addWidget(m_ctrlSourceSave);
    ways->addWidget(m_ctrlAskPopupButton);
    ways->addWidget(m_ctrlCustomSave);
    ways->addLayout(folderRow);
    m_form->addRow(msg("msg.settingsSaveTo"), ways);
    connect(m_saveWays, &QButtonGroup::idClicked, this,
            [this](int id) { clickSaveWay(enumFromRaw<SaveWay>(id).value_or(SaveWay::sameToSource)); });
    connect(m_ctrlCustomChoose, &QPushButton::clicked, this, &OutputConfigPane::clickCustomChooseButton);

    m_ctrlChooseAudio = popup({}, -1, this);
    connect(m_ctrlChooseAudio, &QComboBox::activated, this, &OutputConfigPane::clickChooseAudio);
    m_form->addRow(msg("msg.settingsSound"), m_ctrlChooseAudio);

    auto* after = new QVBoxLayout;
    after->setSpacing(4);
    m_ctrlDeleteSource = checkBox(deleteSourceText, false, this);
    m_ctrlShowFinder = checkBox(msg("msg.settingsShowInFileManager"), false, this);
    after->addWidget(m_ctrlDeleteSource);
    after->addWidget(m_ctrlShowFinder);
    m_form->addRow(msg("msg.settingsAfterwards"), after);
    // checkState is compared with Checked, so a partially checked box is stored as off.
    connect(m_ctrlDeleteSource, &QCheckBox::clicked, this, [this] {
        fields().bDeleteSource = m_ctrlDeleteSource->checkState() == Qt::Checked;
        saveConfigValue();
    });
    connect(m_ctrlShowFinder, &QCheckBox::clicked, this, [this] {
        fields().bShowInFinder = m_ctrlShowFinder->checkState() == Qt::Checked;
        saveConfigValue();
    });
}

void OutputConfigPane::fillSharedRows()
{
    const OutputSettingsFields f = fields();
    // The stored index selects the sound; fillPopup sends no signal, so filling neither plays a
    // sound nor saves.
    fillPopup(m_ctrlChooseAudio, APPSound::share().sSoundNames, int(f.iAudioIndex));
    // Only the matching button is set on; in the exclusive group that clears the others.
    // checkCutsomSaveButton also enables or disables the folder row to match.
    m_ctrlSourceSave->setChecked(f.iSaveWay == SaveWay::sameToSource);
    m_ctrlAskPopupButton->setChecked(f.iSaveWay == SaveWay::askMe);
    checkCutsomSaveButton(f.iSaveWay == SaveWay::custom);
    m_ctrlCustomPosition->setText(f.strSavePath);
    m_ctrlCustomPosition->setToolTip(f.strSavePath);
    m_ctrlDeleteSource->setChecked(f.bDeleteSource);
    m_ctrlShowFinder->setChecked(f.bShowInFinder);
}

void OutputConfigPane::checkCutsomSaveButton(bool bCheck)
{
    // This only ever checks the button, never unchecks it; in the exclusive group, checking
    // another button clears this one.
    if (bCheck)
        m_ctrlCustomSave->setChecked(true);
    m_ctrlCustomPosition->setEnabled(bCheck);
    m_ctrlCustomChoose->setEnabled(bCheck);
}

void OutputConfigPane::clickSaveWay(SaveWay way)
{
    fields().iSaveWay = way;
    checkCutsomSaveButton(way == SaveWay::custom);
    saveConfigValue();
}

void OutputConfigPane::clickChooseAudio(int index)
{
    const QStringList& names = APPSound::share().sSoundNames;
    // An index outside the list, such as -1 when nothing is chosen, is ignored: nothing plays and
    // nothing is stored.
    if (index < 0 || index >= names.size())
        return;
    // The chosen sound plays as a preview before it is stored.
    APPSound::share().playSound(qint64(index));
    const OutputSettingsFields f = fields();
    // f is const, but its members are references, so these assignments still write into the pane's
    // group in _G_.
    f.iAudioIndex = index;
    // Only sounds past the default index keep their name. Picking the default, or any index below
    // it, stores an empty name, while picking the entry right after the default stores that
    // entry's title.
    f.strAudioName = index > APPSound::defaultSoundIndex ? names.at(index) : QString();
    saveConfigValue();
}

void OutputConfigPane::clickCustomChooseButton()
{
    SettingsFolderRequest request;
    // The panel opens at the current custom folder and refuses system folders;
    // runSettingsFolderPanel returns only a cleaned absolute path.
    request.strStartFolder = fields().strSavePath;
    request.strPrompt = msg("msg.choose");
    request.bCanCreateDirectories = true;
    request.bRefuseSystemFolders = true;
    const std::optional<QString> chosen = runSettingsFolderPanel(window(), request);
    // A cancel, or an answer the request does not allow, leaves the field, the text and the store
    // unchanged.
    if (!chosen)
        return;
    // Checked before anything is kept: a folder the user may not write is neither granted nor
    // taken, since a grant could not make it usable.
    if (!globalCheckAccessPermission(*chosen, ReadWriteAccess::readAndWrite)) {
        globalPopupAlertMessageInSheetModal(window(), globalDirNoWritePermissionText(*chosen));
        return;
    }
    // A grant is stored only once per folder; a folder already granted is not stored again.
    if (!folderGrantStore().hasGrant(*chosen))
        folderGrantStore().storeGrant(*chosen);
    applyCustomChooseDir(*chosen);
}

void OutputConfigPane::applyCustomChooseDir(const QString& strPath)
{
    // An empty path returns before the text, the field or the store is touched.
    if (strPath.isEmpty())
        return;
    m_ctrlCustomPosition->setText(strPath);
    m_ctrlCustomPosition->setToolTip(strPath);
    // Only the folder changes; the save way stays as the radio buttons set it.
    fields().strSavePath = strPath;
    saveConfigValue();
}

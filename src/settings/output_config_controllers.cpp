/*
 * The three output panes built on OutputConfigPane: each adds its own rows, then the shared rows,
 * then fills every control from its group in _G_. On each user choice, a pane updates that group
 * and writes it whole through saveSettingsGroup. fields() gives the base class references into the
 * pane's own group, so the shared rows edit the same object the pane saves. Pop-ups start empty
 * and are filled in initCtrl, which has to run after addSharedRows because fillSharedRows fills
 * the controls that call creates.
 */
#include "settings/output_config_controllers.h"

#include "model/settings_saving.h"
#include "settings/settings_pane_layout.h"

#include <QComboBox>
#include <QFormLayout>

using namespace settings_layout;

namespace {

// The package format pop-up offers these three formats in this order, while the compress pane
// lists every CompressFormat value.
constexpr CompressFormat kPackageFormats[] = {CompressFormat::tar, CompressFormat::zip, CompressFormat::_7z};

// Binds the shared fields of any output group as references, so writes through the result land in
// that group of _G_.
template <typename Config>
OutputSettingsFields fieldsOf(Config& c)
{
    return {c.iSaveWay, c.strSavePath, c.iAudioIndex, c.strAudioName, c.bDeleteSource, c.bShowInFinder};
}

// The display name of each value, in the order given; the three package formats, for example, give
// three titles with tar first.
template <typename E, typename List>
QStringList showNames(const List& values)
{
    QStringList names;
    for (E value : values)
        names.append(showName(value));
    return names;
}

}  // namespace

PackageConfigController::PackageConfigController(QWidget* parent) : OutputConfigPane(parent)
{
    // Both pop-ups start empty with nothing chosen; initCtrl fills them once every row exists.
    m_ctrlPackageFormat = popup({}, -1, this);
    m_ctrlPackageMode = popup({}, -1, this);
    // One mode only: shown for what it says, not offered as a choice.
    m_ctrlPackageMode->setEnabled(false);
    form()->addRow(msg("msg.settingsFormat"), m_ctrlPackageFormat);
    form()->addRow(msg("msg.settingsCompression"), m_ctrlPackageMode);
    // activated fires only on a user's choice, so the silent refill in fillPopup never saves; an
    // index with no CompressFormat falls back to zip.
    connect(m_ctrlPackageFormat, &QComboBox::activated, this, [this](int index) {
        _G_.sPackageConfig.iFormat = enumFromRaw<CompressFormat>(qint64(index)).value_or(CompressFormat::zip);
        saveConfigValue();
    });
    // The shared rows go below the format and compression rows, since the form keeps rows in the
    // order added.
    addSharedRows(msg("msg.settingsTrashSources"));
    initCtrl();
}

void PackageConfigController::initCtrl()
{
    const PackageConfig& c = _G_.sPackageConfig;
    fillPopup(m_ctrlPackageFormat, showNames<CompressFormat>(kPackageFormats), int(rawValue(c.iFormat)));
    // The mode pop-up holds a single title, none, chosen at index 0.
    fillPopup(m_ctrlPackageMode, {showName(CompressModel::none)}, 0);
    fillSharedRows();
}

OutputSettingsFields PackageConfigController::fields()
{
    return fieldsOf(_G_.sPackageConfig);
}

void PackageConfigController::saveConfigValue()
{
    saveSettingsGroup(settingsStore(), _G_.sPackageConfig);
}

CompressConfigController::CompressConfigController(QWidget* parent) : OutputConfigPane(parent)
{
    m_ctrlCompressFormat = popup({}, -1, this);
    m_ctrlCompressModel = popup({}, -1, this);
    // A tar has no level of its own: its level pop-up opens locked at none.
    m_ctrlCompressModel->setEnabled(_G_.sCompressConfig.iFormat != CompressFormat::tar);
    form()->addRow(msg("msg.settingsFormat"), m_ctrlCompressFormat);
    form()->addRow(msg("msg.settingsCompression"), m_ctrlCompressModel);
    connect(m_ctrlCompressFormat, &QComboBox::activated, this, &CompressConfigController::clickCompressFormatButton);
    // An index with no CompressModel falls back to normal.
    connect(m_ctrlCompressModel, &QComboBox::activated, this, [this](int index) {
        _G_.sCompressConfig.iModel = enumFromRaw<CompressModel>(qint64(index)).value_or(CompressModel::normal);
        saveConfigValue();
    });
    addSharedRows(msg("msg.settingsTrashSources"));
    initCtrlAndData();
}

void CompressConfigController::initCtrlAndData()
{
    initCtrl();
    initData();
}

void CompressConfigController::initCtrl()
{
    const CompressConfig& c = _G_.sCompressConfig;
    fillPopup(m_ctrlCompressFormat, showNames<CompressFormat>(allValues<CompressFormat>()), int(rawValue(c.iFormat)));
    fillPopup(m_ctrlCompressModel, showNames<CompressModel>(allValues<CompressModel>()), int(rawValue(c.iModel)));
    fillSharedRows();
}

void CompressConfigController::initData() {}

// Picking tar forces the level to none and locks the level pop-up; any other format sets normal
// and unlocks it, so going from tar to zip does not keep none. The level is written into _G_ as
// well as shown, and format and level go out in one write.
void CompressConfigController::clickCompressFormatButton(int index)
{
    const bool tar = index == int(rawValue(CompressFormat::tar));
    const CompressModel model = tar ? CompressModel::none : CompressModel::normal;
    // setCurrentIndex does not emit activated, so the level pop-up's own handler does not run and
    // save a second time here.
    m_ctrlCompressModel->setCurrentIndex(int(rawValue(model)));
    m_ctrlCompressModel->setEnabled(!tar);
    _G_.sCompressConfig.iModel = model;
    // An index with no CompressFormat is stored as zip.
    _G_.sCompressConfig.iFormat = enumFromRaw<CompressFormat>(qint64(index)).value_or(CompressFormat::zip);
    saveConfigValue();
}

OutputSettingsFields CompressConfigController::fields()
{
    return fieldsOf(_G_.sCompressConfig);
}

void CompressConfigController::saveConfigValue()
{
    saveSettingsGroup(settingsStore(), _G_.sCompressConfig);
}

UncompressConfigController::UncompressConfigController(QWidget* parent) : OutputConfigPane(parent)
{
    // This pane has only the shared rows; its delete box names the archives as what goes to the
    // Trash.
    addSharedRows(msg("msg.settingsTrashArchives"));
    initCtrlAndData();
}

void UncompressConfigController::initCtrlAndData()
{
    initCtrl();
    initData();
}

void UncompressConfigController::initCtrl()
{
    fillSharedRows();
}

void UncompressConfigController::initData() {}

OutputSettingsFields UncompressConfigController::fields()
{
    return fieldsOf(_G_.sUncompressConfig);
}

void UncompressConfigController::saveConfigValue()
{
    saveSettingsGroup(settingsStore(), _G_.sUncompressConfig);
}

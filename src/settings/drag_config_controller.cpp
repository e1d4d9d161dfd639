/*
 * Builds the drag-and-drop pane for two directions: out of the application and into it. Each
 * direction has a heading, a note and three pop-ups, bound through member pointers to one
 * DragWayConfig inside _G_.sDragDropConfig. The constructor creates the pop-ups empty and then
 * calls initCtrl, which fills each one with every value of its way type and selects the stored
 * value. Picking an entry writes that way into _G_ and saves the whole drag-and-drop group.
 */
#include "settings/drag_config_controller.h"

#include "model/settings_saving.h"
#include "settings/settings_pane_layout.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace settings_layout;

namespace {

// wayPopup turns a pop-up index back into a way with enumFromRaw, so the order of allValues has to
// match the raw values 0, 1, 2 and so on for each index to name the right way.
template <typename Way>
QStringList wayTitles()
{
    QStringList titles;
    for (Way way : EnumeratableEnumType<Way>::allValues)
        titles.append(text(way));
    return titles;
}

QFormLayout* formLayout()
{
    auto* form = new QFormLayout;
    form->setContentsMargins(12, 4, 0, 0);
    // FieldsStayAtSizeHint keeps the pop-ups at their natural width instead of stretching them
    // across the pane.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return form;
}

}  // namespace

DragConfigController::DragConfigController(QWidget* parent) : QWidget(parent)
{
    QVBoxLayout* layout = paneLayout(this);
    const auto out = addDirection(layout, &DragDropConfig::sAppToOutside, msg("msg.settingsDragOut"),
                                  msg("msg.settingsDragOutNote"));
    // addDirection returns its pop-ups in the order archives, other files, both, and the members
    // take them in that order.
    m_ctrlCompressFileDrag = out[0];
    m_ctrlUncompressFileDrag = out[1];
    m_ctrlMixFileToOutside = out[2];
    layout->addSpacing(14);
    const auto in = addDirection(layout, &DragDropConfig::sOutsideToApp, msg("msg.settingsDropIn"),
                                 msg("msg.settingsDropInNote"));
    m_ctrlArchiveFileOut = in[0];
    m_ctrlNorArchiveFileOut = in[1];
    m_ctrlMixFileToApp = in[2];
    layout->addStretch(1);
    initCtrlAndData();
}

void DragConfigController::initCtrlAndData()
{
    initCtrl();
    initData();
}

void DragConfigController::initData() {}

void DragConfigController::initCtrl()
{
    // Each pop-up lists every way of its kind in raw-value order, the stored one chosen.
    const auto fill = [](QComboBox* box, auto way) {
        // decltype(way) takes the way type from the stored field, so the archive fields list
        // ArchiveFileDragWay titles and the other two list NorArchiveFileDragWay titles. The
        // stored raw value becomes the selected index.
        fillPopup(box, wayTitles<decltype(way)>(), int(rawValue(way)));
    };
    const DragWayConfig& out = _G_.sDragDropConfig.sAppToOutside;
    const DragWayConfig& in = _G_.sDragDropConfig.sOutsideToApp;
    fill(m_ctrlCompressFileDrag, out.iArchiveDragWay);
    fill(m_ctrlUncompressFileDrag, out.iNorArchiveDragWay);
    fill(m_ctrlMixFileToOutside, out.iMixFileDragWay);
    fill(m_ctrlArchiveFileOut, in.iArchiveDragWay);
    fill(m_ctrlNorArchiveFileOut, in.iNorArchiveDragWay);
    fill(m_ctrlMixFileToApp, in.iMixFileDragWay);
}

std::array<QComboBox*, 3> DragConfigController::addDirection(QVBoxLayout* layout,
                                                             DragWayConfig DragDropConfig::*direction,
                                                             const QString& title, const QString& note)
{
    using W = DragWayConfig;
    layout->addWidget(sectionTitle(title, this));
    layout->addWidget(noteLabel(note, this));
    // The mixed-files field has the same type as the other-files field, so both fall back to
    // NorArchiveFileDragWay::compress.
    const std::array<QComboBox*, 3> popups{
        wayPopup(&W::iArchiveDragWay, direction, ArchiveFileDragWay::uncompressOnly),
        wayPopup(&W::iNorArchiveDragWay, direction, NorArchiveFileDragWay::compress),
        wayPopup(&W::iMixFileDragWay, direction, NorArchiveFileDragWay::compress),
    };
    QFormLayout* form = formLayout();
    form->addRow(msg("msg.settingsDragArchives"), popups[0]);
    form->addRow(msg("msg.settingsDragOtherFiles"), popups[1]);
    form->addRow(msg("msg.settingsDragMixed"), popups[2]);
    layout->addLayout(form);
    return popups;
}

template <typename Way>
QComboBox* DragConfigController::wayPopup(Way DragWayConfig::*field, DragWayConfig DragDropConfig::*direction,
                                          Way fallback)
{
    // Created with no items and no selection. initCtrl fills it once both directions are built.
    QComboBox* box = popup({}, -1, this);
    // activated is emitted only on a user's choice, not by the programmatic fill in initCtrl, so
    // filling the pop-ups saves nothing.
    connect(box, &QComboBox::activated, this, [field, direction, fallback](int index) {
        // The member pointers pick the direction first and then the field, for example
        // sOutsideToApp.iArchiveDragWay. An index that enumFromRaw rejects, such as -1, stores the
        // fallback.
        _G_.sDragDropConfig.*direction.*field = enumFromRaw<Way>(qint64(index)).value_or(fallback);
        saveConfigValue();
    });
    return box;
}

void DragConfigController::saveConfigValue()
{
    // Saves the whole group from _G_, whichever field changed.
    saveSettingsGroup(settingsStore(), _G_.sDragDropConfig);
}

#pragma once

#include "model/settings_records.h"

#include <QWidget>

#include <array>

class QComboBox;
class QVBoxLayout;

// What a drag does, for drags out of the application and drops into it, each for archives, other
// files, and both together. Every choice writes the whole "dragDrop" group at once.
class DragConfigController : public QWidget {
    Q_OBJECT
public:
    explicit DragConfigController(QWidget* parent = nullptr);

    // Out of the application.
    QComboBox* m_ctrlCompressFileDrag = nullptr;    // archives
    QComboBox* m_ctrlUncompressFileDrag = nullptr;  // other files
    QComboBox* m_ctrlMixFileToOutside = nullptr;    // both together
    // Into the application.
    QComboBox* m_ctrlArchiveFileOut = nullptr;
    QComboBox* m_ctrlNorArchiveFileOut = nullptr;
    QComboBox* m_ctrlMixFileToApp = nullptr;

    // Writes the "dragDrop" group from _G_; the drop panel's default button uses it too.
    static void saveConfigValue();

private:
    // The pop-ups show the settings of _G_ as the pane opens (initCtrl); initData has nothing to do.
    void initCtrlAndData();
    void initCtrl();
    void initData();
    // The heading, note and three pop-ups (archives, other files, both) of one direction.
    std::array<QComboBox*, 3> addDirection(QVBoxLayout* layout, DragWayConfig DragDropConfig::*direction,
                                           const QString& title, const QString& note);
    // A pop-up for the ways of the field's type (initCtrl fills it), bound to that field of one
    // direction. A choice that names no way (nothing chosen) stores `fallback`, case 2 of either type,
    // as loading does.
    template <typename Way>
    QComboBox* wayPopup(Way DragWayConfig::*field, DragWayConfig DragDropConfig::*direction, Way fallback);
};

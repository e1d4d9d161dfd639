#pragma once

#include "settings/output_config_pane.h"

// The three output panes. Each edits one group of _G_ and writes it whole under its key at every
// change: "package", "compress" and "uncompress".

// Packaging stores without compression in tar, zip or 7z; the mode pop-up shows that fixed mode.
class PackageConfigController : public OutputConfigPane {
    Q_OBJECT
public:
    explicit PackageConfigController(QWidget* parent = nullptr);

    QComboBox* m_ctrlPackageFormat = nullptr;
    QComboBox* m_ctrlPackageMode = nullptr;

protected:
    OutputSettingsFields fields() override;
    void saveConfigValue() override;

private:
    // Fills every control from _G_ as the pane opens.
    void initCtrl();
};

// Any of the six formats with a level. A tar has no compression of its own: choosing it sets
// the level to none and locks the level pop-up; any other format unlocks it at normal.
class CompressConfigController : public OutputConfigPane {
    Q_OBJECT
public:
    explicit CompressConfigController(QWidget* parent = nullptr);

    QComboBox* m_ctrlCompressFormat = nullptr;
    QComboBox* m_ctrlCompressModel = nullptr;

protected:
    OutputSettingsFields fields() override;
    void saveConfigValue() override;

private:
    // The controls show _G_ as the pane opens (initCtrl); initData has nothing to do.
    void initCtrlAndData();
    void initCtrl();
    void initData();
    void clickCompressFormatButton(int index);
};

class UncompressConfigController : public OutputConfigPane {
    Q_OBJECT
public:
    explicit UncompressConfigController(QWidget* parent = nullptr);

protected:
    OutputSettingsFields fields() override;
    void saveConfigValue() override;

private:
    // The controls show _G_ as the pane opens (initCtrl); initData has nothing to do.
    void initCtrlAndData();
    void initCtrl();
    void initData();
};

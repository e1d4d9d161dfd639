#pragma once

#include "dialogs/compress_request.h"
#include "operations/zip_manager.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The compress options dialog: a sheet in which the user sets up one compress or package request for
// a list of files and folders (format, level, name, destination folder, volumes, password, one archive
// per item). The opener sets the mode and the sources before the dialog shows; confirming checks the
// input, starts the operation and closes the dialog, or tells what was refused and stays open.
class CompressViewController : public QDialog {
    Q_OBJECT
public:
    explicit CompressViewController(QWidget* parent = nullptr);
    ~CompressViewController() override;

    // Set before the dialog is shown, in this order.
    void setModel(CompressViewSetModel iModel);
    void setCompressFilePath(const QStringList& sCompressFilePaths);

    CompressViewSetModel model() const { return m_iSetModel; }
    const QStringList& compressFilePaths() const { return m_sCompressFilePaths; }
    bool isPasswordVisible() const { return m_bViewPassword; }
    // What the controls hold now, as a confirm reads it.
    CompressDialogInput currentInput() const;

    // How a folder is chosen for the destination field: the callback receives the folder the user
    // chose and may use, or is not called. Unset: a plain folder dialog on this sheet.
    using FolderChooser = std::function<void(QWidget* sheet, std::function<void(const QString&)> chosen)>;
    static void setFolderChooser(FolderChooser chooser);
    // What happens with the result of an operation the dialog started. Unset: nothing.
    using ResultHandler = std::function<void(const std::shared_ptr<CompressResult>& result, bool bIsCompress)>;
    static void setResultHandler(ResultHandler handler);
    // What a confirm needs of the system (tests put fakes here). Unset members use the real services.
    static void setCheckServices(CompressCheckServices services);

    // Controls.
    QPushButton* m_ctrlCompressButton;
    QPushButton* m_ctrlCancelButton;
    QComboBox* m_ctrlFormatPopupButton;
    QComboBox* m_ctrlModelPopupButton;
    QComboBox* m_ctrlUnitPopupButton;
    QLineEdit* m_ctrlFileName;
    QLineEdit* m_ctrlFilePosition;
    QPushButton* m_ctrlChooseButton;
    QCheckBox* m_ctrlVolumeCheckButton;
    QCheckBox* m_ctrlPasswordCheckButton;
    QCheckBox* m_ctrlNameCheckButton;
    QLineEdit* m_ctrlEncryptPassword;
    QLineEdit* m_ctrlVolumeSize;
    QLineEdit* m_ctrlDecodePassword;
    QToolButton* m_ctrlViewPasswordButton;
    QCheckBox* m_ctrlMultiFilesButton;
    QLabel* m_ctrlPasswordLabel;
    QLabel* m_ctrlFormatLable;
    QLabel* m_ctrlMethodLabel;

    void clickFormatPopupButton();
    void clickVolumeCheckButton() { showVolumeControlState(); }
    void clickPasswordCheckButton() { showPasswordControlState(); }
    void clickMultiFilesButton();
    void clickViewPasswordButton();
    void clickChooseButton();
    void clickCancelButton() { reject(); }
    void clickOKButton();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void InitData();
    void controlTextDidChange(const QString& text);
    void showVolumeControlState();
    void showPasswordControlState();
    void enablePasswordControl(bool bEnable);
    void saveUserSelectStorePath();

    CompressViewSetModel m_iSetModel = CompressViewSetModel::compress;
    QStringList m_sCompressFilePaths;
    bool m_bViewPassword = false;
    bool m_bInitialised = false;
    int m_iProposedNameLength = 0;
};

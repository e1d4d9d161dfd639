#pragma once

#include "dialogs/view_loading.h"
#include "model/operation_requests.h"

#include <QList>

class QLineEdit;
class QPushButton;

// A view that asks for the password of extract requests and writes it into the first of them. Nothing
// in the application opens it (jobs ask through the password window); it behaves as below wherever it
// is shown. The caller reads m_sUncompressFileInfos after the view has closed; its own list is a copy
// and is never changed.
class UncompressPasswordController : public LoadableView {
    Q_OBJECT
public:
    explicit UncompressPasswordController(QWidget* parent = nullptr);
    ~UncompressPasswordController() override;

    UncompressOperate m_iUncompressOperate = UncompressOperate::extractFile;
    QList<UncompressFileInfo> m_sUncompressFileInfos;
    QLineEdit* m_ctrlDecodePassword;
    QPushButton* m_ctrlOKButton;
    QPushButton* m_ctrlCancelButton;

    void setUncompressFileInfos(const QList<UncompressFileInfo>& sFileInfos, UncompressOperate iOperate);
    // An empty password is refused with an alert and the view stays; with no request it just closes.
    void clickOKButton();
    // Closes without changing anything.
    void clickCancelButton();

private:
    void dismissController();
};

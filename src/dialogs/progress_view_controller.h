#pragma once

#include "dialogs/view_loading.h"

class QLabel;
class QProgressBar;
class QPushButton;

// A progress view with a title, a message, a time text, a bar from 0 to 100 and Cancel. Nothing in the
// application opens it (operations show the progress sheet); it behaves as below wherever it is shown.
// The title and message stored before the view loads are shown then; later stores change nothing on
// screen, while updateTitle changes the title at once.
class ProgressViewController : public LoadableView {
    Q_OBJECT
public:
    explicit ProgressViewController(QWidget* parent = nullptr);

    QString m_strMessageTitle;
    QString m_strMessageContent;
    QPushButton* m_ctrlCancelButton;
    QLabel* m_ctrlTimeLabel;
    QLabel* m_ctrlTitleLabel;
    QLabel* m_ctrlMessageLabel;
    QProgressBar* m_ctrlProgressIndicator;

    void initData();
    void updateMessageTitle(const QString& strTitle) { m_strMessageTitle = strTitle; }
    void updateMessageContent(const QString& strContent) { m_strMessageContent = strContent; }
    // Shows the time text and starts the bar moving.
    void start();
    // Nothing once cancelled; the value is handed to the bar as it is.
    void updateIndicator(quint32 iValue, const QString& strTime);
    void updateTitle(const QString& strTitle);
    // Closes the window the view is in; a view that is in none is left alone.
    void dismissViewController();
    bool isUserCancel() const { return m_bUserCancel; }
    void clickCancelButton();

protected:
    void viewDidLoad() override { initData(); }

private:
    bool m_bUserCancel = false;
};

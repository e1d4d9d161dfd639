#pragma once

#include <QMessageBox>
#include <QList>

// An application-modal alert that stands over a given view like a sheet. Buttons answer in the order
// they were added: the first kAlertFirstButtonReturn, the second kAlertFirstButtonReturn + 1, and so on.
// Texts are always shown as plain text.
class AlertEx : public QMessageBox {
    Q_OBJECT
public:
    static constexpr int kAlertFirstButtonReturn = 1000;

    explicit AlertEx(QWidget* parent = nullptr);

    QAbstractButton* addResponseButton(const QString& text);

    // Places the alert over the view, runs it modally and returns the pressed button's response
    // (0 when the alert was closed without a button).
    int runModal(QWidget* displayArea);

private:
    QList<QAbstractButton*> m_responseButtons;
};

#pragma once

#include <QMessageBox>
#include <QList>
#include <QPointer>

// An application-modal alert that stands over a given view like a sheet. Buttons answer in the order
// they were added: the first kAlertFirstButtonReturn, the second kAlertFirstButtonReturn + 1, and so on.
// Texts are always shown as plain text.
class AlertEx : public QMessageBox {
    Q_OBJECT
public:
    static constexpr int kAlertFirstButtonReturn = 1000;

    explicit AlertEx(QWidget* parent = nullptr);

    QAbstractButton* addResponseButton(const QString& text);

    // Runs the alert application-modally, standing over the view as a sheet of it would: centred
    // across the view, its top edge on the view's top edge, brought to the front with the keyboard.
    // Returns the pressed button's response (0 when the alert was closed without a button).
    int runModal(QWidget* displayArea);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QList<QAbstractButton*> m_responseButtons;
    // The view a modal run stands over; none while the alert is shown as a sheet.
    QPointer<QWidget> m_displayArea;
};

#include "dialogs/alert_runner.h"

#include "dialogs/sheet_placement.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QWidget>

AlertEx::AlertEx(QWidget* parent) : QMessageBox(parent)
{
    setTextFormat(Qt::PlainText);
    setIcon(QMessageBox::Information);
    setSheetTitleBar(this);
}

QAbstractButton* AlertEx::addResponseButton(const QString& text)
{
    // The first button added is the default one, as on the alerts users know.
    QPushButton* button = addButton(text, m_responseButtons.isEmpty() ? QMessageBox::AcceptRole
                                                                      : QMessageBox::RejectRole);
    if (m_responseButtons.isEmpty())
        setDefaultButton(button);
    m_responseButtons.append(button);
    return button;
}

int AlertEx::runModal(QWidget* displayArea)
{
    setWindowModality(Qt::ApplicationModal);
    adjustSize();
    centreOverWindow(this, displayArea ? displayArea->window() : nullptr);
    exec();
    const int index = m_responseButtons.indexOf(clickedButton());
    return index < 0 ? 0 : kAlertFirstButtonReturn + index;
}

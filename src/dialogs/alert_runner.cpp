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
    m_displayArea = displayArea;
    setWindowModality(Qt::ApplicationModal);
    // Once the modal loop runs the window is up: it takes the front and the keyboard from there.
    QMetaObject::invokeMethod(
        this,
        [this] {
            raise();
            activateWindow();
        },
        Qt::QueuedConnection);
    exec();
    m_displayArea = nullptr;
    const int index = m_responseButtons.indexOf(clickedButton());
    return index < 0 ? 0 : kAlertFirstButtonReturn + index;
}

void AlertEx::showEvent(QShowEvent* event)
{
    // The message box settles its size as it shows; it is placed after that, before it is on screen.
    QMessageBox::showEvent(event);
    if (m_displayArea)
        placeOverView(this, m_displayArea);
}

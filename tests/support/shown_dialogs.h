#pragma once

#include <QDialog>
#include <QList>
#include <QWidget>

namespace brambole::test {

// The dialogs of the kind on screen over the window (its sheets and alerts), oldest first.
template <class Dialog = QDialog>
QList<Dialog*> shownDialogs(const QWidget* window)
{
    QList<Dialog*> shown;
    for (Dialog* dialog : window->findChildren<Dialog*>())
        if (dialog->isVisible())
            shown << dialog;
    return shown;
}

// The first of them, or nullptr.
template <class Dialog = QDialog>
Dialog* shownDialog(const QWidget* window)
{
    return shownDialogs<Dialog>(window).value(0);
}

}  // namespace brambole::test

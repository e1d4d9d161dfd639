#include "dialogs/dialog_focus.h"

#include "dialogs/progress_sheet_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

bool isAnswering(const QWidget* widget)
{
    const auto* dialog = qobject_cast<const QDialog*>(widget);
    return dialog && dialog->isVisible() && dialog->isModal() && !qobject_cast<const ProgressSheetDialog*>(dialog);
}

// Holds what waits for the answering dialogs to go, and looks again each time a dialog is hidden.
class AnswerWaiters final : public QObject {
public:
    explicit AnswerWaiters(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

    void add(QObject* context, std::function<void()> then)
    {
        m_waiting.append({QPointer<QObject>(context), std::move(then)});
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && !m_waiting.isEmpty() && qobject_cast<QDialog*>(watched)
            && static_cast<QWidget*>(watched)->isWindow())
            // Once the hide has played out: the dialog is no longer visible then.
            QTimer::singleShot(0, this, [this] { runIfAnswered(); });
        return QObject::eventFilter(watched, event);
    }

private:
    void runIfAnswered()
    {
        if (isAnsweringDialogShown())
            return;
        for (auto& [context, then] : std::exchange(m_waiting, {}))
            if (context)
                then();
    }

    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_waiting;
};

}  // namespace

bool isAnsweringDialogShown()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (isAnswering(widget))
            return true;
    return false;
}

void afterAnsweringDialogs(QObject* context, std::function<void()> then)
{
    if (!isAnsweringDialogShown()) {
        then();
        return;
    }
    static AnswerWaiters* waiters = new AnswerWaiters(qApp);
    waiters->add(context ? context : qApp, std::move(then));
}

bool isMenuOpen()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
}

namespace {

// The name editors opened so far that are still there: an item view hides its editor when the typing
// ends and deletes it later.
QList<QPointer<QWidget>>& nameEditors()
{
    static QList<QPointer<QWidget>> editors;
    return editors;
}

}  // namespace

bool isNameBeingTyped()
{
    QList<QPointer<QWidget>>& editors = nameEditors();
    editors.removeIf([](const QPointer<QWidget>& editor) { return !editor; });
    return std::any_of(editors.begin(), editors.end(), [](const QPointer<QWidget>& editor) { return editor->isVisible(); });
}

void noteNameTyping(QWidget* editor)
{
    if (editor && !nameEditors().contains(editor))
        nameEditors().append(editor);
}

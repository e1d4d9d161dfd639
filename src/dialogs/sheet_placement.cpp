#include "dialogs/sheet_placement.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// The window manager's frame around a top-level window: known once the window is on screen. Before, the
// frame of the view's own window stands in for it, since a window manager frames the windows of one
// application alike; without that, no frame.
QMargins frameAround(const QWidget* window, const QWidget* view)
{
    if (window->isVisible() && window->frameGeometry() != window->geometry()) {
        const QRect frame = window->frameGeometry();
        const QRect inner = window->geometry();
        return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                frame.bottom() - inner.bottom()};
    }
    const QWidget* anchor = view->window();
    if (anchor && anchor->isVisible() && anchor->windowHandle())
        return anchor->windowHandle()->frameMargins();
    return {};
}

}  // namespace

void placeOverView(QWidget* window, const QWidget* view)
{
    if (!window || !view)
        return;
    const QPoint viewTopLeft = view->mapToGlobal(QPoint(0, 0));
    const QMargins frame = frameAround(window, view);
    const int frameWidth = window->width() + frame.left() + frame.right();
    // The frame's top-left corner; the window's own area lies inside the frame.
    const QPoint corner(viewTopLeft.x() + (view->width() - frameWidth) / 2, viewTopLeft.y());
    window->setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), window->size()));
}

void centreOverWindow(QWidget* window, const QWidget* over)
{
    if (!window || !over)
        return;
    const QRect outer = over->frameGeometry();
    const QSize size = window->frameGeometry().size();
    window->move(outer.x() + (outer.width() - size.width()) / 2, outer.y() + (outer.height() - size.height()) / 2);
}

void setSheetTitleBar(QWidget* dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

namespace {

// Keeps a sheet centred over its window: when the sheet shows and whenever the window moves or
// changes size. It lives as a child of the sheet and goes with it.
class SheetFollower : public QObject {
public:
    SheetFollower(QDialog* sheet, QWidget* window) : QObject(sheet), m_sheet(sheet), m_window(window)
    {
        sheet->installEventFilter(this);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        const bool sheetShown = watched == m_sheet && type == QEvent::Show;
        const bool windowMoved = watched == m_window && (type == QEvent::Move || type == QEvent::Resize);
        if ((sheetShown || (windowMoved && m_sheet && m_sheet->isVisible())) && m_window)
            centreOverWindow(m_sheet, m_window);
        return false;
    }

private:
    QPointer<QDialog> m_sheet;
    QPointer<QWidget> m_window;
};

}  // namespace

void makeSheetOf(QDialog* dialog, QWidget* window)
{
    window = window ? window->window() : nullptr;
    dialog->setParent(window);
    setSheetTitleBar(dialog);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    if (window)
        new SheetFollower(dialog, window);
}

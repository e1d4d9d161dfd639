#include "dialogs/sheet_placement.h"

#include "platform/x11_window.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace {

// The window manager's frame around a top-level window: the one it announces for the window once it
// has framed it. Before, the frame of the view's own window stands in for it, since a window manager
// frames the windows of one application alike; off X11, Qt's own idea of that frame; without any, none.
QMargins frameAround(const QWidget* window, const QWidget* view)
{
    if (window->isVisible())
        if (const std::optional<QMargins> own = platform::frameExtents(window->windowHandle()))
            return *own;
    const QWidget* anchor = view->window();
    if (!anchor || !anchor->isVisible() || !anchor->windowHandle())
        return {};
    if (const std::optional<QMargins> anchors = platform::frameExtents(anchor->windowHandle()))
        return *anchors;
    return anchor->windowHandle()->frameMargins();
}

// Where a shown top-level window's frame stands: its own area grown by the frame announced for it,
// else by Qt's idea of that frame.
QRect frameOf(const QWidget* window)
{
    if (const std::optional<QMargins> frame = platform::frameExtents(window->windowHandle()))
        return window->geometry().marginsAdded(*frame);
    return window->frameGeometry();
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
    const QRect outer = frameOf(over);
    const QSize size = frameOf(window).size();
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

/*
 * A floating quick-preview window for a selected path: it shows the icon, name, kind and size of a
 * local path and, when a content factory was registered, a content widget above them. The factory
 * lives in a function-local static that the constructor reads once, so setQuickLookContentFactory
 * must run before a window is made. The window centres itself over its owner each time it is shown
 * and clears its content when hidden.
 */
#include "preview/quick_look_window.h"

#include "itemviews/outline_model.h"
#include "services/file_icons.h"
#include "services/file_kind.h"
#include "services/file_queries.h"
#include "services/path_strings.h"
#include "services/size_text.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QShortcut>

namespace {

// A function-local static, built on first use whatever the order of static initialization across
// files.
QuickLookContentFactory& contentFactory()
{
    static QuickLookContentFactory factory;
    return factory;
}

QLabel* plainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

void setQuickLookContentFactory(QuickLookContentFactory factory)
{
    contentFactory() = std::move(factory);
}

QuickLookWindow::QuickLookWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    // The owner keeps the keyboard: its space bar toggles this window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QGridLayout(this);
    m_icon = plainLabel(this);
    m_name = plainLabel(this);
    m_kind = plainLabel(this);
    m_size = plainLabel(this);
    // An empty factory, or one that returns null, gives the compact layout: centred labels and a
    // 128-pixel icon.
    if (contentFactory())
        m_content = contentFactory()(this);
    if (m_content) {
        m_icon->setFixedSize(48, 48);
        layout->addWidget(m_content->widget(), 0, 0, 1, 2);
        layout->setRowStretch(0, 1);
        layout->addWidget(m_icon, 1, 0, 3, 1, Qt::AlignTop);
        layout->addWidget(m_name, 1, 1);
        layout->addWidget(m_kind, 2, 1);
        layout->addWidget(m_size, 3, 1);
        layout->setColumnStretch(1, 1);
        resize(640, 520);
    } else {
        for (QLabel* label : {m_icon, m_name, m_kind, m_size})
            label->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_icon, 0, 0);
        layout->setRowStretch(0, 1);
        layout->addWidget(m_name, 1, 0);
        layout->addWidget(m_kind, 2, 0);
        layout->addWidget(m_size, 3, 0);
        resize(360, 320);
    }
    for (const auto key : {Qt::Key_Space, Qt::Key_Escape}) {
        auto* close = new QShortcut(QKeySequence(key), this);
        connect(close, &QShortcut::activated, this, &QWidget::hide);
    }
}

QuickLookWindow::~QuickLookWindow() = default;

void QuickLookWindow::showPath(const QString& strPath)
{
    m_path = strPath;
    // A missing or non-local path blanks every line and gives the content an empty path, which
    // clears it.
    const bool exists = !strPath.isEmpty() && globalIsLocalPath(strPath);
    const int side = m_content ? 48 : 128;
    m_icon->setPixmap(exists ? globalGetFileIcon(strPath).pixmap(side, side) : QPixmap());
    m_name->setText(exists ? globalGetNameOfFilePath(strPath) : QString());
    m_kind->setText(exists ? globalGetTypeDescription(strPath) : QString());
    QString size;
    if (exists && !globalIsLocalDirectoryPath(strPath))
        size = globalConvertSize(QFileInfo(strPath).size());
    m_size->setText(size);
    setWindowTitle(m_name->text());
    if (m_content)
        m_content->showPath(exists ? strPath : QString());
}

QString QuickLookWindow::kindText() const { return m_kind->text(); }
QString QuickLookWindow::sizeText() const { return m_size->text(); }
QString QuickLookWindow::nameText() const { return m_name->text(); }

void QuickLookWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    centreOverOwner();
}

void QuickLookWindow::hideEvent(QHideEvent* event)
{
    // A medium must not go on playing in a window nobody sees.
    if (m_content)
        m_content->clear();
    QWidget::hideEvent(event);
}

// Clamps the window to the screen's available area, centres it on the owner's frame (or on the
// screen when there is no owner), then pushes it back inside. Example: available x 0..1919, a
// frame 700 wide centred to left 1500 is bounded to 1919 - 700 + 1 = 1220.
void QuickLookWindow::centreOverOwner()
{
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect over = owner ? owner->frameGeometry() : QRect();
    QScreen* screen = owner ? owner->screen() : this->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    QRect frame = frameGeometry();
    if (available.isValid()) {
        // Never larger than the screen, and never partly off it.
        resize(size().boundedTo(available.size() - (frame.size() - size())));
        frame = frameGeometry();
    }
    frame.moveCenter(over.isValid() ? over.center() : available.center());
    if (available.isValid()) {
        // qMax keeps the upper bound at least the lower one, so a frame still wider than the
        // screen sticks to its left edge.
        frame.moveLeft(qBound(available.left(), frame.left(), qMax(available.left(), available.right() - frame.width() + 1)));
        frame.moveTop(qBound(available.top(), frame.top(), qMax(available.top(), available.bottom() - frame.height() + 1)));
    }
    move(frame.topLeft());
}

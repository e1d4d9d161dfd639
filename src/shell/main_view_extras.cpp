// Operations of the main view that no screen uses: a few questions about paths and times, the alert of
// the "CompressPathNotification" observer, and two button factories.

#include "shell/main_view.h"

#include "dialogs/alerts.h"
#include "model/strings.h"
#include "services/standard_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

QString iconPath(const QString& name)
{
    return QStringLiteral(":/icons/%1.svg").arg(name);
}

// The application's icon of that name at its own size; a null icon when there is none.
QIcon namedIcon(const QString& name, QSize& naturalSize)
{
    const QString path = iconPath(name);
    if (name.isEmpty() || !QFile::exists(path))
        return {};
    naturalSize = QImageReader(path).size();
    return QIcon(path);
}

// Keeps a child at its distance from the right edge of its parent as the parent resizes.
class KeepRightMargin : public QObject {
public:
    KeepRightMargin(QWidget* child, QWidget* parent)
        : QObject(child), m_child(child), m_margin(parent->width() - child->geometry().x())
    {
        parent->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            const int width = static_cast<QResizeEvent*>(event)->size().width();
            m_child->move(width - m_margin, m_child->y());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_child;
    int m_margin;  // from the parent's right edge to the child's left edge
};

// Hands the pointer's entering and leaving a button of the view on to the view, as a button passes
// the events it does not handle to the view that holds it.
class PassEnterAndLeave : public QObject {
public:
    PassEnterAndLeave(QWidget* button, MainViewController* view) : QObject(button), m_view(view)
    {
        button->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Enter)
            m_view->mouseEntered(event);
        else if (event->type() == QEvent::Leave)
            m_view->mouseExited(event);
        return QObject::eventFilter(watched, event);
    }

private:
    MainViewController* m_view;
};

}  // namespace

void MainViewController::mouseEntered(QEvent*)
{
    if (m_pointingHand)
        return;
    QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
    m_pointingHand = true;
}

void MainViewController::mouseExited(QEvent*)
{
    // Only the cursor this view put up: a leave without an enter takes down no one else's.
    if (!m_pointingHand)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_pointingHand = false;
}

void MainViewController::windowWillClose()
{
    std::fputs("windowWillClose\n", stdout);
    std::fflush(stdout);
}

QUrl MainViewController::getDocumentsDirectoryURL()
{
    QString home = globalGetUserDatabaseHomePath();
    if (home.isEmpty())
        home = QDir::homePath();
    return QUrl::fromLocalFile(QDir(home).filePath(QStringLiteral("Documents")));
}

bool MainViewController::isHiddenPath(const QString& strPath)
{
    if (strPath.isEmpty())
        return false;
    struct stat st {};
    if (::lstat(QFile::encodeName(strPath).constData(), &st) != 0) {
        std::fprintf(stdout, "%s: %s\n", qPrintable(strPath), std::strerror(errno));
        return false;
    }
    const QFileInfo info(QDir::cleanPath(strPath));
    const QString name = info.fileName();
    if (name.startsWith(u'.'))
        return true;
    // The desktop's own list of what a folder hides, one name a line.
    QFile list(info.dir().filePath(QStringLiteral(".hidden")));
    if (name.isEmpty() || !list.open(QIODevice::ReadOnly))
        return false;
    while (!list.atEnd()) {
        QByteArray line = list.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        if (QFile::decodeName(line) == name)
            return true;
    }
    return false;
}

void MainViewController::clickRestoreButton(QObject*) {}

void MainViewController::createMainButtonTextField() {}

QString MainViewController::timeTickConvertToString(qint32 dwTick)
{
    if (dwTick <= 0)
        return QStringLiteral("00:00");
    const qint32 minutes = dwTick / 60;
    const qint32 seconds = dwTick % 60;
    return QStringLiteral("%1:%2")
        .arg(minutes, minutes < 100 ? 2 : 0, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

void MainViewController::compressPathNotification()
{
    globalPopupAlertMessageInSheetModal(window(), localizedString(QStringLiteral("msg.compressPathNotification")));
}

QToolButton* MainViewController::createMainToolButton(const QString& strTitle, const QString& strImageName,
                                                      const QRect& sFrameRect, BezelStyle iStyle, bool bIsBorder,
                                                      bool bIsTransparent, std::function<void()> action)
{
    auto* button = new QToolButton(this);
    button->setGeometry(sFrameRect);
    button->setText(strTitle);
    if (action)
        connect(button, &QToolButton::clicked, this, [action = std::move(action)] { action(); });
    QSize naturalSize;
    const QIcon icon = namedIcon(strImageName, naturalSize);
    button->setIcon(icon);
    if (naturalSize.isValid())
        button->setIconSize(naturalSize);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setProperty("bezelStyle", int(iStyle));
    // Unbordered, the button shows its frame only under the pointer.
    button->setAutoRaise(!bIsBorder);
    if (bIsTransparent) {
        // Drawn not at all, yet still there to be clicked.
        auto* invisible = new QGraphicsOpacityEffect(button);
        invisible->setOpacity(0.0);
        button->setGraphicsEffect(invisible);
    }
    new PassEnterAndLeave(button, this);
    button->show();
    return button;
}

QPushButton* MainViewController::createButton(const QString& strText, const QPoint& sOrigin, const QSize& sFrameSize,
                                              const QString& strImageName, std::function<void()> action)
{
    auto* button = new QPushButton(strText, this);
    button->setGeometry(QRect(sOrigin, sFrameSize));
    if (action)
        connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    button->setProperty("bezelStyle", int(BezelStyle::rounded));
    button->setCheckable(false);
    button->setFlat(false);
    if (!strImageName.isEmpty()) {
        QSize naturalSize;
        button->setIcon(namedIcon(strImageName, naturalSize));
        if (naturalSize.isValid())
            button->setIconSize(naturalSize);
        // The image alone, as the title would otherwise stand beside it.
        button->setText(QString());
        button->setAccessibleName(strText);
    }
    new KeepRightMargin(button, this);
    new PassEnterAndLeave(button, this);
    button->show();
    return button;
}

/*
 * Tests helpers of MainViewController one by one: the minutes:seconds time text, hidden-path
 * detection, the documents folder of the recorded home, the compress-path alert, the two button
 * factories with the edge each button keeps its distance from on resize, and the pointing-hand
 * cursor over those buttons. The last test checks the free functions that write and read a
 * button's title colour. ShownView keeps a shown view for the geometry tests and runs pending
 * events after each resize, so layout has happened before any geometry is read.
 */
#include "model/strings.h"
#include "shell/button_title_color.h"
#include "shell/main_view.h"
#include "support/test_env.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

// A main view on screen, 800 by 500.
struct ShownView {
    ShownView()
    {
        view.resize(800, 500);
        view.show();
        // Without this, show and resize may still be pending when a test reads geometry.
        QCoreApplication::processEvents();
    }
    void resize(int width, int height)
    {
        view.resize(width, height);
        QCoreApplication::processEvents();
    }
    MainViewController view;
};

}  // namespace

TEST(MainViewExtras, TimeTicksAsMinutesAndSeconds)
{
    struct Case {
        qint32 tick;
        const char* text;
    };
    // Negative ticks give 00:00, and minutes never roll over into hours: 6000 seconds is 100
    // minutes, so "100:00".
    const Case cases[] = {
        {0, "00:00"},    {-5, "00:00"},     {59, "00:59"},       {60, "01:00"},
        {61, "01:01"},   {5999, "99:59"},   {6000, "100:00"},    {600000, "10000:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        EXPECT_EQ(MainViewController::timeTickConvertToString(c.tick), QString(c.text));
    }
}

TEST(MainViewExtras, HiddenPaths)
{
    // QTemporaryDir replaces the XXXXXX with a unique name and removes the directory when it goes
    // out of scope.
    QTemporaryDir dir{QString::fromStdString(brambole::test::privateRoot() + "/hidden-paths-XXXXXX")};
    const QString root = dir.path();
    // Each temporary QFile creates an empty file and closes it at the end of the statement.
    for (const char* name : {".dot", "plain", "listed", "not listed"})
        QFile(root + '/' + name).open(QIODevice::WriteOnly);
    QFile list(root + "/.hidden");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("listed\nother\n");
    list.close();

    struct Case {
        QString path;
        bool hidden;
    };
    // ".dot" is hidden by its leading dot and "listed" by its line in ".hidden". "not listed"
    // stays visible although it contains "listed", so only whole names count. A missing file and
    // an empty path are not hidden.
    const Case cases[] = {
        {root + "/.dot", true},       {root + "/plain", false},   {root + "/listed", true},
        {root + "/not listed", false}, {root + "/missing", false}, {QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(MainViewController::isHiddenPath(c.path), c.hidden);
    }
}

TEST(MainViewExtras, DocumentsOfTheRecordedHomeNotOfHome)
{
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const QByteArray savedHome = qgetenv("HOME");
    // HOME points elsewhere only for the call and is restored before any expectation can fail, so
    // the result must come from the user's passwd entry.
    qputenv("HOME", "/nowhere/else");
    const QUrl url = MainViewController::getDocumentsDirectoryURL();
    qputenv("HOME", savedHome);
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(url.toLocalFile(), QDir::cleanPath(QFile::decodeName(entry->pw_dir)) + "/Documents");
}

TEST(MainViewExtras, CompressPathNotificationShowsItsAlert)
{
    QWidget window;
    auto* view = new MainViewController(&window);
    window.resize(800, 560);
    window.show();
    view->compressPathNotification();
    QMessageBox* shown = nullptr;
    // The alert is found among all widgets as the visible QMessageBox.
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            shown = box;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->window()->parentWidget(), &window);
    const QString said = shown->text() + shown->informativeText();
    EXPECT_EQ(said, localizedString("msg.compressPathNotification"));
    // Together with the line above, this pins the localized text in this run to this literal.
    EXPECT_EQ(said, "get compressPathNotification");
    shown->close();
}

TEST(MainViewExtras, ToolButtonFactory)
{
    ShownView shown;
    MainViewController& view = shown.view;
    int clicks = 0;
    // The recessed style shows up as bezelStyle 13, with the icon alone shown and no opacity
    // effect.
    QToolButton* plain = view.createMainToolButton("Settings", "settings", QRect(10, 20, 40, 30),
                                                   MainViewController::BezelStyle::recessed, true, false,
                                                   [&] { ++clicks; });
    EXPECT_EQ(plain->parentWidget(), &view);
    EXPECT_EQ(plain->geometry(), QRect(10, 20, 40, 30));
    EXPECT_EQ(plain->text(), "Settings");
    EXPECT_FALSE(plain->icon().isNull());
    EXPECT_EQ(plain->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(plain->property("bezelStyle").toInt(), 13);
    EXPECT_FALSE(plain->autoRaise());
    EXPECT_EQ(plain->graphicsEffect(), nullptr);
    plain->click();
    EXPECT_EQ(clicks, 1);

    // With an empty title and an image name that finds nothing, the icon is null, and this button
    // gets autoRaise and a fully transparent opacity effect.
    QToolButton* hidden = view.createMainToolButton("", "no such image", QRect(60, 20, 40, 30),
                                                    MainViewController::BezelStyle::smallSquare, false, true);
    EXPECT_TRUE(hidden->icon().isNull());
    EXPECT_TRUE(hidden->autoRaise());
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(hidden->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->opacity(), 0.0);

    // Both keep their place from the top left.
    shown.resize(900, 600);
    EXPECT_EQ(plain->geometry(), QRect(10, 20, 40, 30));
    EXPECT_EQ(hidden->geometry(), QRect(60, 20, 40, 30));
}

TEST(MainViewExtras, PlainButtonFactory)
{
    ShownView shown;
    MainViewController& view = shown.view;
    int clicks = 0;
    // With an empty image name the button keeps its title and has no icon; bezelStyle is 1.
    QPushButton* titled = view.createButton("Go", QPoint(700, 10), QSize(80, 24), "", [&] { ++clicks; });
    EXPECT_EQ(titled->geometry(), QRect(700, 10, 80, 24));
    EXPECT_EQ(titled->text(), "Go");
    EXPECT_TRUE(titled->icon().isNull());
    EXPECT_FALSE(titled->isCheckable());
    EXPECT_FALSE(titled->isFlat());
    EXPECT_EQ(titled->property("bezelStyle").toInt(), 1);
    titled->click();
    EXPECT_EQ(clicks, 1);

    QPushButton* pictured = view.createButton("Up", QPoint(600, 10), QSize(24, 24), "myUp");
    EXPECT_FALSE(pictured->icon().isNull());
    EXPECT_TRUE(pictured->text().isEmpty());

    // They keep their distance from the right edge.
    shown.resize(900, 600);
    // The right margin stays the same: at width 800, 800 - 700 - 80 = 20, and at width 900, 900 -
    // 800 - 80 = 20. The pictured button likewise moves from 600 to 700.
    EXPECT_EQ(titled->geometry(), QRect(800, 10, 80, 24));
    EXPECT_EQ(pictured->geometry(), QRect(700, 10, 24, 24));
}

// Over a button of the view the pointer is a pointing hand; it is the arrow again once it has left.
TEST(MainViewExtras, PointingHandOverTheViewsButtons)
{
    ShownView shown;
    MainViewController& view = shown.view;
    QWidget* const buttons[] = {
        view.createMainToolButton("Settings", "settings", QRect(10, 20, 40, 30),
                                  MainViewController::BezelStyle::recessed, true, false),
        view.createButton("Go", QPoint(700, 10), QSize(80, 24), ""),
    };
    for (QWidget* button : buttons) {
        SCOPED_TRACE(button->metaObject()->className());
        // Enter and Leave are sent directly, so the cursor change depends on the button's own
        // event handling and not on real pointer motion.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(button, &enter);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // A second leave takes down no cursor of anyone else's.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The cursor set just above must survive a leave that has no matching enter.
        QCoreApplication::sendEvent(button, &leave);
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
        // Removes the WaitCursor the test set, so the next button starts with no override cursor.
        QGuiApplication::restoreOverrideCursor();
    }
}

TEST(ButtonTitleColor, WrittenAndReadBack)
{
    QPushButton button("Title");
    const QColor before = button.palette().color(QPalette::Button);
    // Besides titleTextColor, the colour must show up in the Inactive ButtonText role, while the
    // Button colour stays as it was; a null button reads back an invalid colour.
    setTitleTextColor(&button, QColor(200, 10, 20));
    EXPECT_EQ(titleTextColor(&button), QColor(200, 10, 20));
    EXPECT_EQ(button.palette().color(QPalette::Inactive, QPalette::ButtonText), QColor(200, 10, 20));
    EXPECT_EQ(button.palette().color(QPalette::Button), before);  // the other colours stay
    EXPECT_FALSE(titleTextColor(nullptr).isValid());
}

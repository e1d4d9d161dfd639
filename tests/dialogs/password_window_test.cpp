/*
 * Tests PasswordWindow and its prompt path across threads. A worker thread asks for a password and
 * waits for the answer. Meanwhile a 10 ms timer on the GUI thread plays the user, running one
 * queued step per tick once a window is visible. runPrompt installs a PasswordWindowPrompt with
 * platform::setPasswordPrompt for each run and removes it afterwards. The tests cover the answer
 * each way of closing gives, the empty-password alert, the eye toggle between the secure and plain
 * fields, the wiped field buffer, quitting, placement over an anchor view, and the prompt text a
 * job supplies.
 */
#include "dialogs/password_window.h"

#include "model/strings.h"
#include "operations/zip_manager.h"
#include "services/dispatch.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

using Step = std::function<void(PasswordWindow*)>;

// Runs a worker that asks for a password while the GUI thread plays the user: each step runs once
// the password window (or its alert) is up, in order.
struct PromptRun {
    // Written by the worker and read only after it is joined.
    bool answer = false;
    QString password;
    // Counts distinct window objects the timer met. A count of one shows that an alert does not
    // replace the window.
    int windowsSeen = 0;
};

// Looks only among the window's children and returns the first visible box, or null.
QMessageBox* openAlert(PasswordWindow* w)
{
    for (QMessageBox* box : w->findChildren<QMessageBox*>())
        if (box->isVisible())
            return box;
    return nullptr;
}

PromptRun runPrompt(QList<Step> steps)
{
    // Lives on this stack, so it is unset before the function returns.
    PasswordWindowPrompt prompt;
    platform::setPasswordPrompt(&prompt);
    PromptRun run;
    // A QPointer becomes null if the window is destroyed, so comparing against it never touches a
    // deleted object.
    QPointer<PasswordWindow> lastWindow;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        PasswordWindow* w = PasswordWindow::current();
        // Waits, doing nothing, until a window is shown. A tick with no steps left does nothing
        // either.
        if (!w || !w->isVisible() || steps.isEmpty())
            return;
        if (w != lastWindow) {
            lastWindow = w;
            ++run.windowsSeen;
        }
        // One step per tick, so each step sees the window after the previous one has been
        // processed.
        steps.takeFirst()(w);
    });
    user.start();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // Starts as "stale", so the rows expecting "" prove the call overwrote it.
        QString password = QStringLiteral("stale");
        run.answer = alertInputPasswordWindowInSyncTask(password);
        run.password = password;
        done = true;
    });
    // qWaitFor keeps the GUI event loop running, which lets the timer and the window work while
    // the worker waits, for up to 20 seconds.
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 20000);
    if (!finished) {
        // Never leave the worker blocked: close whatever is open.
        if (PasswordWindow* w = PasswordWindow::current())
            w->reject();
        (void)QTest::qWaitFor([&] { return done.load(); }, 5000);
    }
    // Joined only after the worker finished or its window was rejected.
    worker.join();
    platform::setPasswordPrompt(nullptr);
    EXPECT_TRUE(finished);
    return run;
}

Step typeText(const char* text)
{
    // Captures the pointer, not the text. Every caller passes a string literal.
    return [text](PasswordWindow* w) { QTest::keyClicks(w->passwordField(), QString::fromUtf8(text)); };
}
Step click(QAbstractButton* (*which)(PasswordWindow*))
{
    // The button is looked up when the step runs, because each prompt builds its own window.
    return [which](PasswordWindow* w) { QTest::mouseClick(which(w), Qt::LeftButton); };
}
QAbstractButton* ok(PasswordWindow* w) { return w->okButton(); }
QAbstractButton* cancel(PasswordWindow* w) { return w->cancelButton(); }
QAbstractButton* eye(PasswordWindow* w) { return w->showPasswordButton(); }

TEST(PasswordWindowTest, WorkerGetsTheAnswerOfTheWindow)
{
    struct Case { const char* name; QList<Step> steps; bool answer; const char* password; };
    // The three ways of leaving without OK all give false and an empty password, even after
    // typing.
    const QList<Case> cases = {
        {"OK", {typeText("s3cret pass"), click(ok)}, true, "s3cret pass"},
        {"Cancel after typing", {typeText("typed"), click(cancel)}, false, ""},
        {"closing the window", {typeText("typed"), [](PasswordWindow* w) { w->close(); }}, false, ""},
        {"Escape", {typeText("typed"), [](PasswordWindow* w) { QTest::keyClick(w, Qt::Key_Escape); }}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PromptRun run = runPrompt(c.steps);
        EXPECT_EQ(run.answer, c.answer);
        EXPECT_EQ(run.password, QString::fromUtf8(c.password));
        // No window remains once a run has ended.
        EXPECT_EQ(PasswordWindow::current(), nullptr);
    }
}

TEST(PasswordWindowTest, EmptyPasswordBringsAnAlertAndTheWindowStays)
{
    // Runs once with the characters hidden and once with them shown, so both fields bring up the
    // alert.
    for (bool visible : {false, true}) {
        SCOPED_TRACE(visible ? "shown characters" : "hidden characters");
        bool alertSeen = false;
        QList<Step> steps;
        if (visible)
            steps << click(eye);
        steps << click(ok)
              << [&](PasswordWindow* w) {
                     QMessageBox* alert = openAlert(w);
                     alertSeen = alert && alert->informativeText() == QStringLiteral("Please enter a password.");
                     EXPECT_TRUE(w->isVisible());
                     if (alert)
                         alert->buttons().first()->click();
                 }
              // The keyboard is back in the password field, not on OK (which the mouse pressed): what
              // is typed next is the password.
              << [](PasswordWindow* w) {
                     EXPECT_EQ(w->focusWidget(), w->passwordField());
                     QTest::keyClicks(w->passwordField(), QStringLiteral("later"));
                 }
              << click(ok);
        const PromptRun run = runPrompt(steps);
        EXPECT_TRUE(alertSeen);
        EXPECT_TRUE(run.answer);
        EXPECT_EQ(run.password, QStringLiteral("later"));
        EXPECT_EQ(run.windowsSeen, 1);
    }
}

TEST(PasswordWindowTest, TheEyeCarriesTheTextAndOkTakesWhatIsShown)
{
    // Text typed in one field is carried to the other by the eye: "abc" typed while hidden, then
    // "def" while shown, leaves "abcdef" in the secure field.
    QList<Step> steps = {
        typeText("abc"),
        click(eye),
        [](PasswordWindow* w) {
            EXPECT_TRUE(w->isPasswordVisible());
            EXPECT_TRUE(w->plainField()->isVisible());
            EXPECT_FALSE(w->secureField()->isVisible());
            // passwordField answers whichever field is currently shown.
            EXPECT_EQ(w->passwordField(), w->plainField());
            EXPECT_EQ(w->passwordField()->echoMode(), QLineEdit::Normal);
            EXPECT_EQ(w->passwordField()->text(), QStringLiteral("abc"));
        },
        typeText("def"),
        click(eye),
        [](PasswordWindow* w) {
            EXPECT_FALSE(w->isPasswordVisible());
            EXPECT_FALSE(w->plainField()->isVisible());
            EXPECT_TRUE(w->secureField()->isVisible());
            EXPECT_EQ(w->passwordField()->echoMode(), QLineEdit::Password);
            EXPECT_EQ(w->secureField()->text(), QStringLiteral("abcdef"));
        },
        click(ok),
    };
    const PromptRun run = runPrompt(steps);
    EXPECT_TRUE(run.answer);
    EXPECT_EQ(run.password, QStringLiteral("abcdef"));

    // The next prompt starts empty and hidden.
    bool fresh = false;
    // The second prompt checks the window's opening state: both fields empty, characters hidden,
    // the secure field shown and holding focus.
    runPrompt({[&](PasswordWindow* w) {
                   fresh = w->secureField()->text().isEmpty() && w->plainField()->text().isEmpty()
                           && !w->isPasswordVisible() && w->secureField()->isVisible() && !w->plainField()->isVisible()
                           && w->focusWidget() == w->secureField();
               },
               click(cancel)});
    EXPECT_TRUE(fresh);
}

// initCtrl puts the fields back as the window opens (secure field shown and holding the keyboard);
// showWindow runs the window modally and drops its answer.
TEST(PasswordWindowTest, InitCtrlGivesTheOpeningStateAndShowWindowRunsModally)
{
    PasswordWindow w;
    w.showPasswordButton()->click();
    EXPECT_FALSE(w.plainField()->isHidden());
    EXPECT_TRUE(w.secureField()->isHidden());
    w.initCtrl();
    EXPECT_TRUE(w.plainField()->isHidden());
    EXPECT_FALSE(w.secureField()->isHidden());
    EXPECT_EQ(w.focusWidget(), w.secureField());

    PasswordWindow run;
    bool ranModally = false;
    // A zero timeout fires inside showWindow's modal loop, so the lambda sees the window up and
    // modal.
    QTimer::singleShot(0, &run, [&] {
        ranModally = run.isVisible() && QApplication::activeModalWidget() == &run;
        QTest::keyClicks(run.secureField(), QStringLiteral("typed"));
        run.okButton()->click();
    });
    run.showWindow();
    EXPECT_TRUE(ranModally);
    EXPECT_FALSE(run.isVisible());
    // The typed text can still be read after the window has closed.
    EXPECT_EQ(run.getUserInputContent(), QStringLiteral("typed"));
}

TEST(PasswordWindowTest, TheFieldsBufferIsOverwrittenWhenTheWindowGoes)
{
    // A copy taken while the window is up shares the field's buffer, so it sees what becomes of it.
    QString fieldBuffer;
    const PromptRun run = runPrompt({typeText("s3cret"),
                                     [&](PasswordWindow* w) { fieldBuffer = w->passwordField()->text(); },
                                     click(ok)});
    EXPECT_TRUE(run.answer);
    EXPECT_EQ(run.password, QStringLiteral("s3cret"));
    // The copy has the password's length but all NUL characters, so the text was zeroed in place
    // when the window went.
    ASSERT_EQ(fieldBuffer.size(), 6);
    EXPECT_EQ(fieldBuffer, QString(6, QChar(0)));
}

TEST(PasswordWindowTest, WhileQuittingNoWindowOpensAndTheAnswerIsCancel)
{
    setApplicationQuitting(true);
    PasswordWindowPrompt prompt;
    QString password = QStringLiteral("x");
    bool answer = true;
    // Joined at once with no event loop running, so askPassword must answer without the GUI
    // thread's help.
    std::thread worker([&] { answer = prompt.askPassword(password, QString()); });
    worker.join();
    setApplicationQuitting(false);
    EXPECT_FALSE(answer);
    EXPECT_TRUE(password.isEmpty());
    EXPECT_EQ(PasswordWindow::current(), nullptr);
}

TEST(PasswordWindowTest, WindowStandsOverTheAnchorViewAndFollowsIt)
{
    QWidget mainWindow;
    mainWindow.setGeometry(50, 60, 1000, 700);
    QWidget mainView(&mainWindow);
    mainView.setGeometry(0, 40, 1000, 660);
    mainWindow.show();
    PasswordWindow::setAnchorView(&mainView);
    QPoint placed, moved;
    runPrompt({[&](PasswordWindow* w) {
                   // The request stands on one line.
                   for (QLabel* label : w->findChildren<QLabel*>())
                       if (label->text() == localizedString(QStringLiteral("msg.inputPassword"))) {
                           // The request label is at least as wide as its text, so the text fits
                           // on one line.
                           EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
                       }
                   placed = w->pos();
                   const QPoint top = mainView.mapToGlobal(QPoint(0, 0));
                   EXPECT_EQ(placed.x(), top.x() + (mainView.width() - w->frameGeometry().width()) / 2);
                   EXPECT_EQ(placed.y(), top.y());
                   // Moves the main window by (30, 20). followAnchor must then shift the password
                   // window by the same amount.
                   mainWindow.move(mainWindow.pos() + QPoint(30, 20));
                   PasswordWindow::followAnchor();
                   moved = w->pos();
               },
               click(cancel)});
    EXPECT_EQ(moved - placed, QPoint(30, 20));
    // Cleared so later tests do not anchor to this destroyed view.
    PasswordWindow::setAnchorView(nullptr);
}

}  // namespace

// The job's message (a wrong password, which archive) stands where the usual request stands.
TEST(PasswordWindowTest, TheJobsMessageStandsInPlaceOfTheRequest)
{
    PasswordWindowPrompt prompt;
    platform::setPasswordPrompt(&prompt);
    QStringList seen;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        PasswordWindow* w = PasswordWindow::current();
        if (!w || !w->isVisible())
            return;
        seen << w->promptText();
        // Each window is rejected as soon as its text is read, so the worker returns.
        w->reject();
    });
    user.start();
    // The rows are an explicit message, no message (the localized default), and ZipManager's ask
    // with its last argument false then true. With false it gives the "is protected" text naming
    // one.7z, and with true it gives the wrong-password text naming two.zip.
    const std::function<void()> asks[] = {
        [] {
            QString password;
            alertInputPasswordWindowInSyncTask(password, QStringLiteral("Wrong password for a.7z"));
        },
        [] {
            QString password;
            alertInputPasswordWindowInSyncTask(password);
        },
        // A job's window names the archive it asks for, the first time as after a wrong password.
        [] {
            QString password;
            ZipManager::share().askPassword(password, QStringLiteral("/d/one.7z"), false);
        },
        [] {
            QString password;
            ZipManager::share().askPassword(password, QStringLiteral("/d/two.zip"), true);
        },
    };
    for (const auto& ask : asks) {
        std::atomic<bool> done{false};
        // Each ask runs on its own worker, one at a time, while qWaitFor lets the timer answer.
        std::thread worker([&] {
            ask();
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 20000));
        worker.join();
    }
    platform::setPasswordPrompt(nullptr);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Wrong password for a.7z"), localizedString("msg.inputPassword"),
                                 QStringLiteral("\u201cone.7z\u201d is protected by a password. Enter the password:"),
                                 QStringLiteral("Wrong password for two.zip")}));
}

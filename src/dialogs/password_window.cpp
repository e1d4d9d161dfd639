#include "dialogs/password_window.h"

#include "dialogs/alerts.h"
#include "dialogs/dialog_focus.h"
#include "dialogs/sheet_placement.h"
#include "model/strings.h"
#include "services/dispatch.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QPointer<QWidget> g_anchorView;
QPointer<PasswordWindow> g_sAlertInputWindow;
}  // namespace

PasswordWindow::PasswordWindow(QWidget* parent)
    : QDialog(parent ? parent : g_anchorView.data() ? g_anchorView->window() : nullptr),
      m_prompt(new QLabel(localizedString(QStringLiteral("msg.inputPassword")), this)),
      m_ctrlShowPasswordButton(new QToolButton(this)),
      m_ctrlPasswordText(new QLineEdit(this)),
      m_ctrlEcryptPassword(new QLineEdit(this)),
      m_ok(new QPushButton(localizedString(QStringLiteral("msg.ok")), this)),
      m_cancel(new QPushButton(localizedString(QStringLiteral("msg.cancel")), this))
{
    setWindowTitle(applicationDisplayName());
    setSheetTitleBar(this);
    // A background job waits on the answer: nothing else of the application takes input meanwhile.
    setWindowModality(Qt::ApplicationModal);
    setMinimumWidth(360);

    QLabel* prompt = m_prompt;
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);
    // The request reads as one line where it fits a window of a usual width, not as a column wrapped
    // at the window's smallest width.
    prompt->setMinimumWidth(std::min(prompt->fontMetrics().horizontalAdvance(prompt->text()) + 8, 460));
    m_ctrlEcryptPassword->setEchoMode(QLineEdit::Password);
    // The window opens with the characters hidden: the plain field waits, hidden, for the eye.
    m_ctrlPasswordText->setEchoMode(QLineEdit::Normal);
    m_ctrlPasswordText->hide();
    m_ctrlShowPasswordButton->setIcon(QIcon(QStringLiteral(":/icons/eyeClose.svg")));
    m_ctrlShowPasswordButton->setToolTip(localizedString(QStringLiteral("msg.showPassword")));
    m_ctrlShowPasswordButton->setAutoRaise(true);
    m_ok->setDefault(true);

    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(m_ctrlEcryptPassword);
    fieldRow->addWidget(m_ctrlPasswordText);
    fieldRow->addWidget(m_ctrlShowPasswordButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(fieldRow);
    layout->addLayout(buttons);

    connect(m_ctrlShowPasswordButton, &QToolButton::clicked, this, &PasswordWindow::clickShowPassword);
    connect(m_ok, &QPushButton::clicked, this, &PasswordWindow::clickOKButton);
    connect(m_cancel, &QPushButton::clicked, this, &PasswordWindow::clickCancelButton);

    g_sAlertInputWindow = this;
}

namespace {

// Overwrites the characters where they lie, in the buffer that every copy of the text shares;
// a detaching write would leave the original buffer behind untouched.
void overwriteShared(const QString& text)
{
    if (text.isEmpty() || !text.data_ptr().isMutable())
        return;
    std::fill_n(const_cast<QChar*>(text.constData()), text.size(), QChar(0));
}

}  // namespace

PasswordWindow::~PasswordWindow()
{
    // The field held a password; leave nothing of it in the widget's buffer. The answer handed
    // out is a copy of its own (PopupInputPasswordWindow).
    for (QLineEdit* field : {m_ctrlEcryptPassword, m_ctrlPasswordText}) {
        overwriteShared(field->text());
        field->clear();
    }
    overwriteShared(m_strContent);
    m_strContent.clear();
}

void PasswordWindow::setPromptText(const QString& text)
{
    m_prompt->setText(text);
    m_prompt->setMinimumWidth(std::min(m_prompt->fontMetrics().horizontalAdvance(text) + 8, 460));
}

QString PasswordWindow::promptText() const
{
    return m_prompt->text();
}

void PasswordWindow::setAnchorView(QWidget* view)
{
    g_anchorView = view;
}

QWidget* PasswordWindow::anchorView()
{
    return g_anchorView;
}

PasswordWindow* PasswordWindow::current()
{
    return g_sAlertInputWindow;
}

void PasswordWindow::followAnchor()
{
    if (g_sAlertInputWindow && g_anchorView)
        placeOverView(g_sAlertInputWindow, g_anchorView);
}

void PasswordWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    followAnchor();
}

void PasswordWindow::initCtrl()
{
    m_ctrlPasswordText->hide();
    m_ctrlEcryptPassword->show();
    raise();
    activateWindow();
    m_ctrlEcryptPassword->setFocus(Qt::ActiveWindowFocusReason);
}

int PasswordWindow::runModal()
{
    initCtrl();
    return exec();
}

void PasswordWindow::showWindow()
{
    (void)runModal();
}

void PasswordWindow::clickShowPassword()
{
    m_bViewPassword = !m_bViewPassword;
    m_ctrlPasswordText->setEnabled(true);
    QLineEdit* shown = m_bViewPassword ? m_ctrlPasswordText : m_ctrlEcryptPassword;
    QLineEdit* hidden = m_bViewPassword ? m_ctrlEcryptPassword : m_ctrlPasswordText;
    shown->setText(hidden->text());
    shown->show();
    // The keyboard stays in the password, now in the field that shows it.
    shown->setFocus(Qt::OtherFocusReason);
    hidden->hide();
    m_ctrlShowPasswordButton->setIcon(QIcon(m_bViewPassword ? QStringLiteral(":/icons/eyeOpen.svg")
                                                            : QStringLiteral(":/icons/eyeClose.svg")));
    m_ctrlShowPasswordButton->setToolTip(localizedString(m_bViewPassword ? QStringLiteral("msg.hidePassword")
                                                                         : QStringLiteral("msg.showPassword")));
}

void PasswordWindow::clickOKButton()
{
    const QString text = passwordField()->text();
    if (text.isEmpty()) {
        QMessageBox* alert =
            globalPopupAlertMessageInSheetModal(this, localizedString(QStringLiteral("msg.passwordAlert")));
        // What the user types next is the password: the keyboard goes back to its field, not to the
        // button that brought the alert (where the next Return would bring it again).
        if (alert)
            connect(alert, &QDialog::finished, this, [this] { passwordField()->setFocus(Qt::OtherFocusReason); });
        return;
    }
    m_strContent = text;
    accept();
}

void PasswordWindow::clickCancelButton()
{
    // The answer is "cancelled" whatever the field holds: nothing typed is handed out.
    reject();
}

bool PasswordWindow::PopupInputPasswordWindow(QString& strPassword, const QString& message)
{
    strPassword.clear();
    PasswordWindow window;
    if (!message.isEmpty())
        window.setPromptText(message);
    if (window.runModal() != QDialog::Accepted)
        return false;
    // A buffer of its own: the window's buffers are overwritten when it goes.
    const QString content = window.getUserInputContent();
    strPassword = QString(content.constData(), content.size());
    return true;
}

namespace {

// How often a question that waits for a menu or a name looks again: well below what a user notices.
constexpr int kMenuLookAgainMs = 25;

bool isUserChoosing()
{
    return isMenuOpen() || isNameBeingTyped();
}

// Turns the event loop until no menu is open and no name is being typed (or the application quits).
// The question comes after the menu: over it, it would take the menu away and the click meant for one
// of its items with it; and after the name, whose keys it would take. What the user chooses meanwhile
// waits for this question's job to end (ZipManager::afterWork) and runs once it has been answered.
void waitForUserChoice()
{
    if (!isUserChoosing())
        return;
    QEventLoop loop;
    QTimer look;
    look.setInterval(kMenuLookAgainMs);
    QObject::connect(&look, &QTimer::timeout, &loop, [&loop] {
        if (!isUserChoosing() || isApplicationQuitting())
            loop.quit();
    });
    look.start();
    loop.exec();
}

}  // namespace

bool PasswordWindowPrompt::askPassword(QString& password, const QString& message)
{
    password.clear();
    bool confirmed = false;
    // Not run at all (false) once the application quits.
    mainTaskSync([&] {
        waitForUserChoice();
        if (!isApplicationQuitting())
            confirmed = PasswordWindow::PopupInputPasswordWindow(password, message);
    });
    return confirmed;
}

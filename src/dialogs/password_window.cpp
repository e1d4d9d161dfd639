#include "dialogs/password_window.h"

#include "dialogs/alerts.h"
#include "dialogs/sheet_placement.h"
#include "model/strings.h"
#include "services/dispatch.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
      m_field(new QLineEdit(this)),
      m_eye(new QToolButton(this)),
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
    m_field->setEchoMode(QLineEdit::Password);
    m_eye->setIcon(QIcon(QStringLiteral(":/icons/eyeClose.svg")));
    m_eye->setToolTip(localizedString(QStringLiteral("msg.showPassword")));
    m_eye->setAutoRaise(true);
    m_ok->setDefault(true);

    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(m_field);
    fieldRow->addWidget(m_eye);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(fieldRow);
    layout->addLayout(buttons);

    connect(m_eye, &QToolButton::clicked, this, &PasswordWindow::clickShowPassword);
    connect(m_ok, &QPushButton::clicked, this, &PasswordWindow::clickOKButton);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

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
    overwriteShared(m_field->text());
    overwriteShared(m_content);
    m_field->clear();
    m_content.clear();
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
    m_field->setFocus();
}

void PasswordWindow::clickShowPassword()
{
    // One field serves both states, so the text always carries across.
    m_viewPassword = !m_viewPassword;
    m_field->setEchoMode(m_viewPassword ? QLineEdit::Normal : QLineEdit::Password);
    m_eye->setIcon(QIcon(m_viewPassword ? QStringLiteral(":/icons/eyeOpen.svg")
                                        : QStringLiteral(":/icons/eyeClose.svg")));
    m_eye->setToolTip(localizedString(m_viewPassword ? QStringLiteral("msg.hidePassword")
                                                     : QStringLiteral("msg.showPassword")));
}

void PasswordWindow::clickOKButton()
{
    const QString text = m_field->text();
    if (text.isEmpty()) {
        globalPopupAlertMessageInSheetModal(this, localizedString(QStringLiteral("msg.passwordAlert")));
        return;
    }
    m_content = text;
    accept();
}

bool PasswordWindow::PopupInputPasswordWindow(QString& strPassword, const QString& message)
{
    strPassword.clear();
    PasswordWindow window;
    if (!message.isEmpty())
        window.setPromptText(message);
    if (window.exec() != QDialog::Accepted)
        return false;
    // A buffer of its own: the window's buffers are overwritten when it goes.
    const QString content = window.getUserInputContent();
    strPassword = QString(content.constData(), content.size());
    return true;
}

bool PasswordWindowPrompt::askPassword(QString& password, const QString& message)
{
    password.clear();
    bool confirmed = false;
    // Not run at all (false) once the application quits.
    mainTaskSync([&] {
        if (!isApplicationQuitting())
            confirmed = PasswordWindow::PopupInputPasswordWindow(password, message);
    });
    return confirmed;
}

#pragma once

#include "platform/password_prompt.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The window through which a background job asks for an archive's password: one password, shown in a
// secure field or, after the eye button, in a plain one (one of the two at a time, the text carried
// across), OK and Cancel. An empty password on OK brings an alert and the window stays; Cancel, Escape
// and closing the window all answer "cancelled".
class PasswordWindow : public QDialog {
    Q_OBJECT
public:
    explicit PasswordWindow(QWidget* parent = nullptr);

    // The line above the field: the usual request, or what the job has to say (a wrong password).
    void setPromptText(const QString& text);
    QString promptText() const;
    ~PasswordWindow() override;

    // The window's opening state: the plain field hidden, the secure field shown and holding the
    // keyboard, the window at the front (once it is on screen).
    void initCtrl();
    // The modal run of the window from its opening state; its answer: QDialog::Accepted after OK,
    // Rejected otherwise.
    int runModal();
    // The same modal run, the answer dropped. The prompt itself goes through runModal.
    void showWindow();

    // The text that OK took (empty until OK succeeded).
    QString getUserInputContent() const { return m_strContent; }
    bool isPasswordVisible() const { return m_bViewPassword; }

    // The field that is shown: the secure field, or the plain field while the characters are shown.
    QLineEdit* passwordField() const { return m_bViewPassword ? m_ctrlPasswordText : m_ctrlEcryptPassword; }
    QLineEdit* plainField() const { return m_ctrlPasswordText; }
    QLineEdit* secureField() const { return m_ctrlEcryptPassword; }
    QToolButton* showPasswordButton() const { return m_ctrlShowPasswordButton; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The view the window stands over: the main view, set by the main window at start-up.
    static void setAnchorView(QWidget* view);
    static QWidget* anchorView();
    // The window that is open, if any.
    static PasswordWindow* current();
    // Puts the open window over the anchor view, where it stands when it shows.
    static void followAnchor();

    // GUI thread. Opens a new window, waits for the answer; true with the password on OK.
    // A message, when given, stands in place of the usual request.
    static bool PopupInputPasswordWindow(QString& strPassword, const QString& message = QString());

protected:
    void showEvent(QShowEvent* event) override;

private:
    void clickShowPassword();
    void clickOKButton();
    void clickCancelButton();

    bool m_bViewPassword = false;
    QString m_strContent;
    QLabel* m_prompt;
    QToolButton* m_ctrlShowPasswordButton;
    QLineEdit* m_ctrlPasswordText;
    QLineEdit* m_ctrlEcryptPassword;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

// The password prompt that background jobs call: hands the question to the GUI thread, blocks the
// worker until the window is answered. While a menu is open the window waits for it to close. While
// the application quits every request is cancelled (the shell marks the quit with
// setApplicationQuitting before it waits for a job).
class PasswordWindowPrompt : public platform::PasswordPrompt {
public:
    bool askPassword(QString& password, const QString& message) override;
};

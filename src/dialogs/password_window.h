#pragma once

#include "platform/password_prompt.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The window through which a background job asks for an archive's password: one password field, an
// eye button that shows or hides the typed characters, OK and Cancel. An empty password on OK brings
// an alert and the window stays; Cancel, Escape and closing the window all answer "cancelled".
class PasswordWindow : public QDialog {
    Q_OBJECT
public:
    explicit PasswordWindow(QWidget* parent = nullptr);

    // The line above the field: the usual request, or what the job has to say (a wrong password).
    void setPromptText(const QString& text);
    QString promptText() const;
    ~PasswordWindow() override;

    // The text that OK took (empty until OK succeeded).
    QString getUserInputContent() const { return m_content; }
    bool isPasswordVisible() const { return m_viewPassword; }

    QLineEdit* passwordField() const { return m_field; }
    QToolButton* showPasswordButton() const { return m_eye; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The view the window stands over; the main view sets it at start-up and moves the window along.
    static void setAnchorView(QWidget* view);
    static QWidget* anchorView();
    // The window that is open, if any.
    static PasswordWindow* current();
    // Puts the open window back over the anchor view (after the main window moved).
    static void followAnchor();

    // GUI thread. Opens a new window, waits for the answer; true with the password on OK.
    // A message, when given, stands in place of the usual request.
    static bool PopupInputPasswordWindow(QString& strPassword, const QString& message = QString());

protected:
    void showEvent(QShowEvent* event) override;

private:
    void clickShowPassword();
    void clickOKButton();

    bool m_viewPassword = false;
    QString m_content;
    QLabel* m_prompt;
    QLineEdit* m_field;
    QToolButton* m_eye;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

// The password prompt that background jobs call: hands the question to the GUI thread, blocks the
// worker until the window is answered. While the application quits every request is cancelled
// (the shell marks the quit with setApplicationQuitting before it waits for a job).
class PasswordWindowPrompt : public platform::PasswordPrompt {
public:
    bool askPassword(QString& password, const QString& message) override;
};

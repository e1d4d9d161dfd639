/*
 * Asks for a password in a masked line edit, with OK and Cancel buttons. setUncompressFileInfos
 * stores a copy of the requests together with the operation. clickOKButton checks the typed text,
 * writes it into the first stored request and closes the view. Cancel closes it with the stored
 * requests as they were.
 */
#include "dialogs/uncompress_password_controller.h"

#include "dialogs/alerts.h"
#include "model/strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

UncompressPasswordController::UncompressPasswordController(QWidget* parent)
    : LoadableView(parent),
      m_ctrlDecodePassword(new QLineEdit(this)),
      m_ctrlOKButton(new QPushButton(localizedString(QStringLiteral("msg.ok")), this)),
      m_ctrlCancelButton(new QPushButton(localizedString(QStringLiteral("msg.cancel")), this))
{
    auto* prompt = new QLabel(localizedString(QStringLiteral("msg.inputPassword")), this);
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);
    m_ctrlDecodePassword->setEchoMode(QLineEdit::Password);
    m_ctrlOKButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ctrlCancelButton);
    buttons->addWidget(m_ctrlOKButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_ctrlDecodePassword);
    layout->addLayout(buttons);
    connect(m_ctrlOKButton, &QPushButton::clicked, this, &UncompressPasswordController::clickOKButton);
    connect(m_ctrlCancelButton, &QPushButton::clicked, this, &UncompressPasswordController::clickCancelButton);
}

UncompressPasswordController::~UncompressPasswordController()
{
    // Clears the typed password from the edit before the widget and its children are destroyed.
    m_ctrlDecodePassword->clear();
}

void UncompressPasswordController::setUncompressFileInfos(const QList<UncompressFileInfo>& sFileInfos,
                                                          UncompressOperate iOperate)
{
    m_iUncompressOperate = iOperate;
    m_sUncompressFileInfos = sFileInfos;
}

void UncompressPasswordController::dismissController()
{
    // Only a shown view closes its top-level window; a view never shown is left as it is.
    if (isVisible())
        window()->close();
}

void UncompressPasswordController::clickOKButton()
{
    // With no request there is nowhere to put the password, so OK only closes.
    if (m_sUncompressFileInfos.isEmpty()) {
        dismissController();
        return;
    }
    const QString password = m_ctrlDecodePassword->text();
    if (password.isEmpty()) {
        // The alert is a sheet over this view's window, and the view stays open for another try.
        globalPopupAlertMessageInSheetModal(window(), localizedString(QStringLiteral("msg.passwordAlert")));
        return;
    }
    // Blanks are a password as typed.
    m_sUncompressFileInfos.first().bNeedPassword = true;
    m_sUncompressFileInfos.first().strPassword = password;
    dismissController();
}

void UncompressPasswordController::clickCancelButton()
{
    dismissController();
}

/*
 * Builds the compress or package options dialog, fills its controls once on first show according
 * to the mode and the sources, and keeps dependent controls in step as the user clicks. On
 * confirm, currentInput reads the controls, checkCompressInput validates them and builds a
 * request, and ZipManager starts the operation. Three file-scope hooks (folder chooser, result
 * handler, check services) are set through static setters and shared by every instance. setModel
 * and setCompressFilePath must run before the first show, because InitData reads them only then.
 */
#include "dialogs/compress_view_controller.h"

#include "dialogs/alerts.h"
#include "dialogs/sheet_placement.h"
#include "model/compress_model.h"
#include "model/enumeratable.h"
#include "model/settings_records.h"
#include "model/settings_saving.h"
#include "model/strings.h"
#include "services/file_queries.h"
#include "services/path_strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Process-wide hooks shared by every dialog; an empty function means the built-in behaviour is
// used instead.
CompressViewController::FolderChooser g_folderChooser;
CompressViewController::ResultHandler g_resultHandler;
// Passed unchanged to each confirm check; a default-constructed value leaves both members empty.
CompressCheckServices g_checkServices;

// Looks up the localized text for a key.
QString msg(const char* key)
{
    return localizedString(QLatin1String(key));
}

// Plain-text format, so localized captions are shown literally and never read as rich text.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The plain folder dialog used until the application installs its own folder chooser.
void chooseFolderPlainly(QWidget* sheet, std::function<void(const QString&)> chosen)
{
    // Created without a parent and attached as a sheet; WA_DeleteOnClose frees it on close.
    // `chosen` runs only on fileSelected, so cancelling calls nothing.
    auto* panel = new QFileDialog;
    makeSheetOf(panel, sheet);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setLabelText(QFileDialog::Accept, msg("msg.choose"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The panel is the connection's context, so the connection goes away with the panel.
    QObject::connect(panel, &QFileDialog::fileSelected, panel, [chosen](const QString& path) { chosen(path); });
    panel->open();
}

}  // namespace

void CompressViewController::setFolderChooser(FolderChooser chooser)
{
    g_folderChooser = std::move(chooser);
}

void CompressViewController::setResultHandler(ResultHandler handler)
{
    g_resultHandler = std::move(handler);
}

void CompressViewController::setCheckServices(CompressCheckServices services)
{
    g_checkServices = std::move(services);
}

// Every control is parented to the dialog, so Qt deletes them with it; items, labels and texts
// that depend on the mode are only filled in InitData.
CompressViewController::CompressViewController(QWidget* parent)
    : QDialog(parent),
      m_ctrlCompressButton(new QPushButton(this)),
      m_ctrlCancelButton(new QPushButton(msg("msg.cancel"), this)),
      m_ctrlFormatPopupButton(new QComboBox(this)),
      m_ctrlModelPopupButton(new QComboBox(this)),
      m_ctrlUnitPopupButton(new QComboBox(this)),
      m_ctrlFileName(new QLineEdit(this)),
      m_ctrlFilePosition(new QLineEdit(this)),
      m_ctrlChooseButton(new QPushButton(msg("msg.choose..."), this)),
      m_ctrlVolumeCheckButton(new QCheckBox(msg("msg.splitVolumes"), this)),
      m_ctrlPasswordCheckButton(new QCheckBox(msg("msg.setPassword"), this)),
      m_ctrlNameCheckButton(new QCheckBox(msg("msg.encryptFileNames"), this)),
      m_ctrlEncryptPassword(new QLineEdit(this)),
      m_ctrlVolumeSize(new QLineEdit(this)),
      m_ctrlDecodePassword(new QLineEdit(this)),
      m_ctrlViewPasswordButton(new QToolButton(this)),
      m_ctrlMultiFilesButton(new QCheckBox(this)),
      m_ctrlPasswordLabel(caption(msg("msg.passwordLabel"), this)),
      m_ctrlFormatLable(caption({}, this)),
      m_ctrlMethodLabel(caption({}, this))
{
    // Always a sheet of the window it was opened on.
    makeSheetOf(this, parent);
    setMinimumWidth(460);
    m_ctrlEncryptPassword->setEchoMode(QLineEdit::Password);
    // The visible twin of the password field, shown instead of it while the eye button is on.
    m_ctrlDecodePassword->setEchoMode(QLineEdit::Normal);
    m_ctrlViewPasswordButton->setIcon(QIcon(QStringLiteral(":/icons/eyeClose.svg")));
    m_ctrlViewPasswordButton->setToolTip(msg("msg.showPassword"));
    m_ctrlViewPasswordButton->setAutoRaise(true);
    m_ctrlUnitPopupButton->addItems({msg("msg.unitKB"), msg("msg.unitMB"), msg("msg.unitGB")});
    // Index 1 is megabytes, matching CompressDialogInput's unit order (0 kilobytes, 1 megabytes, 2
    // gigabytes).
    m_ctrlUnitPopupButton->setCurrentIndex(1);
    m_ctrlVolumeSize->setAlignment(Qt::AlignRight);
    m_ctrlVolumeSize->setMaximumWidth(120);
    m_ctrlFileName->setMinimumWidth(280);
    // Return confirms, even while another button has focus, because the other push buttons are not
    // auto-default.
    m_ctrlCompressButton->setDefault(true);
    m_ctrlCancelButton->setAutoDefault(false);
    m_ctrlChooseButton->setAutoDefault(false);
    m_ctrlMultiFilesButton->setToolTip(msg("msg.separatelyTip"));

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(m_ctrlFormatLable, m_ctrlFormatPopupButton);
    form->addRow(m_ctrlMethodLabel, m_ctrlModelPopupButton);
    form->addRow(caption(msg("msg.archiveNameLabel"), this), m_ctrlFileName);
    auto* position = new QHBoxLayout;
    position->addWidget(m_ctrlFilePosition, 1);
    position->addWidget(m_ctrlChooseButton);
    form->addRow(caption(msg("msg.saveInLabel"), this), position);

    auto* volume = new QHBoxLayout;
    volume->addWidget(m_ctrlVolumeCheckButton);
    volume->addWidget(m_ctrlVolumeSize);
    volume->addWidget(m_ctrlUnitPopupButton);
    volume->addStretch(1);
    // Rows with an empty label keep the checkboxes aligned with the field column.
    form->addRow(QString(), volume);
    form->addRow(QString(), m_ctrlPasswordCheckButton);
    auto* password = new QHBoxLayout;
    password->setSpacing(2);
    password->addWidget(m_ctrlEncryptPassword, 1);
    password->addWidget(m_ctrlDecodePassword, 1);
    password->addWidget(m_ctrlViewPasswordButton);
    form->addRow(m_ctrlPasswordLabel, password);
    form->addRow(QString(), m_ctrlNameCheckButton);
    form->addRow(QString(), m_ctrlMultiFilesButton);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_ctrlCompressButton, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_ctrlCancelButton, QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    // The dialog follows the layout's size hint, so it cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // activated fires only on a user choice, not on setCurrentIndex, so InitData must set the
    // level and password state itself.
    connect(m_ctrlFormatPopupButton, &QComboBox::activated, this, &CompressViewController::clickFormatPopupButton);
    connect(m_ctrlVolumeCheckButton, &QCheckBox::clicked, this, &CompressViewController::clickVolumeCheckButton);
    connect(m_ctrlPasswordCheckButton, &QCheckBox::clicked, this, &CompressViewController::clickPasswordCheckButton);
    connect(m_ctrlMultiFilesButton, &QCheckBox::clicked, this, &CompressViewController::clickMultiFilesButton);
    connect(m_ctrlViewPasswordButton, &QToolButton::clicked, this, &CompressViewController::clickViewPasswordButton);
    connect(m_ctrlChooseButton, &QPushButton::clicked, this, &CompressViewController::clickChooseButton);
    connect(m_ctrlCancelButton, &QPushButton::clicked, this, &CompressViewController::clickCancelButton);
    connect(m_ctrlCompressButton, &QPushButton::clicked, this, &CompressViewController::clickOKButton);
    // textEdited fires only on typing, not on setText, so the digit filter does not trigger itself
    // again.
    connect(m_ctrlVolumeSize, &QLineEdit::textEdited, this, &CompressViewController::controlTextDidChange);
}

CompressViewController::~CompressViewController()
{
    // The fields held a password; leave nothing of it behind in their buffers.
    m_ctrlEncryptPassword->clear();
    m_ctrlDecodePassword->clear();
}

void CompressViewController::setModel(CompressViewSetModel iModel)
{
    m_iSetModel = iModel;
}

void CompressViewController::setCompressFilePath(const QStringList& sCompressFilePaths)
{
    m_sCompressFilePaths = sCompressFilePaths;
}

void CompressViewController::showEvent(QShowEvent* event)
{
    // Initialised once only, so hiding and showing again keeps what the user typed.
    if (!m_bInitialised) {
        m_bInitialised = true;
        InitData();
    }
    QDialog::showEvent(event);
}

void CompressViewController::InitData()
{
    const bool compress = m_iSetModel == CompressViewSetModel::compress;
    setWindowTitle(compress ? msg("msg.compressTitle") : msg("msg.packageTitle"));
    m_ctrlDecodePassword->hide();
    m_ctrlFormatPopupButton->clear();
    m_ctrlModelPopupButton->clear();

    // Only chooses the wording of the one-archive-per-item checkbox.
    const bool oneFolder = m_sCompressFilePaths.size() == 1 && globalIsLocalDirectoryPath(m_sCompressFilePaths.first());
    if (compress) {
        // In compress mode the popups list every value in enum order, so a popup index equals the
        // value's raw number; enumFromRaw and setCurrentIndex(rawValue(...)) rely on this.
        for (CompressFormat format : allValues<CompressFormat>())
            m_ctrlFormatPopupButton->addItem(showName(format));
        for (CompressModel level : allValues<CompressModel>())
            m_ctrlModelPopupButton->addItem(showName(level));
        m_ctrlModelPopupButton->setCurrentIndex(int(rawValue(CompressModel::normal)));
    } else {
        for (CompressFormat format : {CompressFormat::tar, CompressFormat::zip, CompressFormat::_7z})
            m_ctrlFormatPopupButton->addItem(showName(format));
        m_ctrlModelPopupButton->addItem(showName(CompressModel::none));
        m_ctrlModelPopupButton->setCurrentIndex(0);
        // One fixed choice: shown, not offered.
        m_ctrlModelPopupButton->setEnabled(false);
    }
    // The two lists line up.
    const int width = std::max(m_ctrlFormatPopupButton->sizeHint().width(), m_ctrlModelPopupButton->sizeHint().width());
    m_ctrlFormatPopupButton->setMinimumWidth(width);
    m_ctrlModelPopupButton->setMinimumWidth(width);
    m_ctrlFormatLable->setText(compress ? msg("msg.compressFormat") : msg("msg.packageFormat"));
    m_ctrlMethodLabel->setText(compress ? msg("msg.compressMethod") : msg("msg.packageMethod"));
    m_ctrlCompressButton->setText(compress ? msg("msg.compress") : msg("msg.package"));
    m_ctrlMultiFilesButton->setText(compress ? msg(oneFolder ? "msg.compressSepratelyInFolder" : "msg.compressSeprately")
                                             : msg(oneFolder ? "msg.packageSepratelyInFolder" : "msg.packageSeprately"));
    // Zip is preselected, matching the extension appended to the proposed name below.
    m_ctrlFormatPopupButton->setCurrentIndex(int(rawValue(CompressFormat::zip)));

    m_ctrlVolumeCheckButton->setChecked(false);
    showVolumeControlState();
    m_ctrlPasswordCheckButton->setChecked(false);
    showPasswordControlState();

    // Example: sources "/a/report.pdf" and "/a/img.png" give the base "report" (two sources drop
    // the extension), so the field shows "report" plus zip's extension and the first six
    // characters are selected.
    const QString base = proposeArchiveBaseName(m_sCompressFilePaths, _G_.sGeneralConfig.bSaveIgnoreExtension);
    m_iProposedNameLength = int(base.size());
    m_ctrlFileName->setText(base + fileExtension(CompressFormat::zip));
    // Only the base name is selected, ready to be typed over.
    m_ctrlFileName->setSelection(0, m_iProposedNameLength);
    m_ctrlFileName->setFocus();

    // The folder last confirmed in this mode, also one that was refused: the user corrects it.
    m_ctrlFilePosition->setText(compress ? _G_.sUserLastSelect.strCompressStorePath
                                         : _G_.sUserLastSelect.strPackageStorePath);
    // A single file gives the same result either way, so the per-item option is offered only for a
    // folder or several sources.
    if (m_sCompressFilePaths.size() == 1 && globalIsLocalFilePath(m_sCompressFilePaths.first()))
        m_ctrlMultiFilesButton->setEnabled(false);
}

// Keeps only the ASCII digits 0 to 9: typing "12a3" leaves "123". Rewriting the text moves the
// cursor to the end.
void CompressViewController::controlTextDidChange(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    if (digits != text)
        m_ctrlVolumeSize->setText(digits);
}

void CompressViewController::showVolumeControlState()
{
    // Size and unit are only editable while splitting is on; their contents are kept when it is
    // turned off.
    const bool on = m_ctrlVolumeCheckButton->isChecked();
    m_ctrlUnitPopupButton->setEnabled(on);
    m_ctrlVolumeSize->setEnabled(on);
}

void CompressViewController::showPasswordControlState()
{
    // Every password widget follows the checkbox; name encryption is then switched off again for
    // zip.
    const bool on = m_ctrlPasswordCheckButton->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_ctrlEncryptPassword), static_cast<QWidget*>(m_ctrlDecodePassword),
                       static_cast<QWidget*>(m_ctrlNameCheckButton), static_cast<QWidget*>(m_ctrlViewPasswordButton),
                       static_cast<QWidget*>(m_ctrlPasswordLabel)})
        w->setEnabled(on);
    // Entry names can be encrypted in 7z archives only.
    if (on && enumFromRaw<CompressFormat>(m_ctrlFormatPopupButton->currentIndex()) == CompressFormat::zip)
        m_ctrlNameCheckButton->setEnabled(false);
}

// Disabling leaves the checkbox's checked state and the label as they are. Enabling re-derives the
// fields from the checkbox, so a check made earlier takes effect again.
void CompressViewController::enablePasswordControl(bool bEnable)
{
    if (bEnable) {
        m_ctrlPasswordCheckButton->setEnabled(true);
        showPasswordControlState();
        return;
    }
    for (QWidget* w : {static_cast<QWidget*>(m_ctrlPasswordCheckButton), static_cast<QWidget*>(m_ctrlEncryptPassword),
                       static_cast<QWidget*>(m_ctrlDecodePassword), static_cast<QWidget*>(m_ctrlNameCheckButton),
                       static_cast<QWidget*>(m_ctrlViewPasswordButton)})
        w->setEnabled(false);
}

void CompressViewController::clickFormatPopupButton()
{
    // An index that is not a known format changes nothing.
    const std::optional<CompressFormat> format = enumFromRaw<CompressFormat>(m_ctrlFormatPopupButton->currentIndex());
    if (!format)
        return;
    // Only zip and 7z offer a password.
    enablePasswordControl(*format == CompressFormat::zip || *format == CompressFormat::_7z);
    if (m_iSetModel == CompressViewSetModel::compress) {
        // Tar has no compression level, so the level is forced to none and locked. Any other
        // format resets it to normal, which drops a level the user chose. In package mode the
        // level popup is left alone.
        const bool tar = *format == CompressFormat::tar;
        m_ctrlModelPopupButton->setCurrentIndex(int(rawValue(tar ? CompressModel::none : CompressModel::normal)));
        m_ctrlModelPopupButton->setEnabled(!tar);
    }
    const QString name = m_ctrlFileName->text();
    // The name is rewritten for the new format, for example "x.zip" becomes "x.7z"; an empty name
    // is left alone.
    if (!name.isEmpty())
        m_ctrlFileName->setText(nameForFormat(name, *format));
}

void CompressViewController::clickMultiFilesButton()
{
    // With one archive per item the name field is switched off, but currentInput still reads its
    // text.
    m_ctrlFileName->setEnabled(!m_ctrlMultiFilesButton->isChecked());
}

void CompressViewController::clickViewPasswordButton()
{
    // Toggles which of the two fields is shown and copies the text across, so the visible one
    // always holds the current password.
    m_bViewPassword = !m_bViewPassword;
    m_ctrlEncryptPassword->setEnabled(true);
    if (m_bViewPassword) {
        m_ctrlDecodePassword->setText(m_ctrlEncryptPassword->text());
        m_ctrlEncryptPassword->hide();
        m_ctrlDecodePassword->show();
        m_ctrlViewPasswordButton->setIcon(QIcon(QStringLiteral(":/icons/eyeOpen.svg")));
        m_ctrlViewPasswordButton->setToolTip(msg("msg.hidePassword"));
    } else {
        m_ctrlEncryptPassword->setText(m_ctrlDecodePassword->text());
        m_ctrlEncryptPassword->show();
        m_ctrlDecodePassword->hide();
        m_ctrlViewPasswordButton->setIcon(QIcon(QStringLiteral(":/icons/eyeClose.svg")));
        m_ctrlViewPasswordButton->setToolTip(msg("msg.showPassword"));
    }
}

void CompressViewController::clickChooseButton()
{
    // The chooser may answer after the dialog is gone; the guarded pointer makes `take` do nothing
    // then, and an empty folder is ignored.
    QPointer<CompressViewController> self(this);
    auto take = [self](const QString& folder) {
        if (self && !folder.isEmpty())
            self->m_ctrlFilePosition->setText(folder);
    };
    if (g_folderChooser)
        g_folderChooser(this, take);
    else
        chooseFolderPlainly(this, take);
}

// The password is read from whichever of the two fields is currently shown.
CompressDialogInput CompressViewController::currentInput() const
{
    CompressDialogInput input;
    input.iSetModel = m_iSetModel;
    input.sSourcePaths = m_sCompressFilePaths;
    input.bMultiFiles = m_ctrlMultiFilesButton->isChecked();
    input.strName = m_ctrlFileName->text();
    input.strPosition = m_ctrlFilePosition->text();
    input.iFormatIndex = m_ctrlFormatPopupButton->currentIndex();
    input.iModelIndex = m_ctrlModelPopupButton->currentIndex();
    // In package mode the one level is "none", whatever its index.
    if (m_iSetModel == CompressViewSetModel::package)
        input.iModelIndex = int(rawValue(CompressModel::none));
    input.bVolume = m_ctrlVolumeCheckButton->isChecked();
    input.strVolumeSize = m_ctrlVolumeSize->text();
    input.iVolumeUnit = m_ctrlUnitPopupButton->currentIndex();
    input.bPassword = m_ctrlPasswordCheckButton->isChecked();
    input.strPassword = m_bViewPassword ? m_ctrlDecodePassword->text() : m_ctrlEncryptPassword->text();
    input.bEncryptNames = m_ctrlNameCheckButton->isChecked();
    return input;
}

// Stored per mode, in the shared record and through globalSaveUserLastSelect.
void CompressViewController::saveUserSelectStorePath()
{
    if (m_iSetModel == CompressViewSetModel::compress)
        _G_.sUserLastSelect.strCompressStorePath = m_ctrlFilePosition->text();
    else
        _G_.sUserLastSelect.strPackageStorePath = m_ctrlFilePosition->text();
    globalSaveUserLastSelect();
}

void CompressViewController::clickOKButton()
{
    // Remembered before any check: the next opening offers the folder typed, even a refused one.
    saveUserSelectStorePath();
    // none goes on; noAccess stays silent; folderUnreadable closes the dialog and alerts over its
    // parent window with a title; every other refusal alerts over the dialog, which stays open.
    const CompressCheck check = checkCompressInput(currentInput(), g_checkServices);
    switch (check.refusal) {
    case CompressRefusal::none: break;
    case CompressRefusal::noAccess: return;  // the access flow has told the user
    case CompressRefusal::folderUnreadable: {
        // The parent's window is taken before reject hides this sheet, so the alert has somewhere
        // to show.
        QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
        reject();
        globalPopupAlertMessageInSheetModal(main, check.strAlertTitle, check.strAlertText);
        return;
    }
    default: globalPopupAlertMessageInSheetModal(this, check.strAlertText); return;
    }
    // Takes the request's sources, which may differ from the ones given (for example a folder's
    // items when one folder is compressed item by item).
    m_sCompressFilePaths = check.request.sSourcePaths;
    if (ZipManager::share().isWorkOnScreen()) {
        // One job at a time: this one is not lost, the dialog stays for another try. Told here, over
        // the dialog, in the words of every refusal; the manager is not asked, so it tells nothing. A job
        // of a moment (out of sight) is not in the way: the compression waits for it.
        globalPopupAlertMessageInSheetModal(this, msg("msg.operationIsRunning"));
        return;
    }
    // The mode is copied into the callback, and the result handler is looked up only when the
    // result arrives, so a handler set later is still used; a null result is ignored.
    const bool compress = check.request.bIsCompress;
    const bool started =
        ZipManager::share().executeCompressOperate(check.request, [compress](std::shared_ptr<CompressResult> result) {
            if (g_resultHandler && result)
                g_resultHandler(result, compress);
        });
    // Refused only while the application quits; the manager has said why.
    if (started)
        accept();
}

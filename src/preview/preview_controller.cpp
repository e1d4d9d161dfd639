/*
 * Builds the preview pane's information block and drives its viewer area. previewFile clears the
 * pane, then fills the icon, name, kind and dates, starts the more-information line, reveals the
 * hidden controls and hands the path to the ViewerArea. Slow lines, such as folder sizes and
 * picture headers, run on a background task. Each run captures the current m_generation and a
 * shared cancel flag, and cancelWork bumps the generation and sets the flag, so a result that
 * arrives after the row changed is dropped. The viewers are placed by hand under the bottom
 * separator line, which is tracked through an event filter.
 */
#include "preview/preview_controller.h"

#include "itemviews/outline_model.h"
#include "itemviews/share_services.h"
#include "model/strings.h"
#include "preview/dynamic_image.h"
#include "preview/info_lines.h"
#include "preview/viewer_area.h"
#include "services/date_text.h"
#include "services/dispatch.h"
#include "services/file_attributes.h"
#include "services/file_icons.h"
#include "services/file_kind.h"
#include "services/file_opening.h"
#include "services/file_queries.h"
#include "services/path_strings.h"
#include "services/size_text.h"

#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>


// A QPointer, so it reads null once the pane is deleted instead of dangling.
QPointer<PreviewController> g_sPreviewController;

namespace {

// Labels for values read from files: plain text, so a name that looks like markup shows literally,
// and selectable, so the user can copy it.
QLabel* plainLabel(QWidget* parent, bool wrap = false)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A sunken horizontal rule, used for the separators above the dates and above the viewers.
QFrame* line(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

}  // namespace

// Every child widget is created in the initializer list with this pane as parent, so Qt deletes
// them with it; the list follows the header's member order, and m_ctrlShareMenu is made in the
// body instead.
PreviewController::PreviewController(QWidget* parent)
    : QWidget(parent), m_ctrlFileIconImage(new QToolButton(this)), m_ctrlFileNameLabel(plainLabel(this, true)),
      m_ctrlFileInfoLabel(plainLabel(this, true)), m_ctrlTopLine(line(this)), M_ctrlCreatedLabel(plainLabel(this)),
      m_ctrlDateCreatedLabel(plainLabel(this, true)), m_ctrlModifiedLabel(plainLabel(this)),
      m_ctrlDateModifiedLabel(plainLabel(this, true)), m_ctrlMoreInfoLabel(plainLabel(this, true)),
      m_ctrlShareButton(new QPushButton(this)), m_ctrlBottomLine(line(this)), m_viewers(new ViewerArea(this))
{
    setObjectName(QStringLiteral("previewPane"));
    m_ctrlFileIconImage->setAutoRaise(true);
    m_ctrlFileIconImage->setIconSize(QSize(64, 64));
    m_ctrlFileIconImage->setFocusPolicy(Qt::NoFocus);
    QFont bold = m_ctrlFileNameLabel->font();
    bold.setBold(true);
    m_ctrlFileNameLabel->setFont(bold);
    M_ctrlCreatedLabel->setText(localizedString(QStringLiteral("msg.previewCreated")));
    m_ctrlModifiedLabel->setText(localizedString(QStringLiteral("msg.previewModified")));
    m_ctrlShareButton->setText(localizedString(QStringLiteral("msg.previewShare")));

    // Parented to the button so it is deleted with it; popupShareMenu empties and refills it on
    // each use.
    m_ctrlShareMenu = new QMenu(m_ctrlShareButton);
    m_ctrlShareMenu->setObjectName(QStringLiteral("previewShareMenu"));
    connect(m_ctrlShareButton, &QPushButton::clicked, this, &PreviewController::clickShareButton);

    // Column 0 holds the icon and the date captions, columns 1 and 2 the values; stretching column
    // 2 pushes the share button in it to the right edge.
    auto* head = new QGridLayout;
    head->addWidget(m_ctrlFileIconImage, 0, 0, 2, 1, Qt::AlignTop);
    head->addWidget(m_ctrlFileNameLabel, 0, 1, 1, 2);
    head->addWidget(m_ctrlFileInfoLabel, 1, 1, 1, 2, Qt::AlignTop);
    head->addWidget(m_ctrlTopLine, 2, 0, 1, 3);
    head->addWidget(M_ctrlCreatedLabel, 3, 0, Qt::AlignRight);
    head->addWidget(m_ctrlDateCreatedLabel, 3, 1, 1, 2);
    head->addWidget(m_ctrlModifiedLabel, 4, 0, Qt::AlignRight);
    head->addWidget(m_ctrlDateModifiedLabel, 4, 1, 1, 2);
    head->addWidget(m_ctrlMoreInfoLabel, 5, 0, 1, 3);
    head->addWidget(m_ctrlShareButton, 6, 2, Qt::AlignRight);
    head->setColumnStretch(2, 1);
    // The bottom line is the last laid-out item, and the stretch below it keeps the free height
    // that the viewers fill by hand; getShowRect likewise stops 3 pixels above the pane's bottom,
    // matching this bottom margin.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 3);
    layout->addLayout(head);
    layout->addWidget(m_ctrlBottomLine);
    layout->addStretch(1);
    m_ctrlBottomLine->setObjectName(QStringLiteral("previewBottomLine"));

    connect(m_viewers, &ViewerArea::viewerReady, this, [this](PreviewViewer viewer) {
        // The medium's line waits for its player: its length and picture size come with the loading.
        if (viewer == PreviewViewer::audiovisual)
            setMoreInfo(localizedString(QStringLiteral("msg.previewPending")));
    });
    connect(m_viewers, &ViewerArea::archiveListed, this, &PreviewController::archiveListed);
    // The player's length and picture size replace the pending text, and moreInfoReady reports it,
    // just as startMoreInfo does for worker results.
    connect(m_viewers, &ViewerArea::mediaInfoReady, this, [this](double seconds, std::optional<QSize> picture) {
        setMoreInfo(mediaInfoLine(seconds, picture));
        emit moreInfoReady(m_ctrlMoreInfoLabel->text());
    });
    initCtrlAndData();
}

void PreviewController::initCtrlAndData()
{
    initCtrl();
    initData();
}

void PreviewController::initCtrl()
{
    // Nothing is shown yet: no share button, separator lines or date captions.
    showOrHideAssociateContrl(true);
    // The viewers are placed by the bottom line, not by the layout: they follow its moves (a name that
    // wraps to more lines pushes it down) as well as the pane's size.
    m_ctrlBottomLine->installEventFilter(this);
}

// Empty: the pane holds no data until previewFile is called.
void PreviewController::initData() {}

// Cancels any pending worker, so its result is never applied to a pane being destroyed; the
// worker's callback also checks a QPointer to this pane.
PreviewController::~PreviewController()
{
    cancelWork();
}

// Two guards for a pending startMoreInfo run: bumping m_generation makes its main-thread callback
// drop the result, and setting the shared flag lets the work stop early and skip posting.
// Resetting m_cancel drops only this pane's reference, because the worker holds its own copy of
// the shared_ptr.
void PreviewController::cancelWork()
{
    ++m_generation;
    if (m_cancel)
        m_cancel->store(true, std::memory_order_relaxed);
    m_cancel.reset();
}

// Order matters: clearup cancels the previous row's worker and empties the labels before the new
// values go in. m_strCurFilePath is set only here, so clearup and showNotice leave the share
// button on the last path shown.
void PreviewController::previewFile(const QString& strPath, OperateFileType iOperateFileType,
                                    const TreeItemPtr& sTreeItem, bool bAskPassword)
{
    if (strPath.isEmpty())
        return;
    clearup();
    ShowPreviewFileInfo(strPath, iOperateFileType, sTreeItem);
    showFileMoreInfo(strPath, iOperateFileType, sTreeItem);
    showOrHideAssociateContrl(false);
    // A folder of an archive has only its path inside the archive: no file to hand out.
    m_ctrlShareButton->setEnabled(iOperateFileType != OperateFileType::ArchiveSubDir);
    m_strCurFilePath = strPath;
    m_viewers->showFile(strPath, iOperateFileType, bAskPassword);
}

// Cancels first, so no worker result lands in the emptied labels. The two date captions keep their
// fixed texts and are only hidden, and a null QIcon drops the previous icon.
void PreviewController::clearup()
{
    cancelWork();
    showOrHideAssociateContrl(true);
    m_viewers->clear();
    m_ctrlFileIconImage->setIcon(QIcon());
    for (QLabel* label : {m_ctrlDateCreatedLabel, m_ctrlDateModifiedLabel, m_ctrlFileNameLabel, m_ctrlFileInfoLabel,
                          m_ctrlMoreInfoLabel})
        label->clear();
}

// Only the name line is filled: the controls stay hidden, the kind and dates stay empty, and the
// notice goes to the viewer area.
void PreviewController::showNotice(const QString& strPath, const QString& text)
{
    clearup();
    m_ctrlFileNameLabel->setText(globalGetNameOfFilePath(strPath));
    m_viewers->showNotice(text);
}

// Icon by kind: an archive folder gets the folder image, an archive entry the icon for its
// extension alone, and a local path the icon for the path itself.
void PreviewController::ShowPreviewFileInfo(const QString& strPath, OperateFileType iFileType,
                                            const TreeItemPtr& sTreeItem)
{
    if (strPath.isEmpty())
        return;
    if (iFileType == OperateFileType::ArchiveSubDir)
        m_ctrlFileIconImage->setIcon(g_sFolderImage());
    else if (iFileType == OperateFileType::ArchiveSubFile)
        m_ctrlFileIconImage->setIcon(globalGetIconForFileType(fileExtension(strPath)));
    else
        m_ctrlFileIconImage->setIcon(globalGetFileIcon(strPath));
    m_ctrlFileNameLabel->setText(globalGetNameOfFilePath(strPath));
    // info is null when no tree item was passed; an archive folder then keeps empty dates.
    const FileInfoPtr info = sTreeItem ? sTreeItem->getItemData() : nullptr;
    if (iFileType == OperateFileType::ArchiveSubDir) {
        m_ctrlFileInfoLabel->setText(g_strFolderLocalizedString());
        if (info) {
            // Archive entries record only when they were modified.
            m_ctrlDateModifiedLabel->setText(info->m_strModifyDateTime);
            m_ctrlDateCreatedLabel->setText(info->m_strModifyDateTime);
        }
        return;
    }
    // When the attributes can't be read, only the kind shows: no size and empty dates.
    QString kind = globalGetTypeDescription(strPath);
    const std::optional<FileAttributes> attributes = globalGetFileAttribute(strPath);
    if (!attributes) {
        m_ctrlFileInfoLabel->setText(kind);
        return;
    }
    // An invalid date becomes empty text instead of being formatted.
    auto date = [](const QDateTime& value) {
        return value.isValid() ? globalConvertToLocalDate(value, false) : QString();
    };
    QString modified = date(attributes->modificationDate);
    QString created = date(attributes->creationDate);
    if (iFileType == OperateFileType::ArchiveSubFile) {
        // The path is the entry's extracted copy, made just now: the entry's own record holds its date, and
        // archive entries record only when they were modified.
        if (info && !info->m_strModifyDateTime.isEmpty())
            modified = info->m_strModifyDateTime;
        created = modified;
    }
    // A local folder shows the kind alone, because its size arrives later on the more-information
    // line; every other kind gets " - " and globalConvertSize of its byte count appended.
    if (iFileType != OperateFileType::LocalDirectory)
        kind += QStringLiteral(" - ") + globalConvertSize(attributes->size);
    m_ctrlFileInfoLabel->setText(kind);
    m_ctrlDateModifiedLabel->setText(modified);
    m_ctrlDateCreatedLabel->setText(created);
}

// true on the empty pane, false once a row is shown; the five widgets always change together,
// which is why associateControlsHidden can read the share button alone.
void PreviewController::showOrHideAssociateContrl(bool bHidden)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{m_ctrlShareButton, m_ctrlTopLine, m_ctrlBottomLine,
                                                           M_ctrlCreatedLabel, m_ctrlModifiedLabel})
        widget->setHidden(bHidden);
}

// Example: a bottom line at y 200 with height 2 in a pane 600 high gives top = 200 + 2 + 3 = 205
// and height = 600 - 3 - 205 = 392.
QRect PreviewController::getShowRect() const
{
    const QRect line = m_ctrlBottomLine->geometry();
    const int top = line.y() + line.height() + 3;
    return QRect(line.x(), top, line.width(), height() - 3 - top);
}

void PreviewController::viewFrameDidChanged()
{
    m_viewers->setGeometry(getShowRect());
}

void PreviewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    viewFrameDidChanged();
}

// Handing the event to the base filter lets the bottom line still receive the move or resize after
// the viewers are placed.
bool PreviewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ctrlBottomLine && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        viewFrameDidChanged();
    return QWidget::eventFilter(watched, event);
}

void PreviewController::setMoreInfo(const QString& text)
{
    m_ctrlMoreInfoLabel->setText(text);
}

// Shows the pending text at once, then runs work on a background task. The task captures this
// request's generation, the cancel flag by shared_ptr and a QPointer to the pane. Callers go
// through clearup first: overwriting m_cancel alone would leave the earlier run uncancelled and
// its generation still current.
void PreviewController::startMoreInfo(std::function<QString(const std::atomic_bool& cancel)> work)
{
    setMoreInfo(localizedString(QStringLiteral("msg.previewPending")));
    auto cancel = std::make_shared<std::atomic_bool>(false);
    m_cancel = cancel;
    const quint64 generation = m_generation;
    QPointer<PreviewController> self(this);
    backgroundTask([self, generation, cancel, work = std::move(work)] {
        const QString text = work(*cancel);
        // Checked on the worker so a result nobody wants is never posted; the generation check
        // below is still needed, because cancelling can happen after this load.
        if (cancel->load(std::memory_order_relaxed))
            return;
        mainTaskAsync([self, generation, text] {
            // A later previewFile, clearup or destruction has bumped m_generation, or the pane is
            // gone: the text is dropped.
            if (!self || self->m_generation != generation)
                return;
            self->setMoreInfo(text);
            emit self->moreInfoReady(text);
        });
    });
}

// Three cases: a local folder gets its total size on a worker, with cancel passed so the walk can
// stop; an archive folder is summed from its tree item right away; a regular image file gets a
// header line on a worker. Every other kind leaves the line empty here.
void PreviewController::showFileMoreInfo(const QString& strPath, OperateFileType iType, const TreeItemPtr& sTreeItem)
{
    if (iType == OperateFileType::LocalDirectory) {
        startMoreInfo([strPath](const std::atomic_bool& cancel) {
            return globalConvertSize(calculateSizeForLocalDirectory(strPath, &cancel));
        });
        return;
    }
    if (iType == OperateFileType::ArchiveSubDir) {
        if (sTreeItem)
            setMoreInfo(globalConvertSize(calculateSizeForArchiveDirectory(sTreeItem)));
        return;
    }
    // Audio and video get their line from the player once it has loaded (see the constructor). Pictures
    // are read from their header on a worker; a FIFO or device named like one is never opened.
    if (globalGetPathType(strPath) == FileType::image && isPreviewableRegularFile(strPath)) {
        startMoreInfo([strPath](const std::atomic_bool&) {
            const std::optional<ImageAttribute> attribute = DynamicImage::getImageAttribute(strPath);
            // An unreadable header yields an empty line, which still replaces the pending text.
            if (!attribute)
                return QString();
            const std::optional<FileAttributes> file = globalGetFileAttribute(strPath);
            // A failed attribute read passes size 0 to imageInfoLine instead of dropping the line.
            return imageInfoLine(*attribute, file ? file->size : 0);
        });
    }
}

QString PreviewController::nameText() const { return m_ctrlFileNameLabel->text(); }
QString PreviewController::kindText() const { return m_ctrlFileInfoLabel->text(); }
QString PreviewController::createdText() const { return m_ctrlDateCreatedLabel->text(); }
QString PreviewController::modifiedText() const { return m_ctrlDateModifiedLabel->text(); }
QString PreviewController::moreInfoText() const { return m_ctrlMoreInfoLabel->text(); }
// The share button stands for all five widgets that showOrHideAssociateContrl toggles together.
bool PreviewController::associateControlsHidden() const { return m_ctrlShareButton->isHidden(); }

namespace {

// Only a file on disk is handed out: a path inside an archive (a folder of it) is relative, and would
// name a file of the program's working folder.
bool isLocalFile(const QString& strPath)
{
    return !strPath.isEmpty() && QDir::isAbsolutePath(strPath) && globalIsPathExist(strPath);
}

}  // namespace

// When mayHandOut returns false, it runs the callback later with a fresh copy, and the QPointer
// covers a pane deleted meanwhile. When it returns true, or is empty, the menu opens at once for
// the current path.
void PreviewController::clickShareButton()
{
    if (!isLocalFile(m_strCurFilePath))
        return;
    // A copy read out of an archive is handed out only while the archive is the one it was read from;
    // otherwise the menu comes for the copy read from the archive as it is now.
    QPointer<PreviewController> self(this);
    if (mayHandOut && !mayHandOut(m_strCurFilePath, [self](const QString& copy) {
            if (self)
                self->popupShareMenu(copy);
        }))
        return;
    popupShareMenu(m_strCurFilePath);
}

// Checks the path again, because the path may be a fresh copy handed back by mayHandOut. Each
// action captures the service and the path by value, so the menu stays usable even if the pane
// shows another file before an item is chosen.
void PreviewController::popupShareMenu(const QString& strPath)
{
    if (!isLocalFile(strPath))
        return;
    const QStringList paths{strPath};
    QList<QUrl> urls;
    globalConvertToURL(paths, urls);
    m_ctrlShareMenu->clear();
    QPointer<PreviewController> self(this);
    for (const ShareService& service : globalShareServicesForItems(urls)) {
        // Titles come from desktop entries: shown as they stand, "&" included.
        QAction* action = m_ctrlShareMenu->addAction(service.icon, QString(service.strTitle).replace(u'&', QStringLiteral("&&")));
        // The archive may change while the menu is open: the copy is looked at when the item is chosen.
        connect(action, &QAction::triggered, this, [self, paths, service] {
            if (!self)
                return;
            // shareFile, when set, decides how the path reaches the service; otherwise globalShare
            // gets it directly.
            auto share = [self, service](const QString& path) {
                if (self && self->shareFile)
                    self->shareFile(path, service);
                else
                    globalShare({path}, service);
            };
            // Same rule as in clickShareButton: false means share runs later with the fresh copy.
            if (self->mayHandOut && !self->mayHandOut(paths.first(), share))
                return;
            share(paths.first());
        });
    }
    // When no service handles the URL, no menu appears. Otherwise it opens at the button's
    // bottom-left corner, mapped to screen coordinates.
    if (!m_ctrlShareMenu->isEmpty())
        m_ctrlShareMenu->popup(m_ctrlShareButton->mapToGlobal(QPoint(0, m_ctrlShareButton->height())));
}

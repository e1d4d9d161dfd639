/*
 * A pop-up for editing one file's comment. The caller sets the outline and row item with
 * initTableInfo, then the path with initFilePath, then calls popUp, which reads the current
 * comment into the field. OK or Return writes the text with executeUpdateCommentScript. Only a
 * successful write updates the row's record and reloads the row. A failed write raises a sheet
 * alert on the outline's window.
 */
#include "dialogs/comment_view_controller.h"

#include "dialogs/alerts.h"
#include "model/strings.h"
#include "model/tree_item_rows.h"
#include "services/finder_comments.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Qt::Popup closes the editor on a click outside it, and WA_DeleteOnClose then deletes it, so each
// pop-up serves one edit.
CommentViewController::CommentViewController(QWidget* parent) : QWidget(parent, Qt::Popup)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(localizedString(QStringLiteral("msg.commentTitle")), this);
    title->setTextFormat(Qt::PlainText);
    m_ctrlCommentText = new QLineEdit(this);
    m_ctrlCommentText->setMinimumWidth(280);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(localizedString(QStringLiteral("msg.ok")), QDialogButtonBox::AcceptRole);
    QPushButton* cancel =
        buttons->addButton(localizedString(QStringLiteral("msg.cancel")), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    layout->addWidget(title);
    layout->addWidget(m_ctrlCommentText);
    layout->addWidget(buttons);
    connect(ok, &QPushButton::clicked, this, &CommentViewController::clickOKButton);
    connect(cancel, &QPushButton::clicked, this, &CommentViewController::clickCancelButton);
    connect(m_ctrlCommentText, &QLineEdit::returnPressed, this, &CommentViewController::clickOKButton);
}

void CommentViewController::initTableInfo(QAbstractItemView* sTable, const TreeItemPtr& sItem)
{
    m_ctrlSourceTable = sTable;
    m_sTableItem = sItem;
}

void CommentViewController::initFilePath(const QString& strFilePath)
{
    m_strFilePath = strFilePath;
}

void CommentViewController::initData()
{
    // With no path nothing is read, and the field keeps its text.
    if (!m_strFilePath.isEmpty())
        m_ctrlCommentText->setText(globalGetFinderComment(m_strFilePath));
}

void CommentViewController::popUp(const QPoint& globalTopLeft)
{
    initData();
    // The size is settled before moving, so the top-left corner lands exactly at the given point.
    adjustSize();
    move(globalTopLeft);
    show();
    m_ctrlCommentText->setFocus(Qt::PopupFocusReason);
    // The whole comment is selected, so typing replaces it.
    m_ctrlCommentText->selectAll();
}

void CommentViewController::clickOKButton()
{
    const QString comment = m_ctrlCommentText->text();
    // The window is taken before close(). With no outline it is null, and the alert then has no
    // window.
    QWidget* window = m_ctrlSourceTable ? m_ctrlSourceTable->window() : nullptr;
    close();
    // Without a path the pop-up only closes.
    if (m_strFilePath.isEmpty())
        return;
    if (!executeUpdateCommentScript(m_strFilePath, comment)) {
        globalPopupAlertMessageInSheetModal(window, localizedString(QStringLiteral("msg.commentFail")));
        return;
    }
    const FileInfoPtr info = m_sTableItem ? m_sTableItem->getItemData() : nullptr;
    if (!info)
        return;
    info->m_strComment = comment;
    // Only a TreeItemRows model is told to redraw the row; any other model keeps showing the old
    // text.
    if (auto* rows = m_ctrlSourceTable ? dynamic_cast<TreeItemRows*>(m_ctrlSourceTable->model()) : nullptr)
        rows->reloadTreeItem(m_sTableItem);
}

void CommentViewController::clickCancelButton()
{
    close();
}

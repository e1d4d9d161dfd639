#pragma once

#include "model/tree_item.h"

#include <QPointer>
#include <QWidget>

class QAbstractItemView;
class QLineEdit;

// The comment editor: a small pop-up under a row of a pane's outline that shows the file's comment and
// writes the edited text back. OK writes at once and, only when the write succeeded, puts the text
// into the row's record and redraws the row; a failed write is told in an alert on the window. Cancel,
// Escape or a click outside closes it without writing.
class CommentViewController : public QWidget {
    Q_OBJECT
public:
    explicit CommentViewController(QWidget* parent = nullptr);

    // Before showing: the outline and the row's item (the row redrawn after OK), then the file's path.
    void initTableInfo(QAbstractItemView* sTable, const TreeItemPtr& sItem);
    void initFilePath(const QString& strFilePath);

    // Reads the comment into the field and pops up with its top-left corner at the global position.
    void popUp(const QPoint& globalTopLeft);

    void clickOKButton();
    void clickCancelButton();

    QLineEdit* m_ctrlCommentText = nullptr;

private:
    void initData();

    QPointer<QAbstractItemView> m_ctrlSourceTable;
    TreeItemPtr m_sTableItem;
    QString m_strFilePath;
};

#pragma once

// The archive browser's side of the operation results: rows for new archives and extracted folders in
// the shown folder, and sources moved to the Trash with their rows.

#include "itemviews/row_lookup.h"
#include "itemviews/row_removal.h"
#include "itemviews/trash_refusals.h"
#include "model/tree_item.h"
#include "operations/operation_results.h"

#include <QPointer>

class ArchiveViewController;
class OutlineModel;

// Moves to the Trash, silently, the sources of the results whose rows stand below the shown folder
// (strCurShowPath), and removes their rows; a source without a row stays where it is.
void globalMoveSourceFileToTrashFromArchiveViewTable(OutlineModel* sOutlineView, const QString& strCurShowPath,
                                                     const QList<ResultInfo>& sResultInfo);

class ArchiveResultRows final : public ResultPane {
public:
    explicit ArchiveResultRows(ArchiveViewController* browser) : m_browser(browser) {}

    void globalShowResultInArchiveViewTable(const QList<ResultInfo>& sResultInfo) override;
    // Hands the browser's rows and the folder it shows to globalMoveSourceFileToTrashFromArchiveViewTable.
    void moveSourceFilesToTrash(const QList<ResultInfo>& sResultInfo) override;

private:
    // The folder whose rows the browser shows; empty when it shows no folder on disk.
    QString shownFolder() const;

    QPointer<ArchiveViewController> m_browser;
};

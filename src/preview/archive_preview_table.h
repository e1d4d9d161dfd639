#pragma once

#include "model/settings_enums.h"
#include "preview/archive_preview_job.h"

#include <QWidget>

#include <optional>

class OutlineModel;
class QLabel;
class QTreeView;

// The order of the preview's archive table. It starts as kind, ascending, and a header click changes
// it for every later listing while the pane lives (it is not saved).
struct ArchiveTableOrder {
    SortBy iSortBy = SortBy::kind;
    SortWay iSortWay = SortWay::ascend;
};

// A local archive's entries in the preview pane: a sortable, expandable table of name, date, size and
// kind over the archive pane's outline model, and one line of notice above it when the archive could
// not be listed. The rows appear only when a listing succeeded; until then, and after a failure, the
// table is empty.
class ArchivePreviewTable : public QWidget {
    Q_OBJECT
public:
    ArchivePreviewTable(ArchiveTableOrder& order, QWidget* parent = nullptr);

    // Where an inner tar is unpacked (the default is the preview's own scratch folder).
    void setScratch(ArchivePreviewScratch scratch) { m_scratch = std::move(scratch); }

    // Lists the archive. While another job holds the engine it lists nothing and says so. Without
    // bAskPassword an archive that needs a password ends as if its window had been cancelled.
    void previewlocalArchiveFile(const QString& strFilePath, bool bAskPassword = true);
    // Empties the table's tree and shows it empty.
    void clearupTable();
    // Shows the tree again; a single top-level row is opened one level.
    void onlyRefreshTable();

    bool isListing() const { return m_listing; }
    // How the last listing ended; none before one has ended.
    std::optional<ArchivePreviewStatus> status() const { return m_status; }
    QString noticeText() const;
    // The archive the last listing that succeeded read (see ArchivePreviewOutcome::sIdentity).
    const ArchiveIdentity& listedIdentity() const { return m_sIdentity; }
    OutlineModel* model() const { return m_model; }
    QTreeView* table() const { return m_table; }

signals:
    void listingFinished(ArchivePreviewStatus status);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitNameColumn();
    void finish(const QString& strFilePath, ArchivePreviewOutcome outcome);
    void showNotice(const QString& strFilePath, const ArchivePreviewOutcome& outcome);
    void applySort(SortBy by, SortWay way);
    void showSortOrder();

    ArchiveTableOrder& m_order;
    ArchivePreviewScratch m_scratch;
    bool m_listing = false;
    // Bumped by every listing: a sort that ends for an older one is dropped.
    quint64 m_generation = 0;
    std::optional<ArchivePreviewStatus> m_status;
    ArchiveIdentity m_sIdentity;
    QLabel* m_notice;
    QTreeView* m_table;
    OutlineModel* m_model;
};

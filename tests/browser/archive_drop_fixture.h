#pragma once

// The archive pane showing a folder of a few files, with files beside it to drop on it through synthetic
// drop events; the drops run with the real engine.

#include "dragdrop/archive_drop.h"
#include "model/settings_records.h"
#include "drag_fixtures.h"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace browser_test {


class ArchiveDrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = _G_;
        root = scratch("drop") + u'/';
        shown = root + "Shown";
        for (const char* name : {"Shown/here.txt", "Shown/sub/inner.txt", "Out/a.txt", "Out/b.txt", "Out/dir/c.txt"})
            writeFile(root + name, QByteArray("data of ") + name);
        pane.resize(800, 600);
        pane.show();
        pane.m_iSortBy = SortBy::name;
        pane.showLocalFileContent(shown);
        ASSERT_TRUE(waitLoaded(pane));
    }
    void TearDown() override
    {
        waitFor([] { return !ZipManager::share().isWork(); });
        _G_ = saved;
    }

    // Drops the files at a row (by name) or, with an empty name, below the rows; returns whether the
    // pane took it and the action reported to the source.
    std::pair<bool, Qt::DropAction> drop(const QList<QUrl>& urls, const QString& rowName = {})
    {
        QPoint at(10, pane.m_ctrlArchiveTable->viewport()->height() - 5);
        if (!rowName.isEmpty())
            at = rowRect(rowName).center();
        return dropAt(urls, at);
    }
    std::pair<bool, Qt::DropAction> dropAt(const QList<QUrl>& urls, QPoint at)
    {
        QMimeData mime;
        mime.setUrls(urls);
        QWidget* viewport = pane.m_ctrlArchiveTable->viewport();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        event.setDropAction(Qt::MoveAction);
        QCoreApplication::sendEvent(viewport, &event);
        // The drop goes on once it has been answered; every way then runs as a job, whose rows come
        // when it ends.
        QCoreApplication::processEvents();
        EXPECT_TRUE(settle());
        return {event.isAccepted(), event.dropAction()};
    }
    QRect rowRect(const QString& rowName) const
    {
        for (int r = 0; r < pane.m_model->rowCount(); ++r) {
            const QModelIndex index = pane.m_model->index(r, 0);
            if (pane.m_model->data(index).toString() == rowName)
                return pane.m_ctrlArchiveTable->visualRect(index);
        }
        return {};
    }
    std::pair<bool, Qt::DropAction> drop(const QStringList& paths, const QString& rowName = {})
    {
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        return drop(urls, rowName);
    }
    static bool settle() { return waitIdle(); }
    QStringList rowNames() const { return browser_test::rowNames(pane); }
    void setWays(ArchiveFileDragWay archives, NorArchiveFileDragWay others, NorArchiveFileDragWay mixed)
    {
        _G_.sDragDropConfig.sOutsideToApp = {archives, others, mixed};
    }
    QString makeZip(const QString& name, const QString& content)
    {
        const QString archive = root + "Out/" + name;
        writeFile(root + "zipsrc/" + content);
        browser_test::makeZip(archive, root + "zipsrc", {content});
        return archive;
    }

    GlobalConfig saved;
    ArchiveViewController pane;
    QString root;
    QString shown;
};

}  // namespace browser_test

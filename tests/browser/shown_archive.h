#pragma once

// The archive pane on an archive packed for the test, with what another program does to it meanwhile
// (a replacement by a rename, a rewrite in place with its size and times kept).

#include "browser/operations_backend.h"
#include "browser/view_content_info.h"
#include "browser_fixtures.h"
#include "operations/operations_startup.h"
#include "operations/zip_manager.h"
#include "preview/preview_controller.h"
#include "shell/selection_hooks.h"
#include "support/reference_7z.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace browser_test {


inline bool waitIdle()
{
    for (int i = 0; i < 6000 && ZipManager::share().isWork(); ++i)
        QTest::qWait(10);
    return !ZipManager::share().isWork();
}

inline int shell(const QString& line)
{
    return brambole::test::runCommand(line.toStdString());
}

using Entries = QList<std::pair<QString, QByteArray>>;

// Packs the entries, top level, into the archive (its kind by its extension). The files carry one fixed
// time, so that two packings of entries of the same sizes come out the same size.
inline bool pack(const QString& archive, const Entries& entries)
{
    const QString src = archive + ".src";
    QStringList files;
    for (const auto& [name, data] : entries) {
        writeFile(src + u'/' + name, data);
        files << src + u'/' + name;
    }
    if (shell("touch -d @1000000000 '" + files.join("' '") + "'") != 0)
        return false;
    int code = -1;
    if (archive.endsWith(".zip"))
        code = brambole::test::reference7z(QStringList{"a", "-bd", "-tzip", "-mx0", archive} + files);
    else if (archive.endsWith(".7z"))
        code = brambole::test::reference7z(QStringList{"a", "-bd", "-t7z", "-mx0", "-mhc=off", archive} + files);
    else
        code = shell("tar -C '" + src + "' --owner=0 --group=0 --numeric-owner -cf - "
                     + QStringList(files).replaceInStrings(src + u'/', QString()).join(u' ') + " | gzip -n > '"
                     + archive + "'");
    QDir(src).removeRecursively();
    return code == 0;
}

// Another program's save: the entries packed beside the archive, then renamed over it.
inline bool replaceByRename(const QString& archive, const Entries& entries)
{
    const QString next = QFileInfo(archive).path() + "/next-" + QFileInfo(archive).fileName();
    return pack(next, entries) && shell("mv -f '" + next + "' '" + archive + "'") == 0;
}

struct FileStamp {
    ino_t inode = 0;
    off_t size = 0;
    timespec mtime{};
};

inline FileStamp stampOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return {st.st_ino, st.st_size, st.st_mtim};
}

// Another program's rewrite in place: the entries, packed to the same size, written over the archive's
// bytes, and its times set back. Only the change time tells.
inline bool rewriteInPlace(const QString& archive, const Entries& entries)
{
    const QString root = QFileInfo(archive).path() + u'/';
    const QString next = root + "next-" + QFileInfo(archive).fileName();
    const FileStamp old = stampOf(archive);
    if (!pack(next, entries) || stampOf(next).size != old.size)
        return false;
    if (shell("touch -r '" + archive + "' '" + root + "stamp' && dd if='" + next + "' of='" + archive
              + "' conv=notrunc status=none && touch -r '" + root + "stamp' '" + archive + "' && rm -f '" + next + "'")
        != 0)
        return false;
    const FileStamp now = stampOf(archive);
    return now.inode == old.inode && now.size == old.size && now.mtime.tv_sec == old.mtime.tv_sec
           && now.mtime.tv_nsec == old.mtime.tv_nsec;
}

inline QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no copy>");
}

// The one alert up now, closed once read; empty when none came. A second one up after it is a failure.
inline QString oneAlert(ArchiveViewController& pane)
{
    if (!QTest::qWaitFor([&] { return visibleAlert(pane) != nullptr; }, 60000) || !waitIdle())
        return {};
    QMessageBox* alert = visibleAlert(pane);
    const QString text = alertText(*alert);
    alert->close();
    QTest::qWait(100);
    EXPECT_EQ(visibleAlert(pane), nullptr) << "one alert, not more";
    return text;
}

// The pane on an archive (or a folder), through the operations manager, with the preview shown.
struct ShownArchive {
    explicit ShownArchive(const QString& strRoot, const QString& strName,
                          OperateFileType iType = OperateFileType::LocalArchiveFile)
    {
        initOperations();
        setBrowserArchiveBackend(&backend);
        pane.m_hooks.isPreviewCollapsed = [] { return false; };
        pane.m_hooks.previewFile = [this](const QString& p, OperateFileType, const TreeItemPtr&, bool) { previewed << p; };
        pane.m_hooks.previewNotice = [this](const QString&, const QString& text) { notices << text; };
        QSignalSpy spy(&pane, &ArchiveViewController::contentLoaded);
        pane.autoJudgeShowContent(strRoot, strName, iType, ContentSources::workspace);
        opened = (spy.count() > 0 || spy.wait(60000)) && spy.last().at(0).toBool() && waitIdle();
    }
    ~ShownArchive()
    {
        pane.closeContentView();
        waitIdle();
        setBrowserArchiveBackend(nullptr);
    }

    TreeItemPtr entry(const QString& strPath) const
    {
        TreeItemPtr item = pane.m_sTableTree ? pane.m_sTableTree->getRootItem() : nullptr;
        QString path;
        for (const QString& component : strPath.split(u'/')) {
            path = path.isEmpty() ? component : path + u'/' + component;
            item = ArchiveViewController::findItemInTable(item, path);
        }
        return item;
    }

    // Makes the entry's row the selection, as a click on it does; false without that row.
    bool select(const QString& strPath)
    {
        const TreeItemPtr item = entry(strPath);
        if (!item)
            return false;
        pane.m_ctrlArchiveTable->selectionModel()->setCurrentIndex(
            pane.m_model->indexForItem(item), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return true;
    }

    // Clicks the entry's row and reads what the preview was given for it.
    QByteArray preview(const QString& strPath)
    {
        previewed.clear();
        if (!select(strPath))
            return "<no row>";
        pane.clickArchiveTable();
        if (!QTest::qWaitFor([&] { return !previewed.isEmpty(); }, 60000) || !waitIdle())
            return "<not shown>";
        return contentOf(previewed.last());
    }

    // Clicks the entry's row and waits until the preview was given something or told why not.
    bool click(const QString& strPath)
    {
        const qsizetype before = previewed.size() + notices.size();
        if (!select(strPath))
            return false;
        pane.clickArchiveTable();
        return QTest::qWaitFor([&] { return previewed.size() + notices.size() > before; }, 60000) && waitIdle();
    }

    // Shows the pane's preview in a preview pane of its own, as the window connects them.
    void connectPreview(PreviewController& preview)
    {
        preview.resize(400, 500);
        preview.show();
        connectArchivePaneToPreview(&pane, nullptr, &preview);
        pane.m_hooks.isPreviewCollapsed = [] { return false; };
        pane.m_hooks.previewFile = [this, &preview](const QString& p, OperateFileType type, const TreeItemPtr& item,
                                                    bool ask) {
            previewed << p;
            preview.previewFile(p, type, item, ask);
        };
        pane.m_hooks.previewNotice = [this, &preview](const QString& p, const QString& text) {
            notices << text;
            preview.showNotice(p, text);
        };
    }

    OperationsArchiveBackend backend;
    ArchiveViewController pane;
    QStringList previewed;
    QStringList notices;
    bool opened = false;
};


}  // namespace browser_test

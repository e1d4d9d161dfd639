// The archive pane keeps copies of what it read from the archive it shows (the entries extracted for
// viewing, the inner tar of a compressed tar). Another program may replace the archive, or rewrite it in
// place and set its time back, between two looks at the same entry: what is shown and handed out is then
// the archive on disk now, never a copy of the one it replaced.

#include "browser/operations_backend.h"
#include "browser/view_content_info.h"
#include "browser_fixtures.h"
#include "dragdrop/drag_out_data.h"
#include "itemviews/path_control.h"
#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/extract_chosen_items.h"
#include "operations/operation_host.h"
#include "operations/operations_startup.h"
#include "operations/zip_manager.h"
#include "preview/quick_look_window.h"
#include "support/reference_7z.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace browser_test;

namespace {

bool waitIdle()
{
    for (int i = 0; i < 6000 && ZipManager::share().isWork(); ++i)
        QTest::qWait(10);
    return !ZipManager::share().isWork();
}

int shell(const QString& line)
{
    return brambole::test::runCommand(line.toStdString());
}

using Entries = QList<std::pair<QString, QByteArray>>;

// Packs the entries, top level, into the archive (its kind by its extension). The files carry one fixed
// time, so that two packings of entries of the same sizes come out the same size.
bool pack(const QString& archive, const Entries& entries)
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
bool replaceByRename(const QString& archive, const Entries& entries)
{
    const QString next = QFileInfo(archive).path() + "/next-" + QFileInfo(archive).fileName();
    return pack(next, entries) && shell("mv -f '" + next + "' '" + archive + "'") == 0;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no copy>");
}

struct FileStamp {
    ino_t inode = 0;
    off_t size = 0;
    timespec mtime{};
};

FileStamp stampOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return {st.st_ino, st.st_size, st.st_mtim};
}

// The pane on an archive, through the operations manager, with the preview shown.
struct ShownArchive {
    explicit ShownArchive(const QString& strRoot, const QString& strName)
    {
        initOperations();
        setBrowserArchiveBackend(&backend);
        pane.m_hooks.isPreviewCollapsed = [] { return false; };
        pane.m_hooks.previewFile = [this](const QString& p, OperateFileType, const TreeItemPtr&, bool) { previewed << p; };
        QSignalSpy spy(&pane, &ArchiveViewController::contentLoaded);
        pane.autoJudgeShowContent(strRoot, strName, OperateFileType::LocalArchiveFile, ContentSources::workspace);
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

    OperationsArchiveBackend backend;
    ArchiveViewController pane;
    QStringList previewed;
    bool opened = false;
};

}  // namespace

// A zip, a 7z and a compressed tar, replaced by a rename or rewritten in place with their size and time
// kept: the entry previewed before is read again from the archive now (its content swapped with its
// neighbour's), as is done for an entry never previewed.
TEST(ArchiveChanged, AnEntryPreviewedBeforeIsReadFromTheArchiveNow)
{
    const Entries before{{"a.txt", "one"}, {"b.txt", "bee"}};
    const Entries after{{"a.txt", "bee"}, {"b.txt", "one"}};
    for (const char* name : {"arc.zip", "arc.7z", "arc.tar.gz"}) {
        for (const bool inPlace : {false, true}) {
            SCOPED_TRACE(std::string(name) + (inPlace ? ": rewritten in place" : ": replaced by a rename"));
            const QString root = scratch("changed") + u'/';
            const QString archive = root + name;
            ASSERT_TRUE(pack(archive, before));
            ShownArchive shown(root, name);
            ASSERT_TRUE(shown.opened);
            EXPECT_EQ(shown.preview("a.txt"), "one");
            EXPECT_EQ(shown.preview("b.txt"), "bee");

            if (inPlace) {
                const QString next = root + "next-" + name;
                ASSERT_TRUE(pack(next, after));
                const FileStamp old = stampOf(archive);
                ASSERT_EQ(stampOf(next).size, old.size);
                ASSERT_EQ(shell("touch -r '" + archive + "' '" + root + "stamp' && cat '" + next + "' > '" + archive
                                + "' && touch -r '" + root + "stamp' '" + archive + "'"),
                          0);
                const FileStamp now = stampOf(archive);
                ASSERT_EQ(now.inode, old.inode);
                ASSERT_EQ(now.size, old.size);
                ASSERT_EQ(now.mtime.tv_sec, old.mtime.tv_sec);
                ASSERT_EQ(now.mtime.tv_nsec, old.mtime.tv_nsec);
            } else {
                ASSERT_TRUE(replaceByRename(archive, after));
            }
            EXPECT_EQ(shown.preview("a.txt"), "bee");
            EXPECT_EQ(shown.preview("b.txt"), "one");
        }
    }
}

// 7z rn swaps two names: the row named a.txt and its preview follow the archive as it is now, whether
// the pane notices the change at the click or is refreshed first.
TEST(ArchiveChanged, SwappedNamesShowTheNewEntryUnderTheName)
{
    for (const bool refresh : {false, true}) {
        SCOPED_TRACE(refresh ? "refreshed first" : "noticed at the click");
        const QString root = scratch("swapped") + u'/';
        ASSERT_TRUE(pack(root + "arc.zip", {{"a.txt", "four"}, {"b.txt", "twelve bytes"}}));
        ShownArchive shown(root, "arc.zip");
        ASSERT_TRUE(shown.opened);
        EXPECT_EQ(shown.preview("a.txt"), "four");
        EXPECT_EQ(shown.preview("b.txt"), "twelve bytes");

        ASSERT_EQ(brambole::test::reference7z({"rn", "-bd", root + "arc.zip", "a.txt", "c.txt", "b.txt", "a.txt"}), 0);
        if (refresh) {
            QSignalSpy spy(&shown.pane, &ArchiveViewController::contentLoaded);
            shown.pane.m_ctrlArchiveTable->clearSelection();
            shown.pane.refreshAtMenu();
            ASSERT_TRUE(spy.count() > 0 || spy.wait(60000));
            ASSERT_TRUE(waitIdle());
        }
        EXPECT_EQ(shown.preview("a.txt"), "twelve bytes");
        const TreeItemPtr a = shown.entry("a.txt");
        ASSERT_TRUE(a);
        EXPECT_EQ(a->getItemData()->m_dwSize, 12);
        EXPECT_TRUE(shown.entry("c.txt"));
        EXPECT_FALSE(shown.entry("b.txt"));
        EXPECT_EQ(shown.preview("c.txt"), "four");
    }
}

// Quick Look and the image tool asked for an entry previewed before the archive was replaced: the pane
// lists the archive again and then does what was asked, with the entry as the archive holds it now.
TEST(ArchiveChanged, WhatWasAskedOfAnEntryIsDoneWithTheArchiveNow)
{
    const QString root = scratch("asked") + u'/';
    ASSERT_TRUE(pack(root + "arc.zip", {{"a.png", "one"}, {"b.png", "bee"}}));
    ShownArchive shown(root, "arc.zip");
    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(shown.preview("a.png"), "one");

    ASSERT_TRUE(replaceByRename(root + "arc.zip", {{"a.png", "two"}, {"b.png", "bee"}}));
    ASSERT_TRUE(shown.select("a.png"));
    QSignalSpy images(&shown.pane, &ArchiveViewController::imageProcessWindowRequested);
    shown.pane.imageProcessAtMenu();
    ASSERT_TRUE(images.count() > 0 || images.wait(60000)) << "the image tool never came";
    ASSERT_TRUE(waitIdle());
    const QStringList handed = images.last().at(0).toStringList();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(contentOf(handed.first()), "two");
    EXPECT_EQ(shown.previewed.isEmpty() ? QByteArray() : contentOf(shown.previewed.last()), "two");

    ASSERT_TRUE(replaceByRename(root + "arc.zip", {{"a.png", "three"}, {"b.png", "bee"}}));
    ASSERT_TRUE(shown.select("a.png"));
    shown.pane.quickLookArchiveFileAtMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.pane.quickLookWindow() && shown.pane.quickLookWindow()->isVisible(); },
                                60000))
        << "Quick Look never came";
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(contentOf(shown.pane.quickLookWindow()->shownPath()), "three");
    shown.pane.quickLookWindow()->hide();
}

// A compressed tar cut short after it was opened: neither a drag out nor Extract Chosen Items hands out
// the entries of the inner tar unpacked from it before; each says that it failed.
TEST(ArchiveChanged, ACompressedTarCutShortIsNotServedFromItsOldInnerTar)
{
    TellingHost host;
    const QString root = scratch("cut") + u'/';
    ASSERT_TRUE(pack(root + "k.tar.gz", {{"a.txt", "alpha"}, {"b.txt", "bravo"}}));
    ShownArchive shown(root, "k.tar.gz");
    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(shown.preview("a.txt"), "alpha");
    const QString innerTar = shown.pane.shownTempTarPath();
    ASSERT_TRUE(QFileInfo(innerTar).isFile());
    ASSERT_EQ(shell("truncate -s 60 '" + root + "k.tar.gz'"), 0);
    const QString changed = localizedString(QStringLiteral("msg.archiveChangedSinceShown"));

    // A drag out extracts into its private folder for the receiver.
    const QString dragged = root + "dragged";
    QDir().mkpath(dragged);
    QStringList made{"<not finished>"};
    ASSERT_TRUE(uncompressChooseFileFromArchiveTable({shown.entry("a.txt")->getItemData()}, dragged,
                                                     shown.pane.shownArchivePath(), shown.pane.shownTempTarPath(),
                                                     [&](const QStringList& paths) { made = paths; }, false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.told.isEmpty(); }, 60000));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(made.isEmpty());
    EXPECT_TRUE(host.told.last().contains(changed)) << host.told.last().toStdString();
    EXPECT_TRUE(QDir(dragged).isEmpty());

    const QString chosen = root + "chosen";
    QDir().mkpath(chosen);
    host.told.clear();
    ASSERT_TRUE(shown.select("a.txt"));
    shown.pane.uncompressChooseFileFromArchiveTable(chosen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.told.join(u'\n').contains(changed); }, 60000));
    ASSERT_TRUE(waitIdle());
    QTest::qWait(50);
    EXPECT_TRUE(QDir(chosen).isEmpty());
    // The inner tar of the archive as it was is gone: the pane read the archive again.
    EXPECT_FALSE(QFileInfo::exists(innerTar));
}

// A compressed tar replaced after it was listed: a drag of its rows does not begin from the tar unpacked
// before; the pane lists the archive again, and the entry dragged from there is the new one.
TEST(ArchiveChanged, ADragOutOfAReplacedCompressedTarTakesTheArchiveNow)
{
    const QString root = scratch("dragged") + u'/';
    ASSERT_TRUE(pack(root + "k.tar.gz", {{"a.txt", "alpha"}, {"b.txt", "bravo"}}));
    ShownArchive shown(root, "k.tar.gz");
    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(shown.preview("a.txt"), "alpha");
    ASSERT_TRUE(replaceByRename(root + "k.tar.gz", {{"a.txt", "aleph"}, {"b.txt", "bravo"}}));

    QSignalSpy listed(&shown.pane, &ArchiveViewController::contentLoaded);
    std::unique_ptr<ArchiveDragMimeData> data(globalDragDataForSelection(&shown.pane));
    EXPECT_FALSE(data) << "a drag out of the tar of the archive as it was";
    ASSERT_TRUE(listed.count() > 0 || listed.wait(60000));
    ASSERT_TRUE(waitIdle());

    data.reset(globalDragDataForSelection(&shown.pane));
    ASSERT_TRUE(data);
    const QString folder = root + "drop";
    QDir().mkpath(folder);
    QStringList made{"<not finished>"};
    ASSERT_TRUE(extractFileItemFromArchiveFile(data->plan().sEntries, folder, data->plan().strArchive,
                                               data->plan().strTempTar, [&](const QStringList& paths) { made = paths; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return made != QStringList{"<not finished>"}; }, 60000));
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(contentOf(made.first()), "aleph");
}

// An archive removed after an entry was previewed: the next look at that entry says that the archive is
// missing, and the pane goes back to the folder it lay in, rather than show the copy of what was there.
TEST(ArchiveChanged, ARemovedArchiveIsToldAtTheNextLook)
{
    const QString root = scratch("removed") + u'/';
    ASSERT_TRUE(pack(root + "Docs/arc.zip", {{"a.txt", "one"}, {"b.txt", "bee"}}));
    ShownArchive shown(root, "Docs/arc.zip");
    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(shown.preview("a.txt"), "one");
    EXPECT_EQ(shown.preview("b.txt"), "bee");
    ASSERT_TRUE(QFile::remove(root + "Docs/arc.zip"));

    shown.previewed.clear();
    ASSERT_TRUE(shown.select("a.txt"));
    shown.pane.clickArchiveTable();
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleAlert(shown.pane) != nullptr; }, 10000));
    EXPECT_EQ(alertText(*visibleAlert(shown.pane)), archiveOpenFailureText(root + "Docs/arc.zip", false));
    visibleAlert(shown.pane)->close();
    EXPECT_TRUE(shown.previewed.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.pane.isLoading(); }, 10000));
    EXPECT_EQ(shown.pane.m_ctrlPathControl->stringValue(), "Docs");
}

// The archive pane keeps copies of what it read from the archive it shows (the entries extracted for
// viewing, the inner tar of a compressed tar). Another program may replace the archive, or rewrite it in
// place and set its time back, between two looks at the same entry: what is shown and handed out is then
// the archive on disk now, never a copy of the one it replaced.

#include "dragdrop/drag_out_data.h"
#include "itemviews/path_control.h"
#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/extract_chosen_items.h"
#include "operations/operation_host.h"
#include "preview/quick_look_window.h"
#include "shown_archive.h"

#include <gtest/gtest.h>

using namespace browser_test;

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
                ASSERT_TRUE(rewriteInPlace(archive, after));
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

// A compressed tar cut short after its rows were taken for a drag out: the extraction does not hand out
// the entries of the inner tar unpacked from it before, and says that it failed.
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

    // Extract Chosen Items from the pane looks at the archive before anything else, and is told by its
    // listing (ShownArchiveRoads).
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
    EXPECT_EQ(alertText(*visibleAlert(shown.pane)), archiveOpenFailureText(root + "Docs/arc.zip", AppResultCode::E_FAILED));
    visibleAlert(shown.pane)->close();
    EXPECT_TRUE(shown.previewed.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.pane.isLoading(); }, 10000));
    EXPECT_EQ(shown.pane.m_ctrlPathControl->stringValue(), "Docs");
}

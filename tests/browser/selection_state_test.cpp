// What a set of rows is, for the menus and the toolbar: its kind, whether a file in it is an image or a
// PDF, and whether every local item in it may be deleted.

#include "itemviews/selection_kinds.h"
#include "browser_fixtures.h"

#include <gtest/gtest.h>

using namespace browser_test;

// Each case wraps its rows in TreeItems and runs globalGetTreeItemsState. image and deletable
// start at the opposite of the expected answer, so a flag the function never writes fails the
// check.
TEST(SelectionState, KindImageAndDeletableOfASetOfRows)
{
    using T = OperateFileType;
    using S = ChooseFileState;
    const QString root = scratch("selstate") + u'/';
    // pic.png/inner.txt makes pic.png a real folder with an image-like name. The files exist on
    // disk under the scratch root.
    for (const char* name : {"a.txt", "b.zip", "c.7z", "doc.pdf", "pic.png/inner.txt"})
        writeFile(root + name);
    struct Row {
        QString path;
        T type;
    };
    struct Case {
        const char* name;
        QList<Row> rows;
        S state;
        bool image;
        bool deletable;
    };
    const Row file{root + "a.txt", T::LocalNormalFile};
    const Row folder{root + "pic.png", T::LocalDirectory};
    const Row zip{root + "b.zip", T::LocalArchiveFile};
    const Row sevenZip{root + "c.7z", T::LocalArchiveFile};
    const Row pdf{root + "doc.pdf", T::LocalNormalFile};
    const Row entry{"dir/e.png", T::ArchiveSubFile};
    // Its empty path gives a TreeItem with a null record.
    const Row noRecord{};
    // The caller's value, left alone when nothing decides.
    const S unset = S::MultipleInArchive;
    // With no rows, state stays unset, image stays false and deletable stays true.
    const QList<Case> cases = {
        {"nothing", {}, unset, false, true},
        {"one file", {file}, S::SingleNorArchive, false, true},
        {"one folder, named like an image", {folder}, S::SingleNorArchive, false, true},
        {"two archives", {zip, sevenZip}, S::MultipleArchive, false, true},
        {"a file and an archive", {file, zip}, S::MultipleMixture, false, true},
        {"three entries inside an archive, one an image", {entry, entry, entry}, S::MultipleInArchive, true, true},
        {"a local file with entries: the local kind", {file, entry}, S::MultipleNorArchive, true, true},
        {"a row without a record still counts", {file, noRecord}, S::MultipleNorArchive, false, true},
        {"a PDF counts as an image", {pdf}, S::SingleNorArchive, true, true},
        {"the root folder may not be deleted", {file, {"/", T::LocalDirectory}}, S::MultipleNorArchive, false, false},
        {"a row of unknown kind decides nothing", {{root + "a.txt", T::Unknow}}, unset, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<TreeItemPtr> items;
        for (const Row& r : c.rows)
            items << std::make_shared<TreeItem>(r.path.isEmpty() ? nullptr : row(r.path, r.type));
        S state = unset;
        bool image = !c.image;
        bool deletable = !c.deletable;
        globalGetTreeItemsState(items, state, image, deletable);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(image, c.image);
        EXPECT_EQ(deletable, c.deletable);
    }
}

/*
 * Checks three path helpers used by drag and drop, each against a table of cases. The first turns
 * tree items into file paths. The second finds the one folder that holds every path in a list. The
 * third tells whether a list of sources sits in the same folder as a given path. The output
 * arguments start out stale or non-empty, so the tests also show that the helpers replace what
 * they are given instead of adding to it.
 */
#include "browser_fixtures.h"
#include "dragdrop/drop_path_helpers.h"

#include <gtest/gtest.h>

using namespace browser_test;

TEST(DropPathHelpers, PathsOfRowsWithARecord)
{
    auto tree = std::make_shared<ZipTree>();
    const TreeItemPtr a = addChildItem(tree->getRootItem(), row("/d/a.txt", OperateFileType::LocalNormalFile));
    const TreeItemPtr bare = std::make_shared<TreeItem>();
    const TreeItemPtr b = addChildItem(tree->getRootItem(), row("/d/sub", OperateFileType::LocalDirectory));
    QStringList paths{"/left/over"};
    // The item with no record and the null pointer add no path. The remaining paths keep the input
    // order, b before a. The leftover "/left/over" is gone, so the list is replaced, not appended
    // to.
    convertTreeItemToFilePath({b, bare, nullptr, a}, paths);
    EXPECT_EQ(paths, (QStringList{"/d/sub", "/d/a.txt"}));
    // An empty input empties the list instead of keeping the previous result.
    convertTreeItemToFilePath({}, paths);
    EXPECT_TRUE(paths.isEmpty());
}

TEST(DropPathHelpers, TheOneFolderThatHoldsThemAll)
{
    struct Case {
        QStringList paths;
        bool found;
        const char* folder;
    };
    const Case cases[] = {
        {{"/a/x/f", "/a/x/g", "/a/x/sub"}, true, "/a/x/"},
        {{"/a/x/f", "/a/y/g"}, false, ""},   // sibling folders are two folders
        {{"/a/x/f", "/a/X/g"}, false, ""},   // names are case-sensitive
        {{"", "bare", "/a/x/f"}, true, "/a/x/"},
        {{"/top"}, true, "/"},
        {{"bare", ""}, false, ""},
        {{}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paths.join(u',').toStdString());
        // Starting from "stale" shows that the folder is written on every call, and set to an
        // empty string when no single folder is found.
        QString folder = QStringLiteral("stale");
        EXPECT_EQ(filesInTheSameDirectory(c.paths, folder), c.found);
        EXPECT_EQ(folder, QString(c.folder));
    }
}

TEST(DropPathHelpers, SourcesBesideAPath)
{
    struct Case {
        QStringList sources;
        const char* beside;
        bool same;
    };
    const Case cases[] = {
        {{"/a/x", "/a/y"}, "/a/z", true},
        {{"/a/x", "/b/y"}, "/a/z", false},
        {{"/a/x"}, "/a", false},  // the path given is inside the folder, not the folder
        {{"/A/x"}, "/a/z", false},
        {{}, "/a/z", false},
        {{"/a/x"}, "", false},
    };
    // The folder of the given path is compared, not the path itself: for "/a/z" that folder is
    // "/a", which matches the folder of "/a/x" and "/a/y".
    for (const Case& c : cases)
        EXPECT_EQ(globalIsInSameDirectory(c.sources, QString::fromLatin1(c.beside)), c.same)
            << c.sources.join(u',').toStdString() << " beside " << c.beside;
}

/*
 * Tests how listing entries become rows of a ZipTree: table cases feed name, date, type and size
 * to appendListEntryToTree and compare a text dump of the tree. Other tests go through the global
 * handler g_pZipListArchiveCallback. That handler writes only into the tree of the innermost live
 * ListingTreeScope and drops entries when no scope is live. ListingTreeScope::restart empties that
 * tree for a retried listing. The last tests cover the password supplier and the GB 18030 byte
 * converter.
 */
#include "model/zip_tree.h"
#include "engine/zip_engine.h"
#include "operations/engine_callbacks.h"

#include <gtest/gtest.h>

namespace {

// The tree as text: one line per row, indented by depth, "name [date] size" for files and
// "name/ [date]" for folders, with the row's whole path where it differs from the name.
void dump(const TreeItemPtr& item, int depth, std::string& out)
{
    // Rows are walked depth-first in stored order with two spaces per level, so any misplaced or
    // reordered row changes the text.
    for (const TreeItemPtr& child : item->m_sChildItems) {
        const FileInfoPtr& row = child->getItemData();
        out += std::string(size_t(depth) * 2, ' ') + row->m_strFilePath.toStdString();
        if (row->isDirectory())
            out += "/";
        out += " [" + row->m_strModifyDateTime.toStdString() + "]";
        if (!row->isDirectory())
            out += " " + std::to_string(row->m_dwSize);
        out += "\n";
        dump(child, depth + 1, out);
    }
}

// Arguments of one listing call; in the cases below type 1 makes a file row and 0 makes a folder
// row.
struct Entry {
    const char* name;
    const char* date;
    int type;
    int64_t size;
};

// A fresh tree per call keeps the cases apart; an empty result means no rows at all.
std::string listed(std::initializer_list<Entry> entries)
{
    ZipTree tree;
    for (const Entry& e : entries)
        appendListEntryToTree(tree, e.name, e.date, e.type, e.size);
    std::string out;
    dump(tree.getRootItem(), 0, out);
    return out;
}

}  // namespace

TEST(ListingTree, EntriesBecomeRows)
{
    struct Case {
        const char* name;
        std::initializer_list<Entry> entries;
        const char* tree;
    };
    // Folders met only inside a path are made on the fly, with the date of the entry that creates
    // them. A folder entry listed later leaves that date, while one listed first sets it.
    // Duplicate file paths keep every row, but d and d/ make one folder.
    const Case cases[] = {
        {"a file below an unnamed folder",
         {{"docs/readme.txt", "2024-01-02 03:04:05", 1, 7}},
         "docs/ [2024-01-02 03:04:05]\n  docs/readme.txt [2024-01-02 03:04:05] 7\n"},
        {"a folder entry after its files keeps the files' date",
         {{"d/f", "2020-01-01 00:00:00", 1, 1}, {"d", "2021-01-01 00:00:00", 0, 0}},
         "d/ [2020-01-01 00:00:00]\n  d/f [2020-01-01 00:00:00] 1\n"},
        {"a folder entry first gives the folder its own date",
         {{"d", "2021-01-01 00:00:00", 0, 0}, {"d/f", "2020-01-01 00:00:00", 1, 1}},
         "d/ [2021-01-01 00:00:00]\n  d/f [2020-01-01 00:00:00] 1\n"},
        {"an empty folder and a nested one",
         {{"empty", "", 0, 0}, {"a/b/c", "", 0, 0}},
         "empty/ []\na/ []\n  a/b/ []\n    a/b/c/ []\n"},
        {"no date", {{"top.txt", nullptr, 1, 3}}, "top.txt [] 3\n"},
        {"the lzip route's date text", {{"a.tar", "--", 1, 9}}, "a.tar [--] 9\n"},
        {"two files with one path both get rows; two folders one",
         {{"f", "", 1, 1}, {"f", "", 1, 2}, {"d", "", 0, 0}, {"d/", "", 0, 0}},
         "f [] 1\nf [] 2\nd/ []\n"},
        {"a null name is dropped", {{nullptr, "", 1, 1}}, ""},
        // A 7z update's record of a deleted file or folder is no item of the archive's contents.
        {"deleted entries make no rows",
         {{"gone.txt", "", kZipListFile | kZipListAnti, 0}, {"olddir", "", kZipListFolder | kZipListAnti, 0},
          {"keep.txt", "", 1, 7}},
         "keep.txt [] 7\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listed(c.entries), c.tree);
    }
}

TEST(ListingTree, HandlersFillOnlyTheTreeOfTheListingInProgress)
{
    ZipTree first;
    ZipTree second;
    // Entries a, b and c go through the preview handler and d through the main one; both must
    // write into the tree of the current scope.
    globalSetArchiveFileCallback(ArchiveCallbackType::preview);
    {
        ListingTreeScope scope(&first);
        g_pZipListArchiveCallback.load()("a", "", nullptr, 1, 1, 0);
        {
            // The inner scope takes over only while it lives, so first gets a and c and second
            // gets b.
            ListingTreeScope inner(&second);
            g_pZipListArchiveCallback.load()("b", "", nullptr, 1, 1, 0);
        }
        g_pZipListArchiveCallback.load()("c", "", nullptr, 1, 1, 0);
    }
    // Outside any listing an entry has nowhere to go.
    globalSetArchiveFileCallback(ArchiveCallbackType::main);
    g_pZipListArchiveCallback.load()("d", "", nullptr, 1, 1, 0);
    EXPECT_EQ(first.getRootItem()->getChildItemCount(), 2);
    EXPECT_EQ(second.getRootItem()->getChildItemCount(), 1);
    // With every scope ended there is no current tree, which is why d goes nowhere.
    EXPECT_EQ(ListingTreeScope::current(), nullptr);
}

TEST(ListingTree, ARetriedListingStartsFromAnEmptyTreeAndFindsItsFoldersAgain)
{
    ZipTree tree;
    globalSetArchiveFileCallback(ArchiveCallbackType::main);
    const auto list = [] {
        // Files of one folder in two runs, with another folder between them; two files sharing a date.
        for (const char* name : {"a/1", "a/2", "b/3", "a/4"})
            g_pZipListArchiveCallback.load()(name, "2020-01-01 00:00:00", nullptr, 1, 1, 0);
    };
    {
        ListingTreeScope scope(&tree);
        list();  // a first attempt, say before a password was given
        // restart empties the current scope's tree; if the first run's rows were kept, folder a
        // would hold six files.
        ListingTreeScope::restart();
        list();
    }
    const TreeItemPtr root = tree.getRootItem();
    ASSERT_EQ(root->getChildItemCount(), 2);
    // Folder a gathers 1, 2 and 4 although b/3 came between, so a folder must be found again after
    // the restart; a stays first because it appeared first.
    EXPECT_EQ(root->getChildItem(0)->getChildItemCount(), 3);
    EXPECT_EQ(root->getChildItem(1)->getChildItemCount(), 1);
    EXPECT_EQ(root->getChildItem(0)->getChildItem(2)->getItemData()->m_strFilePath, "a/4");
    const FileInfoPtr first = root->getChildItem(0)->getChildItem(0)->getItemData();
    EXPECT_EQ(first->m_strModifyDateTime.toString(), "2020-01-01 00:00:00");
    // Rows listed with one date share its text, and the lists hold no spare room once the listing ends.
    const FileInfoPtr second = root->getChildItem(0)->getChildItem(1)->getItemData();
    EXPECT_TRUE(first->m_strModifyDateTime.sharesWith(second->m_strModifyDateTime));
    EXPECT_EQ(root->getChildItem(0)->m_sChildItems.capacity(), 3u);
}

TEST(ListingTree, RowsOfOneDateShareItsTextAcrossTheListing)
{
    ZipTree tree;
    globalSetArchiveFileCallback(ArchiveCallbackType::main);
    {
        ListingTreeScope scope(&tree);
        const std::pair<const char*, const char*> entries[] = {
            {"a", "2020-01-01 00:00:00"}, {"b", "2021-06-01 12:00:00"}, {"c", "2020-01-01 00:00:00"}};
        for (const auto& [name, date] : entries)
            g_pZipListArchiveCallback.load()(name, date, nullptr, 1, 1, 0);
    }
    const TreeItemPtr root = tree.getRootItem();
    ASSERT_EQ(root->getChildItemCount(), 3);
    const auto date = [&](int i) { return root->getChildItem(i)->getItemData()->m_strModifyDateTime; };
    // a and c are split by b, so the sharing reaches across the whole listing, not only between
    // neighbouring rows.
    EXPECT_TRUE(date(0).sharesWith(date(2)));
    EXPECT_FALSE(date(0).sharesWith(date(1)));
    EXPECT_EQ(date(1).toString(), "2021-06-01 12:00:00");
}

TEST(EngineCallbacks, PasswordSupplierAnswersTheEmptyPassword)
{
    // The buffer starts zeroed, and the supplier is expected to leave it an empty string.
    char buffer[kZipPasswordBufferSize] = {};
    ProcessZipGetPassword(buffer, kZipPasswordBufferSize);
    EXPECT_EQ(buffer[0], 0);
}

TEST(EngineCallbacks, GB18030Converter)
{
    // "中文" in GB 18030 is D6 D0 CE C4.
    const char32_t input[] = {0xD6, 0xD0, 0xCE, 0xC4, 0};
    // Filled with 1 so that the check on output[2] proves the converter writes the terminating 0.
    char32_t output[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    ASSERT_TRUE(convertGB18030ToUnicode(input, output, 8));
    EXPECT_EQ(output[0], U'中');
    EXPECT_EQ(output[1], U'文');
    EXPECT_EQ(output[2], 0u);
    char32_t small[2];
    EXPECT_FALSE(convertGB18030ToUnicode(input, small, 2));  // two scalars and the 0 unit do not fit
    const char32_t notBytes[] = {0x4E2D, 0};
    // Each input unit must be a byte value; a unit above 0xFF makes the conversion fail.
    EXPECT_FALSE(convertGB18030ToUnicode(notBytes, output, 8));
    // A null input fails.
    EXPECT_FALSE(convertGB18030ToUnicode(nullptr, output, 8));
}

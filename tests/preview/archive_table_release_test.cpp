// The rows of the preview's archive table are freed off the GUI thread when the table is emptied or
// taken down: a listing of half a million entries takes far longer than a step may hold that thread.

#include "itemviews/outline_model.h"
#include "model/tree_item.h"
#include "preview/archive_preview_job.h"
#include "preview/archive_preview_table.h"
#include "support/kept_releases.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using brambole::test::KeptReleases;

namespace {

FileInfoPtr entry(const QString& path, OperateFileType type)
{
    auto info = std::make_shared<FileInfo>();
    info->m_strFilePath = path;
    info->m_iType = type;
    return info;
}

}  // namespace

TEST(ArchiveTableRelease, RowsLetGoOfAreFreedOnTheReleaseThread)
{
    const KeptReleases releases;
    const struct {
        const char* name;
        std::function<void(std::unique_ptr<ArchivePreviewTable>&)> letGo;
    } cases[] = {
        {"emptied", [](std::unique_ptr<ArchivePreviewTable>& table) { table->clearupTable(); }},
        {"taken down", [](std::unique_ptr<ArchivePreviewTable>& table) { table.reset(); }},
    };
    ArchiveTableOrder order;
    for (const auto& c : cases) {
        auto table = std::make_unique<ArchivePreviewTable>(order);
        std::weak_ptr<TreeItem> leaf;
        {
            ZipTreePtr tree = createNewTableTree(TreeType::LocalArchiveFile);
            const TreeItemPtr folder = addChildItem(tree->getRootItem(), entry("a", OperateFileType::ArchiveSubDir));
            leaf = addChildItem(folder, entry("a/b.txt", OperateFileType::ArchiveSubFile));
            table->model()->setTree(tree);
        }
        ASSERT_EQ(table->model()->rowCount(), 1) << c.name;

        c.letGo(table);
        if (table) {
            EXPECT_EQ(table->model()->rowCount(), 0) << c.name;
        }
        EXPECT_FALSE(leaf.expired()) << c.name << ": freed on the GUI thread";
        EXPECT_EQ(KeptReleases::handed(), 1u) << c.name;
        KeptReleases::runHanded();
        EXPECT_TRUE(leaf.expired()) << c.name;
    }
}

#pragma once

#include "model/zip_tree.h"
#include "support/test_env.h"
#include "workspace/workspace_model.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace workspace_test {

inline void makeFile(const QString& path, const QByteArray& data = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

inline void makeDir(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
}

// Sets a path's modification time (seconds since the epoch).
inline void setModified(const QString& path, long seconds)
{
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0) << path.toStdString();
}

// A folder as the workspace sees it:
//   a_dir/ (with sub/), b.zip, c.txt, .hidden/, d.zip/ (a folder), e.7z, link_to_a -> a_dir,
//   dangling -> nowhere, only_files/ (x.txt), hidden_only/ (.h/)
struct SampleFolder {
    // In the test root: what its removal leaves is removed, or told, with the root.
    QTemporaryDir temp{QString::fromStdString(brambole::test::privateRoot() + "/sample-XXXXXX")};
    QString root;

    SampleFolder()
    {
        root = temp.path() + QStringLiteral("/root");
        makeDir(root + "/a_dir/sub");
        makeFile(root + "/b.zip");
        makeFile(root + "/c.txt");
        makeDir(root + "/.hidden");
        makeDir(root + "/d.zip");
        makeFile(root + "/e.7z");
        QFile::link(root + "/a_dir", root + "/link_to_a");
        QFile::link(root + "/nowhere", root + "/dangling");
        makeDir(root + "/only_files");
        makeFile(root + "/only_files/x.txt");
        makeDir(root + "/hidden_only/.h");
    }
};

// A tree whose top level holds the given folders.
inline ZipTreePtr workspaceTree(const QStringList& roots)
{
    auto tree = std::make_shared<ZipTree>();
    for (const QString& path : roots) {
        auto info = std::make_shared<FileInfo>();
        info->m_strFilePath = path;
        info->m_iType = OperateFileType::LocalDirectory;
        addChildItem(tree->getRootItem(), info);
    }
    return tree;
}

// Reads a folder row (unless a read is under way: the model tester fetches as it walks) and waits for
// its rows; false when the read did not end in time.
inline bool readFolder(WorkspaceModel& model, const QModelIndex& index)
{
    const QPersistentModelIndex at(index);
    model.fetchMore(at);
    return QTest::qWaitFor([&] { return !model.isReading(at) && !model.canFetchMore(at); }, 5000);
}

// Waits until no read is under way.
inline bool settle(WorkspaceModel& model)
{
    return QTest::qWaitFor([&] { return model.isIdle(); }, 5000);
}

inline QStringList childNames(const WorkspaceModel& model, const QModelIndex& parent)
{
    QStringList names;
    for (int r = 0; r < model.rowCount(parent); ++r)
        names << model.index(r, 0, parent).data().toString();
    return names;
}

}  // namespace workspace_test

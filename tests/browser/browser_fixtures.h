#pragma once

#include "browser/archive_backend.h"
#include "browser/archive_view_controller.h"
#include "model/strings.h"
#include "model/zip_tree.h"
#include "operations/operation_host.h"
#include "operations/zip_manager.h"
#include "services/file_kind.h"
#include "services/local_file_attributes.h"
#include "services/standard_folders.h"
#include "services/tree_builders.h"
#include "services/path_strings.h"
#include "services/dispatch.h"
#include "support/test_env.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>
#include <QString>

#include <functional>
#include <map>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace browser_test {

inline FileInfoPtr row(const QString& path, OperateFileType type, qint64 size = 0, const QString& date = {})
{
    auto info = std::make_shared<FileInfo>();
    info->m_strFilePath = path;
    info->m_iType = type;
    info->m_dwSize = size;
    info->m_strModifyDateTime = date;
    return info;
}

// Adds archive entries by path ("dir/sub/file.txt"; a trailing "/" makes a folder), creating the
// folders on the way, as a listing does.
class EntryTreeBuilder {
public:
    explicit EntryTreeBuilder(ZipTree& tree) : m_tree(tree) {}

    TreeItemPtr add(const QString& path, qint64 size = 0, const QString& date = {})
    {
        const bool folder = path.endsWith(u'/');
        const QStringList parts = QString(path).remove(QRegularExpression(QStringLiteral("/$"))).split(u'/');
        TreeItemPtr at = m_tree.getRootItem();
        QString prefix;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            prefix = prefix.isEmpty() ? parts[i] : prefix + u'/' + parts[i];
            const bool last = i == parts.size() - 1;
            const bool dir = !last || folder;
            auto found = m_nodes.find(prefix);
            if (found != m_nodes.end() && (dir || !last)) {
                at = found->second;
                continue;
            }
            const OperateFileType type = dir ? OperateFileType::ArchiveSubDir : OperateFileType::ArchiveSubFile;
            TreeItemPtr item = addChildItem(at, row(prefix, type, dir ? 0 : size, date));
            if (dir)
                m_nodes[prefix] = item;
            at = item;
        }
        return at;
    }

private:
    ZipTree& m_tree;
    std::map<QString, TreeItemPtr> m_nodes;
};

// Stands in for the operations manager: an archive is an existing file named "*.zip" or "*.tar.gz";
// its listing comes from a builder registered for its path and runs on a worker like the real one.
class FakeBackend : public BrowserArchiveBackend {
public:
    using Builder = std::function<void(ZipTree&)>;
    std::map<QString, Builder> builders;
    int listings = 0;
    int extractions = 0;
    QList<UncompressFileInfo> extractRequests;

    FakeBackend()
    {
        setBrowserArchiveBackend(this);
        globalSetArchiveFileTest(&isFakeArchive);
    }
    ~FakeBackend() override
    {
        setBrowserArchiveBackend(nullptr);
        globalSetArchiveFileTest(nullptr);
    }

    static bool isFakeArchive(const QString& p)
    {
        return (p.endsWith(QLatin1String(".zip")) || p.endsWith(QLatin1String(".tar.gz"))) && QFileInfo(p).isFile();
    }

    bool isArchiveFilePackage(const QString& p) const override { return isFakeArchive(p); }
    bool isTarCompressFilePackage(const QString& p) const override { return p.endsWith(QLatin1String(".tar.gz")); }
    QString initialVolumeFile(const QString& p) const override { return isArchiveFilePackage(p) ? p : QString(); }

    bool listArchive(const QString& path, const QString&, std::function<void(ArchiveListing)> done) override
    {
        ++listings;
        Builder builder;
        if (auto it = builders.find(path); it != builders.end())
            builder = it->second;
        backgroundTask([builder, done] {
            auto listing = std::make_shared<ArchiveListing>();
            if (builder) {
                builder(*listing->sTree);
                listing->bSuccess = true;
            }
            mainTaskAsync([listing, done] { done(*listing); });
        });
        return true;
    }

    bool extractEntries(const UncompressFileInfo& request, std::function<void(const EntryExtraction&)> done) override
    {
        ++extractions;
        extractRequests.append(request);
        for (const QString& entry : request.sSpecifyFiles) {
            const QString path = request.strStorePath + u'/' + entry;
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write("entry");
        }
        EntryExtraction outcome;
        outcome.iResultCode = AppResultCode::SUCCESS;
        outcome.strStorePath = request.strStorePath;
        mainTaskAsync([done, outcome] { done(outcome); });
        return true;
    }
};

// Shows the chosen-file list and waits until its rows are in: the files are read off the GUI thread.
inline bool showChosenFiles(ArchiveViewController& pane, const QStringList& paths, int timeoutMs = 30000)
{
    pane.ShowUserSelectFilesInTable(paths, ContentSources::userSelect);
    return QTest::qWaitFor([&] { return !pane.isLoading(); }, timeoutMs);
}

inline bool waitLoaded(ArchiveViewController& pane, int timeoutMs = 60000)
{
    QSignalSpy spy(&pane, &ArchiveViewController::contentLoaded);
    return spy.wait(timeoutMs);
}

// The preview follows the selection once it has rested: waits for that rest to end.
inline bool waitPreviewSettled(ArchiveViewController& pane, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (pane.isPreviewPending() && !deadline.hasExpired())
        QTest::qWait(20);
    QCoreApplication::processEvents();
    return !pane.isPreviewPending();
}

inline void writeFile(const QString& path, const QByteArray& data = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

// The alert that is up, on the pane or as a window of its own; null when none is.
inline QMessageBox* visibleAlert(QWidget& pane)
{
    QMessageBox* alert = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            alert = box;
    for (QMessageBox* box : pane.findChildren<QMessageBox*>())
        if (box->isVisible())
            alert = box;
    return alert;
}

// The text an alert puts in front of the user.
inline QString alertText(const QMessageBox& alert)
{
    return alert.informativeText().isEmpty() ? alert.text() : alert.informativeText();
}

// The files under a folder, at any depth.
inline QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

inline QString scratch(const char* hint)
{
    return QString::fromStdString(brambole::test::makeScratchDir(hint));
}

// The pane's top-level row with this name; invalid when there is none.
inline QModelIndex topRowNamed(const ArchiveViewController& pane, const QString& name)
{
    for (int r = 0; r < pane.m_model->rowCount(); ++r)
        if (pane.m_model->data(pane.m_model->index(r, 0)).toString() == name)
            return pane.m_model->index(r, 0);
    return {};
}

// What the operations tell the window while this lives: each message, in order.
struct TellingHost : OperationHost {
    TellingHost() { ZipManager::share().setHost(this); }
    ~TellingHost() override { ZipManager::share().setHost(nullptr); }
    void revealFiles(const QStringList&) override {}
    void showMessage(const QString& text) override { told << text; }
    void showItemProblems(const QString&, const QString& message, const QStringList&, bool) override { told << message; }
    QStringList told;
};

}  // namespace browser_test

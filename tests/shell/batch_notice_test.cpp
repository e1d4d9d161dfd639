// Several archives handed over at once, as a start with `--extract a.zip b.7z c.zip` or a second start
// hands them to the running window: the job extracts them by name from the last to the first (as it
// looks for volume sets among them), and the window's status line is left with the result of the
// archive extracted last, whatever order they were handed over in.

#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/extract_launchers.h"
#include "shell/app_delegate.h"
#include "shell/window_operation_host.h"
#include "shell/window_status_bar.h"
#include "support/reference_7z.h"
#include "window_fixture.h"

#include <QApplication>
#include <QLabel>

namespace {

using BatchNoticeTest = window_test::WindowTest;

// An archive of one file, `inside`, made by the reference 7z command (its type from the name).
bool makeArchive(const QString& archive, const QString& inside)
{
    const QString source = QFileInfo(archive).path() + QStringLiteral("/src-") + inside;
    window_test::writeFile(source + u'/' + inside, inside.toUtf8());
    const bool made = brambole::test::reference7z({QStringLiteral("a"), QStringLiteral("-bd"), archive,
                                                   source + u'/' + inside}) == 0;
    QDir(source).removeRecursively();
    return made;
}

TEST_F(BatchNoticeTest, TheStatusLineIsLeftWithTheLastArchiveExtracted)
{
    const UncompressConfig saved = _G_.sUncompressConfig;
    _G_.sUncompressConfig.iSaveWay = SaveWay::sameToSource;
    _G_.sUncompressConfig.bShowInFinder = false;
    WindowOperationHost host(&window);
    ZipManager::share().setHost(&host);
    AppDelegate delegate(&window);
    delegate.setUncompressAsDefault(&globalUncompressAsDefault);
    delegate.setBusyCheck([] { return ZipManager::share().isWork() || QApplication::activeModalWidget() != nullptr; });
    WindowStatusBar* line = window.statusLine();
    const QString done = localizedString(QStringLiteral("msg.extractSuccess"));

    // The start's own request, then the same kind of request handed over by a second start, in another
    // order: each into a folder of its own copies.
    struct Case {
        const char* name;
        QStringList order;  // the archives as handed over
        const char* last;   // the one extracted last, and what it holds
        const char* holds;
    };
    const Case cases[] = {
        {"as named", {"a.zip", "b.7z", "c.zip"}, "a.zip", "alpha.txt"},
        {"in another order", {"b.7z", "c.zip", "a.zip"}, "a.zip", "alpha.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = QString::fromStdString(brambole::test::makeScratchDir("batch-notice"));
        ASSERT_TRUE(makeArchive(dir + QStringLiteral("/a.zip"), QStringLiteral("alpha.txt")));
        ASSERT_TRUE(makeArchive(dir + QStringLiteral("/b.7z"), QStringLiteral("beta.txt")));
        ASSERT_TRUE(makeArchive(dir + QStringLiteral("/c.zip"), QStringLiteral("gamma.txt")));
        QStringList paths;
        for (const QString& name : c.order)
            paths << dir + u'/' + name;
        line->clearNotice();

        delegate.handleRequest({platform::InstanceVerb::Extract, paths});
        ASSERT_TRUE(waitUntil([&] {
            return !ZipManager::share().isWork() && delegate.waitingRequests() == 0
                   && QFileInfo::exists(dir + QStringLiteral("/alpha.txt"))
                   && QFileInfo::exists(dir + QStringLiteral("/beta.txt"))
                   && QFileInfo::exists(dir + QStringLiteral("/gamma.txt"));
        }, 60000));
        QCoreApplication::processEvents();

        const QString last = QString::fromLatin1(c.last);
        EXPECT_EQ(line->noticeLabel()->text(), last + QStringLiteral(": ") + done)
            << qPrintable(line->noticeLabel()->text());
        EXPECT_EQ(line->showInFolderTarget(), dir + u'/' + QString::fromLatin1(c.holds))
            << qPrintable(line->showInFolderTarget());
        EXPECT_TRUE(line->isVisible());
    }

    ZipManager::share().setHost(nullptr);
    _G_.sUncompressConfig = saved;
}

}  // namespace

// An entry of an encrypted archive dragged out: its password is asked when the receiver first reads
// the drag, and the receiver may stop waiting meanwhile, which ends the drag (the toolkit deletes the
// drag and its data then, inside the loop that waits for the files).

#include "browser/operations_backend.h"
#include "dragdrop/drag_folders.h"
#include "dragdrop/drag_out.h"
#include "operations/operations_startup.h"
#include "support/scripted_password_prompt.h"
#include "drag_fixtures.h"

#include <QDrag>
#include <QUrl>
#include <gtest/gtest.h>

using namespace browser_test;

namespace {

// Answers from its script; at the first question the receiver leaves, on the GUI thread, while the
// question is up (as a password window keeps the user, the receiver's wait runs out).
class PromptWhileTheReceiverLeaves : public brambole::test::ScriptedPrompt {
public:
    std::function<void()> leave;
    bool askPassword(QString& password, const QString& message) override
    {
        if (auto run = std::exchange(leave, nullptr))
            QMetaObject::invokeMethod(qApp, run, Qt::BlockingQueuedConnection);
        return ScriptedPrompt::askPassword(password, message);
    }
};

class EncryptedDragOut : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = _G_;
        initOperations();
        setBrowserArchiveBackend(&backend);
        platform::setPasswordPrompt(&prompt);
        root = scratch("encrypted-drag") + u'/';
        writeFile(root + "src/one.txt", "the first secret");
        writeFile(root + "src/two.txt", "the second secret");
        // Each entry with a password of its own.
        for (const auto& [name, password] : {std::pair{"one.txt", "AAA"}, std::pair{"two.txt", "BBB"}}) {
            QProcess p;
            p.setWorkingDirectory(root + "src");
            p.start(QStringLiteral(BRAMBOLE_REFERENCE_7Z),
                    {"a", "-tzip", QStringLiteral("-p") + password, "--", root + "k.zip", name});
            ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0);
        }
        pane.resize(800, 600);
        pane.show();
        pane.showLocalFileContent(root + "k.zip");
        ASSERT_TRUE(waitLoaded(pane));
    }
    void TearDown() override
    {
        waitIdle();
        setDragExecutor(nullptr);
        drag_folders::removeAll();
        platform::setPasswordPrompt(nullptr);
        setBrowserArchiveBackend(nullptr);
        _G_ = saved;
    }

    // The drag folders of this run that are still there.
    static QStringList dragFolders()
    {
        return QDir(drag_folders::root()).entryList({QStringLiteral("drag-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    GlobalConfig saved;
    OperationsArchiveBackend backend;
    PromptWhileTheReceiverLeaves prompt;
    ArchiveViewController pane;
    QString root;
};

}  // namespace

TEST_F(EncryptedDragOut, ThePasswordIsAskedAtTheDropWhetherTheReceiverWaitsOrNot)
{
    struct Case {
        const char* name;
        std::vector<std::pair<bool, QString>> answers;
        bool receiverLeaves;
        QByteArray received;  // empty: the receiver gets nothing
        int told;             // messages in the window
        bool toldTheReceiverLeft;
    };
    const Case cases[] = {
        {"right", {{true, "BBB"}}, false, "the second secret", 0, false},
        {"wrong, then right", {{true, "AAA"}, {true, "BBB"}}, false, "the second secret", 0, false},
        // The same wrong password twice: the extraction fails and says so itself.
        {"wrong twice, the receiver gone", {{true, "AAA"}, {true, "AAA"}}, true, {}, 1, false},
        {"right, the receiver gone", {{true, "BBB"}}, true, {}, 1, true},
        {"cancelled, the receiver gone", {{false, {}}}, true, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TellingHost host;
        prompt.script(c.answers);
        const QStringList folders = dragFolders();
        QList<QUrl> urls;
        QPointer<QDrag> dragGuard;
        setDragExecutor([&](QDrag& drag, Qt::DropActions, Qt::DropAction) {
            dragGuard = &drag;
            if (c.receiverLeaves)
                prompt.leave = [&] { delete dragGuard.data(); };
            // The receiver reads the file list at the drop, as a file manager does.
            urls = drag.mimeData()->urls();
            return urls.isEmpty() ? Qt::IgnoreAction : Qt::CopyAction;
        });
        selectRows(pane, {"two.txt"});
        globalOutlineView(pane.m_ctrlArchiveTable, globalDragDataForSelection(&pane));
        ASSERT_TRUE(waitIdle());
        QCoreApplication::processEvents();
        EXPECT_EQ(prompt.asked(), int(c.answers.size()));
        if (c.received.isEmpty()) {
            EXPECT_TRUE(urls.isEmpty());
            // Nobody can read what was made for a drag that ended: nothing of it stays.
            EXPECT_EQ(dragFolders(), folders);
        } else {
            ASSERT_EQ(urls.size(), 1);
            QFile file(urls.first().toLocalFile());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), c.received);
        }
        EXPECT_EQ(host.told.size(), c.told) << host.told.join(u'\n').toStdString();
        EXPECT_EQ(host.told.contains(localizedString("msg.dragReceiverGone")), c.toldTheReceiverLeft);
        delete dragGuard.data();
        drag_folders::removeAll();
    }
}

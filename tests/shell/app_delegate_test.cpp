/*
 * Checks the start-up side of the shell in two parts. The first is parseCommandLine, which turns
 * arguments and a working folder into a request, a help or version flag, or an error sentence. The
 * second is AppDelegate::handleRequest, which turns a request into launcher calls. The tests set
 * the delegate's launchers, problem teller, file asker and busy check as lambdas that record what
 * they are given, then compare the recordings with tables of cases. The last test runs a second
 * start on another thread and forwards its request over a local socket to a SingleInstanceServer
 * wired to the delegate.
 */
#include "shell/app_delegate.h"

#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using platform::InstanceRequest;
using platform::InstanceVerb;

TEST(AppDelegateTest, CommandLinesBecomeRequests)
{
    struct Case {
        const char* name;
        QStringList args;
        bool valid;
        InstanceVerb verb;
        QStringList paths;
        // Left empty for accepted command lines, so every accepted case also checks that no error
        // sentence is set.
        const char* error = "";  // what the start says, for a command line it refuses
    };
    const QString cwd = QStringLiteral("/home/u/work");
    // Relative names are made absolute against cwd and cleaned, so "../y" becomes /home/u/y. After
    // "--", every argument is a name, even one that looks like a switch. For refused cases, verb
    // and paths are not compared.
    const QList<Case> cases = {
        {"nothing", {}, true, InstanceVerb::Open, {}},
        {"files open", {"a.zip", "/abs/b.7z"}, true, InstanceVerb::Open, {"/home/u/work/a.zip", "/abs/b.7z"}},
        {"compress", {"--compress", "x", "../y"}, true, InstanceVerb::Compress, {"/home/u/work/x", "/home/u/y"}},
        {"extract", {"--extract", "/a.zip"}, true, InstanceVerb::Extract, {"/a.zip"}},
        {"extract here, names after --", {"--extract-here", "--", "-a.zip"}, true, InstanceVerb::ExtractHere,
         {"/home/u/work/-a.zip"}},
        {"names like switches after --", {"--", "--extract", "-x"}, true, InstanceVerb::Open,
         {"/home/u/work/--extract", "/home/u/work/-x"}},
        {"unknown option", {"--delete", "a"}, false, InstanceVerb::Open, {}, "unknown option \u201c--delete\u201d"},
        {"two verbs", {"--compress", "--extract", "a"}, false, InstanceVerb::Open, {},
         "two verbs were given, \u201c--compress\u201d and \u201c--extract\u201d: give one of --compress, --extract and "
         "--extract-here"},
        {"two verbs apart", {"--extract-here", "a", "--compress"}, false, InstanceVerb::Open, {},
         "two verbs were given, \u201c--extract-here\u201d and \u201c--compress\u201d: give one of --compress, --extract "
         "and --extract-here"},
        {"one verb twice", {"--extract", "--extract", "a"}, false, InstanceVerb::Open, {},
         "\u201c--extract\u201d may be given only once, before the files"},
        {"verb after files", {"a", "--extract"}, false, InstanceVerb::Open, {},
         "\u201c--extract\u201d may be given only once, before the files"},
    };
    // SCOPED_TRACE tags any failure with the case name; an ASSERT failure still ends the whole
    // test and leaves later cases unchecked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLineParse parsed = parseCommandLine(c.args, cwd);
        ASSERT_EQ(parsed.request.has_value(), c.valid);
        // None of these command lines asks for help or version.
        EXPECT_FALSE(parsed.help || parsed.version);
        if (c.valid) {
            EXPECT_EQ(parsed.request->verb, c.verb);
            EXPECT_EQ(parsed.request->paths, c.paths);
        }
        EXPECT_EQ(parsed.error, QString::fromUtf8(c.error));
    }
}

TEST(AppDelegateTest, HelpAndVersionAreAskedForBeforeAnyName)
{
    struct Case {
        const char* name;
        QStringList args;
        bool help, version;
    };
    // --help counts wherever it stands before "--", even after a verb and a file; after "--", both
    // it and --version are file names.
    const QList<Case> cases = {
        {"help", {"--help"}, true, false},
        {"short help", {"-h"}, true, false},
        {"help after a verb and a file", {"--extract", "a.zip", "--help"}, true, false},
        {"version", {"--version"}, false, true},
        {"a file named --help", {"--", "--help"}, false, false},
        {"a file named --version", {"a", "--", "--version"}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLineParse parsed = parseCommandLine(c.args, QStringLiteral("/w"));
        EXPECT_EQ(parsed.help, c.help);
        EXPECT_EQ(parsed.version, c.version);
        // A request is made only when neither help nor version was asked for.
        EXPECT_EQ(parsed.request.has_value(), !c.help && !c.version);
    }
}

// Records each launcher call's path list in the list for that launcher, one element per call, so
// the list sizes count launches.
struct Launches {
    QList<QStringList> extracted, compressed, extractedHere;
    void attach(AppDelegate& d)
    {
        d.setUncompressAsDefault([this](const QStringList& p) { extracted << p; });
        d.setUncompressHere([this](const QStringList& p) { extractedHere << p; });
        d.setCompressAsDefault([this](const QStringList& p) { compressed << p; });
    }
};

// A path where nothing exists is told and left out, whatever the verb; a folder is told and left out when
// it was given to be extracted, and compressed when it was given to be compressed. What remains goes on
// in its order; when nothing remains nothing runs.
TEST(AppDelegateTest, MissingPathsAndFoldersToExtractAreToldAndLeftOut)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("delegate"));
    const QString one = dir + QStringLiteral("/one.zip"), gone = dir + QStringLiteral("/gone.zip"),
                  three = dir + QStringLiteral("/three.zip"), folder = dir + QStringLiteral("/a folder");
    for (const QString& p : {one, three}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString missingText = QStringLiteral("\u201c%1\u201d does not exist.").arg(gone);
    const QString folderText =
        QStringLiteral("\u201c%1\u201d is a folder, not an archive: only archives can be extracted.").arg(folder);

    struct Case {
        const char* name;
        InstanceVerb verb;
        QStringList paths;
        QStringList launched;  // empty: no launch
        QStringList told;
    };
    const QList<Case> cases = {
        {"compress", InstanceVerb::Compress, {one, gone, folder}, {one, folder}, {missingText}},
        {"extract, nothing left", InstanceVerb::Extract, {gone}, {}, {missingText}},
        {"extract here", InstanceVerb::ExtractHere, {folder, gone, three}, {three}, {folderText, missingText}},
        {"open", InstanceVerb::Open, {gone, three, one}, {three, one}, {missingText}},
        {"open a folder", InstanceVerb::Open, {folder}, {}, {folderText}},
        {"all there", InstanceVerb::Extract, {three, one}, {three, one}, {}},
        {"nothing", InstanceVerb::Open, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new delegate and recorder for each case, so no launch or told sentence carries over
        // between cases.
        AppDelegate delegate(nullptr);
        Launches l;
        l.attach(delegate);
        QList<QStringList> told;
        delegate.setProblemTeller([&](const QStringList& sentences) { told << sentences; });
        delegate.handleRequest({c.verb, c.paths});
        // At most one launch is expected, carrying every path that survived, in the order given;
        // an empty list in the table means no call.
        const QList<QStringList> launched = c.launched.isEmpty() ? QList<QStringList>{} : QList<QStringList>{c.launched};
        // Compress goes to compressed and ExtractHere to extractedHere; Extract and Open both go
        // to extracted. The sum check below shows no other launcher was called.
        EXPECT_EQ(c.verb == InstanceVerb::Compress ? l.compressed
                  : c.verb == InstanceVerb::ExtractHere ? l.extractedHere : l.extracted,
                  launched);
        EXPECT_EQ(l.compressed.size() + l.extracted.size() + l.extractedHere.size(), launched.size());
        // All sentences arrive in one teller call, in path order. For "extract here" with {folder,
        // gone, three}, the teller gets the folder sentence then the missing one, and only three
        // is launched.
        EXPECT_EQ(told, c.told.isEmpty() ? QList<QStringList>{} : QList<QStringList>{c.told});
    }
}

// A launcher icon's action names no files: the user is asked, with the action's verb, and what was chosen
// goes the way of the same request with files (checked and told first). A cancelled question runs
// nothing; a plain start without files asks nothing.
TEST(AppDelegateTest, ActionsWithoutFilesAskForThem)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("delegate-ask"));
    const QString file = dir + QStringLiteral("/a.zip"), gone = dir + QStringLiteral("/gone.zip");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    struct Case {
        const char* name;
        InstanceVerb verb;
        bool asked;
        QStringList answer;  // empty: the question is cancelled
        QList<QStringList> compressed, extracted, extractedHere;
        int told;
    };
    const QList<Case> cases = {
        {"compress", InstanceVerb::Compress, true, {file, gone}, {{file}}, {}, {}, 1},
        {"extract", InstanceVerb::Extract, true, {file}, {}, {{file}}, {}, 0},
        {"extract here", InstanceVerb::ExtractHere, true, {file}, {}, {}, {{file}}, 0},
        {"cancelled", InstanceVerb::Extract, true, {}, {}, {}, {}, 0},
        {"plain start", InstanceVerb::Open, false, {}, {}, {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppDelegate delegate(nullptr);
        Launches l;
        l.attach(delegate);
        int told = 0;
        // Counts sentences, not calls. In the compress case, the answer {file, gone} gives one
        // sentence, for gone, and one launch with file alone.
        delegate.setProblemTeller([&](const QStringList& sentences) { told += int(sentences.size()); });
        QList<InstanceVerb> asked;
        // The asker gets the verb and a callback. It answers at once unless the case's answer is
        // empty, which stands for a cancelled question.
        delegate.setFileAsker([&](InstanceVerb verb, std::function<void(const QStringList&)> chosen) {
            asked << verb;
            if (!c.answer.isEmpty())
                chosen(c.answer);
        });
        delegate.handleRequest({c.verb, {}});
        EXPECT_EQ(asked, c.asked ? QList<InstanceVerb>{c.verb} : QList<InstanceVerb>{});
        EXPECT_EQ(l.compressed, c.compressed);
        EXPECT_EQ(l.extracted, c.extracted);
        EXPECT_EQ(l.extractedHere, c.extractedHere);
        EXPECT_EQ(told, c.told);
    }
}

// Requests that arrive while a job runs wait for it and then run in the order they came, one after
// the other: none is dropped with a "please wait".
TEST(AppDelegateTest, RequestsDuringAJobWaitAndRunInOrderAfterIt)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("delegate-queue"));
    const QString a = dir + QStringLiteral("/a.zip"), b = dir + QStringLiteral("/b.txt"), c = dir + QStringLiteral("/c.7z");
    for (const QString& p : {a, b, c}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    AppDelegate delegate(nullptr);
    QStringList order;
    // Starts busy, as if a job were running, so the three requests below are queued instead of
    // run.
    bool busy = true;
    delegate.setUncompressAsDefault([&](const QStringList& paths) {
        order << QStringLiteral("extract ") + paths.join(u',');
        // Each launch marks the delegate busy again, so only one queued request can run each time
        // a job ends.
        busy = true;  // the launcher starts a job
    });
    delegate.setCompressAsDefault([&](const QStringList& paths) {
        order << QStringLiteral("compress ") + paths.join(u',');
        busy = true;
    });
    delegate.setBusyCheck([&] { return busy; });

    delegate.handleRequest({InstanceVerb::Extract, {a}});
    delegate.handleRequest({InstanceVerb::Compress, {b}});
    delegate.handleRequest({InstanceVerb::Open, {c}});
    // Half a second of events gives any retry the delegate schedules a chance to run; none should
    // run.
    QTest::qWait(500);
    EXPECT_TRUE(order.isEmpty()) << "nothing runs beside the job";
    EXPECT_EQ(delegate.waitingRequests(), 3);

    // The Open request for c.7z reaches the extract launcher.
    const QStringList expected{QStringLiteral("extract ") + a, QStringLiteral("compress ") + b, QStringLiteral("extract ") + c};
    // Each step ends the running job and waits up to 5 s for exactly one more launch. It then
    // waits 300 ms more to see that the next request stays queued behind the job the new launch
    // started.
    for (int step = 1; step <= 3; ++step) {
        busy = false;  // the running job ends
        ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == step; }, 5000)) << step;
        QTest::qWait(300);
        EXPECT_EQ(order.size(), step) << "the next one waits for the job this one started";
    }
    EXPECT_EQ(order, expected);
    EXPECT_EQ(delegate.waitingRequests(), 0);

    // Free again: a request runs at once.
    busy = false;
    // Not busy now, so the launch is checked right after handleRequest returns, with no wait: it
    // must happen within the call.
    delegate.handleRequest({InstanceVerb::Compress, {a}});
    EXPECT_EQ(order.last(), QStringLiteral("compress ") + a);
}

TEST(AppDelegateTest, ASecondStartHandsItsFilesToTheRunningInstance)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("second-start"));
    const QString archive = dir + QStringLiteral("/a b.zip");
    {
        QFile f(archive);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString socket = dir + QStringLiteral("/brambole.socket");

    // The first start: the channel's server feeds the delegate.
    platform::SingleInstanceServer server;
    ASSERT_TRUE(server.listen(socket));
    QWidget window;
    AppDelegate delegate(&window);
    Launches l;
    l.attach(delegate);
    // Each request the server receives is passed to handleRequest, as in the running instance.
    QObject::connect(&server, &platform::SingleInstanceServer::requestReceived, &delegate,
                     &AppDelegate::handleRequest);

    // The second start, as main() runs it: parse, forward, end.
    std::atomic<int> forwarded{-1};
    // The second start runs on its own thread so that this thread stays free to spin, in qWaitFor,
    // the event loop the server needs while the forward is under way.
    std::thread second([&] {
        // The relative "a b.zip" is resolved against dir, so the expected path keeps its space:
        // dir + "/a b.zip".
        const CommandLineParse parsed = parseCommandLine({QStringLiteral("--extract"), QStringLiteral("a b.zip")}, dir);
        forwarded = parsed.request && platform::forwardToRunningInstance(socket, *parsed.request) ? 1 : 0;
    });
    const bool done = QTest::qWaitFor([&] { return forwarded != -1; }, 10000);
    // Joined before the ASSERT, because an ASSERT returns from the test, and destroying a
    // std::thread that is still joinable calls std::terminate.
    second.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(forwarded, 1);
    EXPECT_EQ(l.extracted, QList<QStringList>{QStringList{archive}});
}

}  // namespace

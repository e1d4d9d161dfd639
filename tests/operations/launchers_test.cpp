/*
 * Tests the extract, compress and package entry points against FakeLaunchers, which records the
 * access checks, folder panels and job requests they make, and FakePane, which records the results
 * they hand back. Settings are read from the global _G_, which the fixture copies before each test
 * and restores after it. Each fake passes itself to setLauncherServices when built and passes
 * nullptr when destroyed. So a fake made inside a loop receives the calls while it is alive, and
 * once it is gone the fixture's fake is no longer set; no test here uses the fixture's fake after
 * a local one.
 */
#include "model/settings_records.h"
#include "operations/compress_launchers.h"
#include "operations/extract_launchers.h"
#include "operations/launcher_services.h"
#include "operations/operation_results.h"
#include "ops_fixtures.h"
#include "services/standard_folders.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

namespace {

// Stands in for the manager, the folder check and the folder panel, and records what they were asked.
class FakeLaunchers : public LauncherServices {
public:
    FakeLaunchers() { setLauncherServices(this); }
    ~FakeLaunchers() override { setLauncherServices(nullptr); }

    // A busy job alone makes every entry point refuse or wait; whether it is on screen decides
    // which.
    bool isWork() const override { return busy; }
    // busyOnScreen starts true, so a busy job counts as seen unless a test clears it.
    bool isWorkOnScreen() const override { return busy && busyOnScreen; }
    // The action is only queued, never run here; the test runs it itself after it clears busy.
    void afterWork(std::function<void()> act) override { waiting.append(std::move(act)); }
    // The completion is kept so that a test can call it later with a result it builds, as the
    // launcher's real job would; returning true reports the job as started.
    bool executeUncompressOperate(const QList<UncompressFileInfo>& infos, bool deleteTemp,
                                  UncompressCompletion done) override
    {
        extracts.append(infos);
        deleteTempFlags.append(deleteTemp);
        extractDone = std::move(done);
        return true;
    }
    bool executeCompressOperate(const CompressFileInfo& info, CompressCompletion done) override
    {
        compresses.append(info);
        compressDone = std::move(done);
        return true;
    }
    // Only the request is kept; the completion of a test job is dropped.
    bool executeTestOperate(const UncompressFileInfo& info, TestCompletion) override
    {
        tests.append(info);
        return true;
    }
    void tellBusy() override { ++toldBusy; }
    // Every folder asked about is recorded in order. A folder is refused only when its exact
    // string is in denied, so "/a/" and "/a" count as different folders.
    bool checkAccess(const QString& dir) override
    {
        checked.append(dir);
        return !denied.contains(dir);
    }
    void chooseFolder(const FolderPanelRequest& request, std::function<void(const QString&)> onChosen) override
    {
        panels.append(request);
        // busy is set before onChosen runs, so a launcher that checks for a running job inside its
        // callback finds one, as when a job starts while the panel is up.
        busy = busy || jobStartsWhilePanelIsUp;
        // The user answers once; a panel opened again is left unanswered.
        if (const std::optional<QString> chosen = std::exchange(answer, std::nullopt))
            onChosen(*chosen);
    }

    // isWork reports this; busyOnScreen only matters while it is true.
    bool busy = false;
    bool busyOnScreen = true;  // the busy job's sheet is up: the user sees it
    QList<std::function<void()>> waiting;  // what waits for the busy job to end
    // When true, opening a panel marks a job as started; see chooseFolder.
    bool jobStartsWhilePanelIsUp = false;
    // The folders checkAccess refuses, compared as exact strings.
    QStringList denied;
    std::optional<QString> answer;  // the folder the user picks in the next panel; none: cancelled
    // How many times the user was told that a job is running.
    int toldBusy = 0;
    QStringList checked;
    QList<FolderPanelRequest> panels;
    // One entry for each executeUncompressOperate call, each holding all the requests of that
    // call.
    QList<QList<UncompressFileInfo>> extracts;
    // The deleteTemp argument of each extract call, in call order.
    QList<bool> deleteTempFlags;
    QList<CompressFileInfo> compresses;
    QList<UncompressFileInfo> tests;
    // The completions of the last extract and compress calls; empty until one is made.
    UncompressCompletion extractDone;
    CompressCompletion compressDone;
};

// Every test starts from the default settings and leaves them so.
class Launchers : public ::testing::Test {
protected:
    // The whole GlobalConfig is copied, so a case can change any setting without leaking it into
    // the next test.
    void SetUp() override { saved = _G_; }
    void TearDown() override { _G_ = saved; }
    GlobalConfig saved;
    // Built with the fixture, so an entry point called directly in a test body reaches this fake
    // unless a local one has been made.
    FakeLaunchers fake;
};

// The store paths in request order, to compare with a case's expectedStores.
QStringList storePaths(const QList<UncompressFileInfo>& infos)
{
    QStringList out;
    for (const auto& info : infos)
        out << info.strStorePath;
    return out;
}

}  // namespace

TEST_F(Launchers, ExtractDestinationFollowsTheSaveWayAndTheAccessCheck)
{
    const QString desktop = globalGetDesktopPath();
    struct Case {
        const char* name;
        SaveWay way;
        QStringList paths;
        QStringList denied;
        // The entry point under test, called with the case's paths.
        std::function<void(const QStringList&)> launch;
        // The folders passed to checkAccess, in order; empty means the route made no check.
        QStringList expectedChecked;
        QString expectedPanelStart;  // empty: no panel
        QStringList expectedStores;  // with the panel answering "/picked"
    };
    const QStringList oneFolder{"/a/x.zip", "/a/y.7z"};
    const QStringList twoFolders{"/a/x.zip", "/b/y.7z"};
    // For example, in "same folder, read-only" both archives are in /a/: "/a/" is checked once and
    // refused, the panel opens at "/a/", the user picks "/picked", and both requests store there.
    // With two folders no check is made, and each archive keeps its own folder even when both are
    // refused. The Desktop route goes to the Desktop whatever the save way, and the custom route
    // opens its panel on the last folder picked.
    const Case cases[] = {
        {"same folder, writable", SaveWay::sameToSource, oneFolder, {}, globalUncompressAsDefault, {"/a/"}, {}, {"/a/", "/a/"}},
        {"two folders: no check", SaveWay::sameToSource, twoFolders, {"/a/", "/b/"}, globalUncompressAsDefault, {}, {},
         {"/a/", "/b/"}},
        {"same folder, read-only: panel there", SaveWay::sameToSource, oneFolder, {"/a/"}, globalUncompressAsDefault,
         {"/a/"}, "/a/", {"/picked", "/picked"}},
        {"saved folder", SaveWay::custom, twoFolders, {}, globalUncompressAsDefault, {"/saved"}, {}, {"/saved", "/saved"}},
        {"saved folder, read-only: panel there", SaveWay::custom, oneFolder, {"/saved"}, globalUncompressAsDefault,
         {"/saved"}, "/saved", {"/picked", "/picked"}},
        {"ask me: panel on the saved folder", SaveWay::askMe, oneFolder, {}, globalUncompressAsDefault, {}, "/saved",
         {"/picked", "/picked"}},
        {"Desktop", SaveWay::askMe, oneFolder, {}, globalUncompressAsDesktop, {desktop}, {}, {desktop, desktop}},
        {"Desktop read-only: panel there", SaveWay::sameToSource, oneFolder, {desktop}, globalUncompressAsDesktop,
         {desktop}, desktop, {"/picked", "/picked"}},
        {"here, whatever the settings say", SaveWay::custom, oneFolder, {}, globalUncompressHere, {"/a/"}, {},
         {"/a/", "/a/"}},
        {"here, two folders: each next to itself", SaveWay::askMe, twoFolders, {"/a/", "/b/"}, globalUncompressHere, {},
         {}, {"/a/", "/b/"}},
        {"here, read-only: panel there", SaveWay::custom, oneFolder, {"/a/"}, globalUncompressHere, {"/a/"}, "/a/",
         {"/picked", "/picked"}},
        {"custom: panel on the last folder", SaveWay::sameToSource, oneFolder, {},
         [](const QStringList& p) { globalUncompressAsCustom(nullptr, p); }, {}, "/last", {"/picked", "/picked"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake for each case, so its records start empty and its denied list and answer
        // apply to this case only.
        FakeLaunchers f;
        f.denied = c.denied;
        f.answer = QStringLiteral("/picked");
        _G_.sUncompressConfig.iSaveWay = c.way;
        // "/saved" and "/last" differ, so the panel's start folder shows which setting a route
        // read.
        _G_.sUncompressConfig.strSavePath = QStringLiteral("/saved");
        _G_.sUserLastSelect.strUncompressStorePath = QStringLiteral("/last");
        c.launch(c.paths);
        EXPECT_EQ(f.checked, c.expectedChecked);
        if (c.expectedPanelStart.isEmpty()) {
            EXPECT_TRUE(f.panels.isEmpty());
        } else {
            ASSERT_EQ(f.panels.size(), 1);
            EXPECT_EQ(f.panels.first().strDefaultDirPath, c.expectedPanelStart);
            EXPECT_EQ(f.panels.first().strPrompt, "Extract");
            // A folder picked in the panel is stored as the last one picked.
            EXPECT_EQ(_G_.sUserLastSelect.strUncompressStorePath, "/picked") << "the picked folder is remembered";
        }
        // All the archives go to one extract call, not one call each.
        ASSERT_EQ(f.extracts.size(), 1);
        EXPECT_EQ(storePaths(f.extracts.first()), c.expectedStores);
        // Each launch asks for temporary files to be deleted.
        EXPECT_EQ(f.deleteTempFlags, QList<bool>{true});
        // The launchers ask no password, fix no store name, select no files and ask to be
        // notified.
        for (const UncompressFileInfo& info : f.extracts.first()) {
            EXPECT_TRUE(info.bEnableNotify);
            EXPECT_FALSE(info.bFixStoreName);
            EXPECT_FALSE(info.bNeedPassword);
            EXPECT_TRUE(info.sSpecifyFiles.isEmpty());
        }
        // The requests keep the order in which the paths were given.
        EXPECT_EQ(f.extracts.first().first().strArchiveFilePath, c.paths.first());
    }
}

TEST_F(Launchers, ExtractPanelCancelledOrEmptyListStartsNothing)
{
    _G_.sUncompressConfig.iSaveWay = SaveWay::askMe;
    _G_.sUserLastSelect.strUncompressStorePath = QStringLiteral("/last");
    // fake.answer is empty, so the panel calls nothing back: this counts as cancelled.
    globalUncompressAsDefault({QStringLiteral("/a/x.zip")});  // the panel is cancelled
    ASSERT_EQ(fake.panels.size(), 1);
    EXPECT_TRUE(fake.extracts.isEmpty());
    // A cancelled panel leaves the remembered folder unchanged.
    EXPECT_EQ(_G_.sUserLastSelect.strUncompressStorePath, "/last");

    // askMe is still set, so no panel for these calls shows that an empty list is refused before
    // any panel opens; the panel count stays at the one from the cancelled call above.
    for (const auto& launch : {globalUncompressAsDefault, globalUncompressAsDesktop, globalCompressAsDefault,
                               globalPackageAsDefault, globalCompressAsDesktop, globalPackageAsDesktop})
        launch({});
    globalUncompressAsCustom(nullptr, {});
    EXPECT_EQ(fake.panels.size(), 1) << "no panel for an empty list";
    EXPECT_TRUE(fake.extracts.isEmpty());
    EXPECT_TRUE(fake.compresses.isEmpty());
}

TEST_F(Launchers, ArchiveNamesFollowTheRoute)
{
    // The folder is named Docs so that a name made from the parent folder of several items reads
    // "Docs.zip".
    const QString dir = opstest::scratchDir("names") + QStringLiteral("/Docs");
    const QString report = opstest::writeFile(dir + "/report.pdf");
    const QString a = opstest::writeFile(dir + "/a.txt");
    const QString b = opstest::writeFile(dir + "/b.txt");
    const QString data = opstest::writeFile(dir + "/data.001");
    const QString tarball = opstest::writeFile(dir + "/photos.tar.gz");
    const QString photos = dir + "/Photos";
    // Photos becomes a folder because a file is written inside it.
    opstest::writeFile(photos + "/p.jpg");
    struct Case {
        QStringList paths;
        bool ignoreExtension;
        const char* byDefault;
        const char* byAskMe;
    };
    // Several items are named after their folder by the default route and after the first item by
    // the ask-me route. Dropping the extension removes both parts of ".tar.gz" but keeps a volume
    // number such as ".001". A path that names no existing file is kept whole, so "gone.txt"
    // becomes "gone.txt.zip".
    const Case cases[] = {
        {{report}, true, "report.zip", "report.zip"},
        {{report}, false, "report.pdf.zip", "report.pdf.zip"},
        {{photos}, true, "Photos.zip", "Photos.zip"},
        {{a, b}, true, "Docs.zip", "a.zip"},
        {{a, b}, false, "Docs.zip", "a.zip"},
        {{data}, true, "data.001.zip", "data.001.zip"},
        {{tarball}, true, "photos.zip", "photos.zip"},
        {{tarball}, false, "photos.tar.gz.zip", "photos.tar.gz.zip"},
        {{dir + "/gone.txt"}, true, "gone.txt.zip", "gone.txt.zip"},  // not an existing file: kept whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paths.join(", ").toStdString() + (c.ignoreExtension ? " ignoring" : " keeping"));
        EXPECT_EQ(globalDefaultArchiveName(c.paths, CompressFormat::zip, c.ignoreExtension), c.byDefault);
        EXPECT_EQ(globalAskMeArchiveName(c.paths, CompressFormat::zip, c.ignoreExtension), c.byAskMe);
    }
    // For gzip the default route gives the name a ".tgz" extension.
    EXPECT_EQ(globalDefaultArchiveName({report}, CompressFormat::gzip, true), "report.tgz");
}

TEST(ArchiveNames, NameWithoutItsRealExtension)
{
    const struct {
        const char* name;
        const char* stem;
    } cases[] = {
        {"Report.final.docx", "Report.final"}, {"photos.tar.gz", "photos"}, {"backup.001", "backup.001"},
        {"README", "README"}, {"", ""}, {"set.7z.001", "set"}, {"/home/u/notes.txt", "/home/u/notes"},
        {".bashrc", ".bashrc"}, {"file.", "file."},
    };
    // Only the last extension goes, except that "tar.gz" and a volume number after "7z" go with
    // it. A bare ".001", a name that begins with a dot, a trailing dot and a name with no
    // extension are kept whole. A directory part stays, and an empty name stays empty.
    for (const auto& c : cases)
        EXPECT_EQ(globalGetNameNoRealFileExtension(QString::fromUtf8(c.name)), QString::fromUtf8(c.stem)) << c.name;
}

TEST_F(Launchers, CompressRoutesBuildTheirRequests)
{
    const QString desktop = globalGetDesktopPath();
    // The compress and package groups get different formats, levels, save ways and folders, so
    // each expectation shows which group a route read.
    _G_.sCompressConfig.iFormat = CompressFormat::_7z;
    _G_.sCompressConfig.iModel = CompressModel::maximum;
    _G_.sCompressConfig.iSaveWay = SaveWay::sameToSource;
    _G_.sCompressConfig.strSavePath = QStringLiteral("/cfg");
    _G_.sPackageConfig.iFormat = CompressFormat::tar;
    _G_.sPackageConfig.iSaveWay = SaveWay::custom;
    _G_.sPackageConfig.strSavePath = QStringLiteral("/pkg");
    const QStringList paths{QStringLiteral("/src/a.txt"), QStringLiteral("/src/b.txt")};

    struct Case {
        const char* name;
        std::function<void(const QStringList&)> launch;
        bool isCompress;
        SaveWay way;
        QString store;
        CompressFormat format;
        CompressModel level;
        QString checked;
    };
    // The default compress route checks the sources' own folder "/src/" while its request carries
    // the way sameToSource and "/cfg" as store path. The Desktop routes turn the way into custom
    // with the Desktop as folder. Packages carry the level none.
    const Case cases[] = {
        {"compress default", globalCompressAsDefault, true, SaveWay::sameToSource, "/cfg", CompressFormat::_7z,
         CompressModel::maximum, "/src/"},
        {"compress Desktop", globalCompressAsDesktop, true, SaveWay::custom, desktop, CompressFormat::_7z,
         CompressModel::maximum, desktop},
        {"package default", globalPackageAsDefault, false, SaveWay::custom, "/pkg", CompressFormat::tar,
         CompressModel::none, "/pkg"},
        {"package Desktop", globalPackageAsDesktop, false, SaveWay::custom, desktop, CompressFormat::tar,
         CompressModel::none, desktop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A local fake with nothing denied: every check passes and no panel opens.
        FakeLaunchers f;
        c.launch(paths);
        EXPECT_EQ(f.checked, QStringList{c.checked});
        ASSERT_EQ(f.compresses.size(), 1);
        const CompressFileInfo& info = f.compresses.first();
        EXPECT_EQ(info.bIsCompress, c.isCompress);
        EXPECT_EQ(info.sSourcePaths, paths);
        EXPECT_TRUE(info.bSingleFile);
        EXPECT_EQ(info.iStoreWay, c.way);
        EXPECT_EQ(info.strStorePath, c.store);
        EXPECT_EQ(info.iFormat, c.format);
        EXPECT_EQ(info.iModel, c.level);
        EXPECT_FALSE(info.bSupportVolume);
        EXPECT_FALSE(info.bSupportPassword);
        // Both sources are in /src, so the name is the folder's name followed by the format's
        // extension.
        EXPECT_EQ(info.strStoreName, QStringLiteral("src") + fileExtension(c.format));
    }
}

TEST_F(Launchers, AskMeCompressNamesAfterTheFirstItemAndMovesNothingAway)
{
    const QString dir = opstest::scratchDir("askme");
    const QString a = opstest::writeFile(dir + "/src/a.txt");
    const QString b = opstest::writeFile(dir + "/src/b.txt");
    const QString picked = dir + "/out";
    // An a.zip of the user's already sits in the folder that will be picked.
    const QString existing = opstest::writeFile(picked + "/a.zip", "mine");
    _G_.sCompressConfig.iSaveWay = SaveWay::askMe;
    _G_.sCompressConfig.strSavePath = QStringLiteral("/cfg");
    // The panel is answered with the folder that holds the existing a.zip.
    fake.answer = picked;
    globalCompressAsDefault({a, b});
    ASSERT_EQ(fake.panels.size(), 1);
    EXPECT_EQ(fake.panels.first().strDefaultDirPath, "/cfg");
    EXPECT_EQ(fake.panels.first().strPrompt, "Compress");
    ASSERT_EQ(fake.compresses.size(), 1);
    // The picked folder is passed as a custom way, so the job does not ask again.
    EXPECT_EQ(fake.compresses.first().iStoreWay, SaveWay::custom);
    EXPECT_EQ(fake.compresses.first().strStorePath, picked);
    EXPECT_EQ(fake.compresses.first().strStoreName, "a.zip");
    // The launcher only builds the request: it does not move or rename the file that is already
    // there.
    EXPECT_EQ(opstest::namesIn(picked), QStringList{"a.zip"}) << "the user's a.zip stays where it is";
}

TEST_F(Launchers, ReadOnlyDestinationEndsInThePanelNeverInAJob)
{
    // Both the sources' folder and the folder picked later are refused.
    fake.denied = {QStringLiteral("/src/"), QStringLiteral("/ro")};
    // The panel opens at "/src/" and is cancelled, because fake.answer is empty at this point, so
    // no job starts.
    globalCompressAsDefault({QStringLiteral("/src/a.txt")});
    ASSERT_EQ(fake.panels.size(), 1);
    EXPECT_EQ(fake.panels.first().strDefaultDirPath, "/src/");
    EXPECT_TRUE(fake.compresses.isEmpty());

    // A picked folder that the core builder finds read-only opens the panel again.
    fake.answer = QStringLiteral("/ro");
    _G_.sPackageConfig.iSaveWay = SaveWay::askMe;
    globalPackageAsDefault({QStringLiteral("/src/a.txt")});
    // Three panels in all: the cancelled one above, the ask-me panel answered "/ro", and a panel
    // at "/ro" after the refused check, left unanswered because the single answer has been used.
    EXPECT_EQ(fake.panels.size(), 3);
    EXPECT_EQ(fake.panels.at(1).strPrompt, "Package");
    EXPECT_EQ(fake.panels.at(2).strDefaultDirPath, "/ro");
    EXPECT_TRUE(fake.compresses.isEmpty());
}

TEST_F(Launchers, AccessPanelOfTheCoreBuilderKeepsTheGivenNameAndTheRoutesPrompt)
{
    struct Case {
        const char* name;
        QString given;
        bool isCompress;
        const char* prompt;
        const char* stored;  // the name the job gets for the folder picked in the panel
    };
    const Case cases[] = {
        {"compress with a name", "mine.7z", true, "Compress", "mine.7z"},
        {"package with a name", "bundle.tar", false, "Package", "bundle.tar"},
        {"no name: the panel route proposes one", "", true, "Compress", "a.txt.zip"},  // no such file: kept whole
    };
    // The core builder is given the refused folder "/ro" with the custom way, so each case ends in
    // one panel at "/ro", answered "/picked".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLaunchers f;
        f.denied = {QStringLiteral("/ro")};
        f.answer = QStringLiteral("/picked");
        globalCompressUseParameter({QStringLiteral("/src/a.txt"), QStringLiteral("/src/b.txt")}, SaveWay::custom,
                                   QStringLiteral("/ro"), c.given, CompressFormat::zip, CompressModel::normal,
                                   c.isCompress);
        ASSERT_EQ(f.panels.size(), 1);
        EXPECT_EQ(f.panels.first().strDefaultDirPath, "/ro");
        EXPECT_EQ(f.panels.first().strPrompt, c.prompt);
        ASSERT_EQ(f.compresses.size(), 1);
        EXPECT_EQ(f.compresses.first().strStorePath, "/picked");
        // A given name is kept for the picked folder. With no name, the name comes from the first
        // item, kept whole because /src/a.txt does not exist.
        EXPECT_EQ(f.compresses.first().strStoreName, c.stored);
        EXPECT_EQ(f.compresses.first().bIsCompress, c.isCompress);
    }
}

// A job the user sees (its sheet is up) refuses every entry point, and the user is told; behind a job of
// a moment, out of sight, the entry point waits instead and runs once it has ended, with the paths chosen
// at the click.
TEST_F(Launchers, EveryEntryPointRefusesWhileAJobRunsAndTellsTheUser)
{
    const QStringList paths{QStringLiteral("/a/x.zip")};
    int opened = 0;
    // The custom compress route opens this dialog instead of starting a job, and the counter shows
    // when it did.
    setCompressDialogOpener([&](QWidget*, const QStringList&, CompressViewSetModel) { ++opened; });
    // Each entry point, from the simple launchers to the ask-me and core builders, wrapped so that
    // both loops call it with the same paths.
    const std::pair<const char*, std::function<void()>> entries[] = {
        {"extract default", [&] { globalUncompressAsDefault(paths); }},
        {"extract Desktop", [&] { globalUncompressAsDesktop(paths); }},
        {"extract custom", [&] { globalUncompressAsCustom(nullptr, paths); }},
        {"compress default", [&] { globalCompressAsDefault(paths); }},
        {"compress Desktop", [&] { globalCompressAsDesktop(paths); }},
        {"compress custom", [&] { globalCompressAsCustom(nullptr, paths, CompressViewSetModel::compress); }},
        {"package default", [&] { globalPackageAsDefault(paths); }},
        {"package Desktop", [&] { globalPackageAsDesktop(paths); }},
        {"ask me", [&] { globalCompressAsAskMe(paths, CompressFormat::zip, CompressModel::normal, true, "/"); }},
        {"core builder", [&] { globalPackageUseParameter(paths, SaveWay::custom, "/x", "x.tar"); }},
    };
    // Busy on screen: the user is told once, and nothing opens, starts or is queued.
    for (const auto& [name, launch] : entries) {
        SCOPED_TRACE(name);
        FakeLaunchers f;
        f.busy = true;
        f.answer = QStringLiteral("/picked");
        launch();
        EXPECT_EQ(f.toldBusy, 1);
        EXPECT_TRUE(f.panels.isEmpty());
        EXPECT_TRUE(f.extracts.isEmpty());
        EXPECT_TRUE(f.compresses.isEmpty());
        EXPECT_TRUE(f.waiting.isEmpty());
    }
    EXPECT_EQ(opened, 0);

    // Busy out of sight: the user is not told, and exactly one action is queued and runs later.
    for (const auto& [name, launch] : entries) {
        SCOPED_TRACE(std::string(name) + ", out of sight");
        FakeLaunchers f;
        f.busy = true;
        f.busyOnScreen = false;
        f.answer = QStringLiteral("/picked");
        const int openedBefore = opened;
        launch();
        EXPECT_EQ(f.toldBusy, 0);
        EXPECT_TRUE(f.panels.isEmpty());
        EXPECT_TRUE(f.extracts.isEmpty());
        EXPECT_TRUE(f.compresses.isEmpty());
        EXPECT_EQ(opened, openedBefore);
        ASSERT_EQ(f.waiting.size(), 1);
        // busy is cleared first, so the queued action runs as it would once the job has ended.
        f.busy = false;
        f.waiting.takeFirst()();
        EXPECT_EQ(f.toldBusy, 0);
        // Each entry point ends in exactly one of these: an extract, a compress, or the dialog
        // opening, each with the paths given at the click.
        if (!f.extracts.isEmpty())
            EXPECT_EQ(f.extracts.first().first().strArchiveFilePath, paths.first());
        else if (!f.compresses.isEmpty())
            EXPECT_EQ(f.compresses.first().sSourcePaths, paths);
        else
            EXPECT_EQ(opened, openedBefore + 1) << "nothing ran once the job had ended";
        EXPECT_TRUE(f.waiting.isEmpty());
    }

    // A job that started while the panel was up: the confirmed panel is told too, not dropped silently.
    FakeLaunchers f;
    f.answer = QStringLiteral("/picked");
    f.jobStartsWhilePanelIsUp = true;
    globalUncompressAsCustom(nullptr, paths, QStringLiteral("/"));
    EXPECT_EQ(f.panels.size(), 1);
    EXPECT_EQ(f.toldBusy, 1);
    EXPECT_TRUE(f.extracts.isEmpty());
    // The opener's lambda holds a reference to the local counter, so it is cleared before that
    // counter goes out of scope.
    setCompressDialogOpener({});
}

namespace {

// Registers itself as the result pane while it lives and records each list shown and each list
// sent to the Trash.
class FakePane : public ResultPane {
public:
    FakePane() { setResultPane(this); }
    ~FakePane() override { setResultPane(nullptr); }
    void globalShowResultInArchiveViewTable(const QList<ResultInfo>& r) override { shown.append(r); }
    void moveSourceFilesToTrash(const QList<ResultInfo>& r) override { trashed.append(r); }
    QList<QList<ResultInfo>> shown;
    QList<QList<ResultInfo>> trashed;
};

}  // namespace

TEST_F(Launchers, ResultsReachThePaneWithTheirGroupsDeleteFlag)
{
    FakePane pane;
    // Only the compress group keeps its sources, so a move to the Trash shows which group a result
    // was read with.
    _G_.sCompressConfig.bDeleteSource = false;
    _G_.sPackageConfig.bDeleteSource = true;
    _G_.sUncompressConfig.bDeleteSource = true;

    auto compressed = std::make_shared<CompressResult>();
    compressed->add({"/d/a.txt", "/d/b.txt"}, "/d/d.zip", AppResultCode::SUCCESS);
    compressed->add({"/d/c.txt"}, "", AppResultCode::E_FAILED);
    // The second argument chooses the group: true reads the compress group, false the package
    // group.
    globalProcessCompressResult(compressed, true);
    ASSERT_EQ(pane.shown.size(), 1);
    ASSERT_EQ(pane.shown.first().size(), 1) << "failed states are dropped";
    EXPECT_EQ(pane.shown.first().first().strDstPath, "/d/d.zip");
    EXPECT_TRUE(pane.trashed.isEmpty()) << "compress group: keep sources";
    globalProcessCompressResult(compressed, false);
    // The second call also shows the success, so pane.shown now holds two lists.
    EXPECT_EQ(pane.trashed.size(), 1) << "package group: delete sources";

    // An extracted volume set gives back every volume as its sources.
    const QString dir = opstest::scratchDir("volumes");
    // The three volume files exist on disk, although only the first volume is added to the result
    // below.
    for (const char* v : {"/set.7z.001", "/set.7z.002", "/set.7z.003"})
        opstest::writeFile(dir + v);
    auto extracted = std::make_shared<UncompressResult>();
    extracted->add(dir + "/set.7z.001", false, dir + "/set", QString(), AppResultCode::SUCCESS);
    extracted->add(dir + "/bad.zip", false, QString(), QString(), AppResultCode::E_USER_CANCEL);
    globalProcessUncompressResultInTable(extracted);
    // The set's success was shown and its sources sent to the Trash; the cancelled bad.zip is in
    // neither list.
    ASSERT_EQ(pane.trashed.size(), 2);
    const QList<ResultInfo> last = pane.trashed.last();
    ASSERT_EQ(last.size(), 1);
    EXPECT_EQ(last.first().sSrcPaths,
              (QStringList{dir + "/set.7z.001", dir + "/set.7z.002", dir + "/set.7z.003"}));
    EXPECT_EQ(last.first().strDstPath, dir + "/set");

    // Nothing successful: the pane is not asked.
    auto failed = std::make_shared<UncompressResult>();
    failed->add(dir + "/bad.zip", false, QString(), QString(), AppResultCode::E_FAILED);
    globalProcessUncompressResultInTable(failed);
    // The count stays at three, from the two compress calls and the volume set.
    EXPECT_EQ(pane.shown.size(), 3);

    // A failed extraction that kept items (a damaged archive) shows them, and its archive stays.
    opstest::writeFile(dir + "/damaged/kept.txt");
    auto damaged = std::make_shared<UncompressResult>();
    damaged->add(dir + "/damaged.zip", false, dir + "/damaged", QString(), AppResultCode::E_FAILED);
    globalProcessUncompressResultInTable(damaged);
    ASSERT_EQ(pane.shown.size(), 4);
    ASSERT_EQ(pane.shown.last().size(), 1);
    EXPECT_EQ(pane.shown.last().first().strDstPath, dir + "/damaged");
    EXPECT_EQ(pane.trashed.size(), 2) << "the archive of a failed extraction is never moved to the Trash";
}

TEST_F(Launchers, LaunchersHandTheirResultsToThePanes)
{
    FakePane pane;
    // The settings are the defaults here; the result only has to reach the pane through the stored
    // completion.
    globalUncompressAsDefault({QStringLiteral("/a/x.zip")});
    ASSERT_TRUE(fake.extractDone);
    auto result = std::make_shared<UncompressResult>();
    result->add("/a/x.zip", true, "/a/x", QString(), AppResultCode::SUCCESS);
    // The completion is called here, as the job would call it when it ends.
    fake.extractDone(result);
    ASSERT_EQ(pane.shown.size(), 1);
    EXPECT_EQ(pane.shown.first().first().sSrcPaths, QStringList{"/a/x.zip"});

    // The package group's delete flag is set and the compress group's is left at its default, so a
    // move to the Trash shows that the package group was read.
    _G_.sPackageConfig.bDeleteSource = true;
    globalPackageAsDefault({QStringLiteral("/a/f.txt")});
    ASSERT_TRUE(fake.compressDone);
    auto packed = std::make_shared<CompressResult>();
    packed->add({"/a/f.txt"}, "/a/f.zip", AppResultCode::SUCCESS);
    fake.compressDone(packed);
    EXPECT_EQ(pane.trashed.size(), 1) << "a package job's result reads the package group";
}

/*
 * Tests the compress dialog in two layers. The first is the helpers that propose and rewrite
 * archive names and that check a CompressDialogInput against CompressCheckServices; the second is
 * the CompressViewController dialog built on them. The name tests run tables of sources and names
 * through proposeArchiveBaseName, nameForFormat and nameWithFormatExtension. CompressCheckTest
 * builds a scratch tree and a fake access check, changes one field of a valid input per row, and
 * compares either the refusal and its alert text or the CompressFileInfo request that comes back.
 * CompressDialogTest opens real dialogs under a parent window with a check service that grants
 * every folder, drives their controls, and confirms, with and without a ZipManager job holding the
 * engine, to see alerts, remembered folders and written archives.
 */
#include "dialogs/compress_request.h"
#include "dialogs/compress_view_controller.h"
#include "model/compress_model.h"
#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/operation_host.h"
#include "operations/operations_startup.h"
#include "operations/zip_manager.h"
#include "platform/progress_sheet.h"
#include "support/test_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>

// gtest looks up PrintTo for the type of a failing value. Declared at global scope beside QString,
// this makes failures print QString values as quoted UTF-8 text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Turns the scratch directory that the test environment makes for the hint into a QString; callers
// add the '/' their concatenations need.
QString scratch(const char* hint)
{
    return QString::fromStdString(brambole::test::makeScratchDir(hint));
}

// Parent folders are made first, so a nested path such as folder/sub/deep.txt needs one call. A
// failed ASSERT here returns only from this helper, not from the calling test. The default content
// keeps each file from being empty.
void writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Expected alert texts are looked up by key through localizedString, so the tables compare against
// the localized text rather than a literal.
QString msg(const char* key)
{
    return localizedString(QLatin1String(key));
}

TEST(CompressNames, ProposedChangedAndCompletedNames)
{
    const QString root = scratch("names") + u'/';
    // Real files and a folder are made because the proposal depends on what each source is.
    // My.Photos is a folder, while the other names are files.
    writeFile(root + "report.pdf");
    writeFile(root + "data.001");
    writeFile(root + "x");
    writeFile(root + "photos.tar.gz");
    writeFile(root + "notes.v2.txt");
    QDir().mkpath(root + "My.Photos");
    struct Proposal {
        QStringList sources;
        bool ignoreExtension;
        const char* base;
    };
    // With ignoreExtension false a single source keeps its whole name, but with several sources
    // the first loses its extension. That is why "My.Photos" plus "x" gives "My".
    const Proposal proposals[] = {
        {{root + "report.pdf"}, true, "report"},
        {{root + "report.pdf"}, false, "report.pdf"},
        {{root + "data.001"}, true, "data.001"},  // an all-digit extension stays
        {{root + "My.Photos"}, true, "My.Photos"},  // a folder keeps its whole name
        {{root + "My.Photos", root + "x"}, false, "My"},  // several: the first without extension
        {{root + "x", root + "report.pdf"}, false, "x"},
        {{root + "photos.tar.gz"}, true, "photos"},  // both extensions of a compressed tar go
        {{root + "photos.tar.gz"}, false, "photos.tar.gz"},
        {{root + "notes.v2.txt"}, true, "notes.v2"},
    };
    for (const Proposal& p : proposals) {
        SCOPED_TRACE(p.base);
        EXPECT_EQ(proposeArchiveBaseName(p.sources, p.ignoreExtension), p.base);
    }

    struct Change {
        const char* name;
        CompressFormat format;
        const char* changed;    // after choosing the format
        const char* completed;  // as a single archive is written
    };
    // Each row checks two rewrites. For "x.tgz" with zip, nameForFormat replaces the last
    // extension and gives "x.zip". nameWithFormatExtension keeps the name and appends ".zip",
    // because tgz is not a zip extension, and gives "x.tgz.zip". For "x.tar.gz" with gzip the name
    // already ends in a gzip extension, so the completed name is unchanged.
    const Change changes[] = {
        {"x.tgz", CompressFormat::zip, "x.zip", "x.tgz.zip"},
        {"x", CompressFormat::zip, "x.zip", "x.zip"},
        {"x.tar.gz", CompressFormat::_7z, "x.tar.7z", "x.tar.gz.7z"},
        {"x.tar.gz", CompressFormat::gzip, "x.tar.tgz", "x.tar.gz"},
        {"mixed.tar.gz", CompressFormat::gzip, "mixed.tar.tgz", "mixed.tar.gz"},
        {"MIXED.TAR.GZ", CompressFormat::gzip, "MIXED.TAR.tgz", "MIXED.TAR.GZ"},
        {"x.tar.bz2", CompressFormat::bzip2, "x.tar.tbz2", "x.tar.bz2"},
        {"x.tbz", CompressFormat::bzip2, "x.tbz2", "x.tbz"},
        {"x.tar.xz", CompressFormat::xz, "x.tar.txz", "x.tar.xz"},
        {"x.tar.gz", CompressFormat::xz, "x.tar.txz", "x.tar.gz.txz"},
        {"x.tar", CompressFormat::gzip, "x.tgz", "x.tar.tgz"},
        {"backup", CompressFormat::_7z, "backup.7z", "backup.7z"},
        {"backup.7Z", CompressFormat::_7z, "backup.7z", "backup.7Z"},
        {"photo.jpg", CompressFormat::zip, "photo.zip", "photo.jpg.zip"},
        {"", CompressFormat::zip, "", ".zip"},
        // A volume number is seen through, as everywhere names are split: the extension is the one before it.
        {"vv.7z.001", CompressFormat::_7z, "vv.7z.7z", "vv.7z.001"},
        {"vv.7z.001", CompressFormat::zip, "vv.7z.zip", "vv.7z.001.zip"},
        {"vv.tar.gz.001", CompressFormat::gzip, "vv.tar.gz.tgz", "vv.tar.gz.001"},
        // A number suffix with nothing before it is an ordinary extension.
        {"vv.001", CompressFormat::zip, "vv.zip", "vv.001.zip"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nameForFormat(c.name, c.format), c.changed);
        EXPECT_EQ(nameWithFormatExtension(c.name, c.format), c.completed);
    }
}

// The tree holds a hidden file and a nested folder, so that expanding "folder" item by item can be
// seen to skip the hidden entry and not descend. Only the access check is faked. listFolder keeps
// its default until the last part of RefusedInputs.
class CompressCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = scratch("check") + u'/';
        dest = root + "out";
        QDir().mkpath(dest);
        writeFile(root + "a.txt");
        writeFile(root + "b.txt");
        writeFile(root + "folder/one.txt");
        writeFile(root + "folder/.hidden");
        writeFile(root + "folder/sub/deep.txt");
        QDir().mkpath(root + "empty");
        // Every folder the check asks about is recorded, and only root + "locked" is refused.
        // AcceptedRequests uses the record to see that the destination was asked about.
        services.verifyAccess = [this](const QString& folder) {
            accessAsked << folder;
            return folder != root + "locked";
        };
        QDir().mkpath(root + "locked");
    }
    // A valid input: two files, the name "backup" and an existing destination. Every other field
    // keeps its default, which the defaults row shows is zip at normal level. Each row changes one
    // field, so its refusal comes from that change.
    CompressDialogInput base() const
    {
        CompressDialogInput in;
        in.sSourcePaths = {root + "a.txt", root + "b.txt"};
        in.strName = "backup";
        in.strPosition = dest;
        return in;
    }
    QString root, dest;
    QStringList accessAsked;
    CompressCheckServices services;
};

TEST_F(CompressCheckTest, RefusedInputs)
{
    struct Row {
        const char* why;
        std::function<void(CompressDialogInput&)> change;
        CompressRefusal refusal;
        QString alert;
    };
    // Never created, so it stands for a destination that does not exist.
    const QString vanished = root + "gone";
    // An empty or blank destination gives the trimmed message alone, while a named one is put
    // before the untrimmed message. Among the volume rows, "000" and 21 digits give volumeSize.
    // 17179869184 with unit 2 gives volumeTooLarge, while 17179869183 with the same unit is
    // accepted below, so the limit lies between those two. Format index 2 is 7z, the third entry
    // of the format list the dialog shows.
    const Row rows[] = {
        {"empty destination", [](auto& in) { in.strPosition.clear(); }, CompressRefusal::folderNotExist,
         msg("msg.folderNotExistInfo").trimmed()},
        {"blank destination", [](auto& in) { in.strPosition = "  "; }, CompressRefusal::folderNotExist,
         msg("msg.folderNotExistInfo").trimmed()},
        {"missing destination", [&](auto& in) { in.strPosition = vanished; }, CompressRefusal::folderNotExist,
         vanished + msg("msg.folderNotExistInfo")},
        {"relative destination", [](auto& in) { in.strPosition = "out"; }, CompressRefusal::folderNotExist,
         "out" + msg("msg.folderNotExistInfo")},
        {"a file as destination", [&](auto& in) { in.strPosition = root + "a.txt"; }, CompressRefusal::folderNotExist,
         root + "a.txt" + msg("msg.folderNotExistInfo")},
        {"no access", [&](auto& in) { in.strPosition = root + "locked"; }, CompressRefusal::noAccess, {}},
        {"empty name", [](auto& in) { in.strName.clear(); }, CompressRefusal::nameEmpty, msg("msg.nameAlert")},
        {"slash in name", [](auto& in) { in.strName = "../up"; }, CompressRefusal::nameInvalid, msg("msg.nameInvalidAlert")},
        {"NUL in name", [](auto& in) { in.strName = QString("a") + QChar(0) + "b"; }, CompressRefusal::nameInvalid,
         msg("msg.nameInvalidAlert")},
        {"dot", [](auto& in) { in.strName = "."; }, CompressRefusal::nameInvalid, msg("msg.nameInvalidAlert")},
        {"dot dot", [](auto& in) { in.strName = ".."; }, CompressRefusal::nameInvalid, msg("msg.nameInvalidAlert")},
        {"empty folder item by item", [&](auto& in) { in.sSourcePaths = {root + "empty"}; in.bMultiFiles = true; },
         CompressRefusal::folderEmpty, msg("msg.folderEmptyAlert")},
        {"volume size empty", [](auto& in) { in.bVolume = true; }, CompressRefusal::volumeSize, msg("msg.volumeSizeAlert")},
        {"volume size 000", [](auto& in) { in.bVolume = true; in.strVolumeSize = "000"; }, CompressRefusal::volumeSize,
         msg("msg.volumeSizeAlert")},
        {"volume size of 21 digits", [](auto& in) { in.bVolume = true; in.strVolumeSize = "123456789012345678901"; },
         CompressRefusal::volumeSize, msg("msg.volumeSizeAlert")},
        {"volume bytes overflow", [](auto& in) { in.bVolume = true; in.strVolumeSize = "17179869184"; in.iVolumeUnit = 2; },
         CompressRefusal::volumeTooLarge, msg("msg.volumeSizeTooLarge")},
        {"empty password, zip", [](auto& in) { in.bPassword = true; }, CompressRefusal::passwordEmpty, msg("msg.passwordAlert")},
        {"empty password, 7z", [](auto& in) { in.bPassword = true; in.iFormatIndex = 2; }, CompressRefusal::passwordEmpty,
         msg("msg.passwordAlert")},
        // Separate archives of several items use no name: it is not checked, the destination still is.
        {"destination checked before the name", [](auto& in) { in.strName.clear(); in.strPosition.clear(); },
         CompressRefusal::folderNotExist, msg("msg.folderNotExistInfo").trimmed()},
    };
    // Every row starts from a fresh copy of base, so the changes of earlier rows never carry over.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        CompressDialogInput in = base();
        r.change(in);
        const CompressCheck check = checkCompressInput(in, services);
        EXPECT_EQ(check.refusal, r.refusal);
        EXPECT_EQ(check.strAlertText, r.alert);
    }

    // A folder that cannot be listed: its name titles the alert (the dialog then closes).
    services.listFolder = [](const QString&) { return std::nullopt; };
    CompressDialogInput in = base();
    in.sSourcePaths = {root + "folder"};
    in.bMultiFiles = true;
    const CompressCheck check = checkCompressInput(in, services);
    EXPECT_EQ(check.refusal, CompressRefusal::folderUnreadable);
    EXPECT_EQ(check.strAlertTitle, "folder");
    EXPECT_EQ(check.strAlertText, msg("msg.readInfoFail"));
}

TEST_F(CompressCheckTest, AcceptedRequests)
{
    struct Row {
        const char* why;
        std::function<void(CompressDialogInput&)> change;
        std::function<void(const CompressFileInfo&)> expect;
    };
    // In the defaults row the name gains ".zip" and the request keeps the typed destination with
    // SaveWay::custom. Model index 5 is the last of the six levels, ultra. Choosing tar (index 0)
    // drops a typed password and sends no level. Package mode sends no compression even with 7z at
    // the highest level.
    const Row rows[] = {
        {"defaults", [](auto&) {},
         [&](const CompressFileInfo& r) {
             EXPECT_TRUE(r.bIsCompress);
             EXPECT_TRUE(r.bSingleFile);
             EXPECT_EQ(r.iStoreWay, SaveWay::custom);
             EXPECT_EQ(r.strStorePath, dest);
             EXPECT_EQ(r.strStoreName, "backup.zip");
             EXPECT_EQ(r.iFormat, CompressFormat::zip);
             EXPECT_EQ(r.iModel, CompressModel::normal);
             EXPECT_EQ(r.sSourcePaths, (QStringList{root + "a.txt", root + "b.txt"}));
             EXPECT_FALSE(r.bSupportVolume);
             EXPECT_FALSE(r.bSupportPassword);
         }},
        {"volumes off: the size field is ignored", [](auto& in) { in.strVolumeSize = "junk"; in.iVolumeUnit = 2; },
         [](const CompressFileInfo& r) {
             EXPECT_EQ(r.dwVolumeSize, 0u);
             EXPECT_EQ(r.iVolumeUnit, 0u);
         }},
        {"volumes of 4 GB", [](auto& in) { in.bVolume = true; in.strVolumeSize = "4"; in.iVolumeUnit = 2; },
         [](const CompressFileInfo& r) {
             EXPECT_TRUE(r.bSupportVolume);
             EXPECT_EQ(r.dwVolumeSize, 4u);
             EXPECT_EQ(r.iVolumeUnit, 2u);
         }},
        {"the largest volume that fits", [](auto& in) { in.bVolume = true; in.strVolumeSize = "17179869183"; in.iVolumeUnit = 2; },
         [](const CompressFileInfo& r) { EXPECT_EQ(r.dwVolumeSize, 17179869183u); }},
        {"7z with password and names", [](auto& in) {
             in.iFormatIndex = 2; in.iModelIndex = 5; in.bPassword = true; in.strPassword = " "; in.bEncryptNames = true; },
         [](const CompressFileInfo& r) {
             EXPECT_EQ(r.strStoreName, "backup.7z");
             EXPECT_EQ(r.iModel, CompressModel::ultra);
             EXPECT_TRUE(r.bSupportPassword);
             EXPECT_EQ(r.strPassword, " ");  // blanks are a password as typed
             EXPECT_TRUE(r.bEncryptFileName);
         }},
        {"password typed, then tar", [](auto& in) { in.iFormatIndex = 0; in.bPassword = true; in.strPassword = "pw"; },
         [](const CompressFileInfo& r) {
             EXPECT_FALSE(r.bSupportPassword);
             EXPECT_TRUE(r.strPassword.isEmpty());
             EXPECT_EQ(r.iModel, CompressModel::none);  // tar has no levels
             EXPECT_EQ(r.strStoreName, "backup.tar");
         }},
        {"package always sends no compression",
         [](auto& in) { in.iSetModel = CompressViewSetModel::package; in.iFormatIndex = 2; in.iModelIndex = 5; },
         [](const CompressFileInfo& r) {
             EXPECT_FALSE(r.bIsCompress);
             EXPECT_EQ(r.iModel, CompressModel::none);
         }},
        {"one folder item by item: its visible items, not descended",
         [&](auto& in) { in.sSourcePaths = {root + "folder"}; in.bMultiFiles = true; in.strName.clear(); },
         [&](const CompressFileInfo& r) {
             EXPECT_FALSE(r.bSingleFile);
             // The folder's listing order is not fixed, so the sources are sorted before they are
             // compared.
             QStringList sources = r.sSourcePaths;
             sources.sort();
             EXPECT_EQ(sources, (QStringList{root + "folder/one.txt", root + "folder/sub"}));
         }},
        {"several items each on its own: the name is not used",
         [](auto& in) { in.bMultiFiles = true; in.strName = "../whatever"; },
         [&](const CompressFileInfo& r) {
             EXPECT_FALSE(r.bSingleFile);
             EXPECT_EQ(r.sSourcePaths.size(), 2);
         }},
        {"one file item by item is one archive under the name",
         [&](auto& in) { in.sSourcePaths = {root + "a.txt"}; in.bMultiFiles = true; },
         [](const CompressFileInfo& r) {
             EXPECT_TRUE(r.bSingleFile);
             EXPECT_EQ(r.strStoreName, "backup.zip");
         }},
        {"zip keeps a names box left on from 7z", [](auto& in) { in.bPassword = true; in.strPassword = "pw"; in.bEncryptNames = true; },
         [](const CompressFileInfo& r) { EXPECT_TRUE(r.bEncryptFileName); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        CompressDialogInput in = base();
        r.change(in);
        const CompressCheck check = checkCompressInput(in, services);
        ASSERT_EQ(check.refusal, CompressRefusal::none) << check.strAlertText.toStdString();
        r.expect(check.request);
    }
    // At least one accepted row must have asked verifyAccess about the destination, which shows
    // the access check ran and did not just pass.
    EXPECT_TRUE(accessAsked.contains(dest));
}

// ---- the dialog itself --------------------------------------------------------------------------------------

class CompressDialogTest : public ::testing::Test {
protected:
    // The remembered compress folder is set to root and the package folder is cleared, which the
    // "Save in" field later shows. The check services grant every folder and keep the default
    // folder listing.
    void SetUp() override
    {
        initOperations();
        root = scratch("dialog") + u'/';
        writeFile(root + "report.pdf");
        writeFile(root + "My.Photos/a.txt");
        _G_.sUserLastSelect.strCompressStorePath = root;
        _G_.sUserLastSelect.strPackageStorePath = QString();
        CompressViewController::setCheckServices({[](const QString&) { return true; }, {}});
    }
    // The check services are shared by every dialog, so they are reset to their defaults to keep
    // this fixture's grant-all check out of later tests.
    void TearDown() override { CompressViewController::setCheckServices({}); }

    // Dialogs are parented to the fixture's window, so their alerts can be found from it.
    // WA_DeleteOnClose makes each close() delete the dialog, which is why later checks hold it in
    // a QPointer.
    CompressViewController* open(CompressViewSetModel mode, const QStringList& sources)
    {
        auto* dialog = new CompressViewController(&window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setModel(mode);
        dialog->setCompressFilePath(sources);
        dialog->show();
        return dialog;
    }
    // findChildren searches all descendants, so alertOn(&window) also finds an alert shown on a
    // dialog. Hidden boxes are passed over.
    QMessageBox* alertOn(QWidget* w)
    {
        for (QMessageBox* box : w->findChildren<QMessageBox*>())
            if (box->isVisible())
                return box;
        return nullptr;
    }
    static QStringList items(QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    QString root;
    QWidget window;
};

// The mode is made from a raw value only where one exists; any other number gives no mode.
TEST(CompressViewSetModelTest, ModesFromRawValues)
{
    struct Row { long long raw; std::optional<CompressViewSetModel> mode; };
    const Row rows[] = {
        {0, CompressViewSetModel::compress}, {1, CompressViewSetModel::package},
        {2, std::nullopt},                   {-1, std::nullopt},
        {100, std::nullopt},
    };
    // enumFromRaw returns nullopt for 2, -1 and 100. For the two values that exist, rawValue must
    // give back the raw number.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.raw);
        EXPECT_EQ(enumFromRaw<CompressViewSetModel>(r.raw), r.mode);
        if (r.mode) {
            EXPECT_EQ(rawValue(*r.mode), r.raw);
        }
    }
}

TEST_F(CompressDialogTest, OpensByModeAndSources)
{
    // With extensions ignored, "report.pdf" is proposed as "report" and completed for zip as
    // "report.zip".
    _G_.sGeneralConfig.bSaveIgnoreExtension = true;
    auto* d = open(CompressViewSetModel::compress, {root + "report.pdf"});
    EXPECT_EQ(items(d->m_ctrlFormatPopupButton), (QStringList{"tar", "zip", "7z", "xz", "gzip", "bzip2"}));
    EXPECT_EQ(d->m_ctrlFormatPopupButton->currentText(), "zip");
    EXPECT_EQ(d->m_ctrlModelPopupButton->count(), 6);
    EXPECT_EQ(d->m_ctrlModelPopupButton->currentText(), msg("msg.normal"));
    EXPECT_EQ(d->m_ctrlFileName->text(), "report.zip");
    // Only the base name is selected, so the extension is left out of the selection.
    EXPECT_EQ(d->m_ctrlFileName->selectedText(), "report");
    EXPECT_EQ(d->m_ctrlFilePosition->text(), root);
    EXPECT_EQ(d->m_ctrlCompressButton->text(), msg("msg.compress"));
    // One file cannot be split into archives of its items.
    EXPECT_FALSE(d->m_ctrlMultiFilesButton->isEnabled());
    EXPECT_EQ(d->m_ctrlMultiFilesButton->text(), msg("msg.compressSeprately"));
    EXPECT_FALSE(d->m_ctrlVolumeSize->isEnabled());
    EXPECT_TRUE(d->m_ctrlPasswordCheckButton->isEnabled());
    EXPECT_FALSE(d->m_ctrlEncryptPassword->isEnabled());
    EXPECT_TRUE(d->m_ctrlDecodePassword->isHidden());
    EXPECT_EQ(d->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    d->close();

    auto* p = open(CompressViewSetModel::package, {root + "My.Photos"});
    // Package mode offers only tar, zip and 7z, with one disabled "no compression" level. Its
    // "Save in" is empty because SetUp cleared the remembered package folder.
    EXPECT_EQ(items(p->m_ctrlFormatPopupButton), (QStringList{"tar", "zip", "7z"}));
    EXPECT_EQ(items(p->m_ctrlModelPopupButton), (QStringList{msg("msg.noCompress")}));
    EXPECT_FALSE(p->m_ctrlModelPopupButton->isEnabled());
    EXPECT_EQ(p->m_ctrlFileName->text(), "My.Photos.zip");
    EXPECT_TRUE(p->m_ctrlMultiFilesButton->isEnabled());
    EXPECT_EQ(p->m_ctrlMultiFilesButton->text(), msg("msg.packageSepratelyInFolder"));
    EXPECT_EQ(p->m_ctrlCompressButton->text(), msg("msg.package"));
    EXPECT_EQ(p->m_ctrlFilePosition->text(), QString());
    p->close();
}

// "Save in" shows the folder last confirmed in the dialog's mode, whatever the settings' destination
// rule says; a refused folder is shown again so that the user can correct it.
TEST_F(CompressDialogTest, SaveInShowsTheRememberedFolder)
{
    // The global settings are copied here and put back at the end. The settings' rule is set to
    // custom for compress and to same-as-source for package, to show that it does not change the
    // folder shown.
    const GlobalConfig saved = _G_;
    _G_.sCompressConfig.iSaveWay = SaveWay::custom;
    _G_.sCompressConfig.strSavePath = root + "My.Photos";
    _G_.sPackageConfig.iSaveWay = SaveWay::sameToSource;
    const struct {
        const char* why;
        CompressViewSetModel mode;
        QString compressFolder, packageFolder;
        QString shown;
    } rows[] = {
        {"compress", CompressViewSetModel::compress, "/srv/compressed", "/srv/packaged", "/srv/compressed"},
        {"package", CompressViewSetModel::package, "/srv/compressed", "/srv/packaged", "/srv/packaged"},
        {"nothing remembered", CompressViewSetModel::compress, "", "/srv/packaged", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        _G_.sUserLastSelect.strCompressStorePath = r.compressFolder;
        _G_.sUserLastSelect.strPackageStorePath = r.packageFolder;
        auto* d = open(r.mode, {root + "report.pdf"});
        EXPECT_EQ(d->m_ctrlFilePosition->text(), r.shown);
        d->close();
    }

    // Refused, then opened again: the refused text is back.
    auto* d = open(CompressViewSetModel::compress, {root + "report.pdf"});
    // The refused folder is stored as the remembered one, which is why the dialog opened next
    // shows "/nonexistent" again.
    d->m_ctrlFilePosition->setText("/nonexistent");
    d->m_ctrlCompressButton->click();
    QMessageBox* alert = alertOn(d);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->informativeText(), "/nonexistent" + msg("msg.folderNotExistInfo"));
    alert->close();
    d->close();
    auto* again = open(CompressViewSetModel::compress, {root + "report.pdf"});
    EXPECT_EQ(again->m_ctrlFilePosition->text(), "/nonexistent");
    again->close();
    _G_ = saved;
}

TEST_F(CompressDialogTest, ControlsFollowEachOther)
{
    auto* d = open(CompressViewSetModel::compress, {root + "report.pdf", root + "My.Photos"});
    // Sets the combo's text and then calls the dialog's format handler directly, so every format
    // change runs that handler once.
    auto chooseFormat = [&](const char* name) {
        d->m_ctrlFormatPopupButton->setCurrentText(name);
        d->clickFormatPopupButton();
    };
    // Level index 4 is chosen, then 7z moves it back to 3, the normal level. The name follows the
    // first of the two sources.
    d->m_ctrlModelPopupButton->setCurrentIndex(4);
    chooseFormat("7z");
    EXPECT_EQ(d->m_ctrlModelPopupButton->currentIndex(), 3) << "a format change resets the level";
    EXPECT_EQ(d->m_ctrlFileName->text(), "report.7z");
    chooseFormat("tar");
    EXPECT_EQ(d->m_ctrlModelPopupButton->currentIndex(), 0);
    EXPECT_FALSE(d->m_ctrlModelPopupButton->isEnabled());
    EXPECT_FALSE(d->m_ctrlPasswordCheckButton->isEnabled());

    // Password row on: the names box only for 7z; other formats disable the row but keep the box's state.
    chooseFormat("zip");
    // With zip the password field is enabled but the names box is not. Switching to 7z enables the
    // names box, and xz disables the field while the label and the check box keep their state.
    d->m_ctrlPasswordCheckButton->click();
    EXPECT_TRUE(d->m_ctrlEncryptPassword->isEnabled());
    EXPECT_FALSE(d->m_ctrlNameCheckButton->isEnabled());
    chooseFormat("7z");
    EXPECT_TRUE(d->m_ctrlNameCheckButton->isEnabled());
    chooseFormat("xz");
    EXPECT_FALSE(d->m_ctrlEncryptPassword->isEnabled());
    EXPECT_TRUE(d->m_ctrlPasswordLabel->isEnabled());
    EXPECT_TRUE(d->m_ctrlPasswordCheckButton->isChecked());

    // Only digits reach the size field.
    d->m_ctrlVolumeCheckButton->click();
    EXPECT_TRUE(d->m_ctrlVolumeSize->isEnabled());
    // The field takes "12" and "3" and drops the letter, giving "123".
    QTest::keyClicks(d->m_ctrlVolumeSize, "12a3");
    EXPECT_EQ(d->m_ctrlVolumeSize->text(), "123");

    // The eye shows the password and hides it again; the text carries across.
    chooseFormat("zip");
    d->m_ctrlEncryptPassword->setText("secret");
    // The eye swaps the hidden field for a plain one. Text typed in either one is carried across,
    // and currentInput reads the one that is shown.
    d->clickViewPasswordButton();
    EXPECT_TRUE(d->m_ctrlEncryptPassword->isHidden());
    EXPECT_EQ(d->m_ctrlDecodePassword->text(), "secret");
    d->m_ctrlDecodePassword->setText("secret2");
    EXPECT_EQ(d->currentInput().strPassword, "secret2");
    d->clickViewPasswordButton();
    EXPECT_FALSE(d->m_ctrlEncryptPassword->isHidden());
    EXPECT_EQ(d->m_ctrlEncryptPassword->text(), "secret2");

    // Once each item is archived on its own the name is not used, so its field is disabled.
    d->m_ctrlMultiFilesButton->click();
    EXPECT_FALSE(d->m_ctrlFileName->isEnabled());
    d->close();
}

TEST_F(CompressDialogTest, ARefusedConfirmTellsAndStaysAndRemembersTheFolder)
{
    auto* d = open(CompressViewSetModel::package, {root + "report.pdf"});
    d->m_ctrlFilePosition->setText(root + "nowhere");
    d->m_ctrlCompressButton->click();
    QMessageBox* alert = alertOn(d);
    ASSERT_TRUE(alert);
    // The dialog stays open after the refusal, yet the refused folder already replaces the
    // remembered package folder.
    EXPECT_EQ(alert->informativeText(), root + "nowhere" + msg("msg.folderNotExistInfo"));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(_G_.sUserLastSelect.strPackageStorePath, root + "nowhere");
    alert->close();
    d->close();
}

// A confirm while another job the user sees holds the engine (its sheet is on screen): one alert, on the
// dialog, in the words every refusal uses; the window behind says nothing more, and the dialog stays for
// another try.
TEST_F(CompressDialogTest, AConfirmWhileAJobRunsIsRefusedOnce)
{
    // Captures every message the engine would show on the window, so the test can check that the
    // window adds nothing beside the dialog's alert.
    struct Host : OperationHost {
        void revealFiles(const QStringList&) override {}
        void showMessage(const QString& text) override { messages << text; }
        QStringList messages;
    } host;
    ZipManager::share().setHost(&host);
    // The flag is shared, so the job's lambda can outlive this scope. The job holds the engine
    // until the flag is set, or for up to 120 s.
    auto release = std::make_shared<std::atomic_bool>(false);
    ZipManager::JobFrame frame;
    ASSERT_TRUE(ZipManager::share().runJob(
        frame, [release] { (void)QTest::qWaitFor([release] { return release->load(); }, 120000); }, {}));
    ASSERT_NE(platform::currentProgressSheet(), nullptr);
    // Marking the job's progress sheet as on screen makes the job one the user can see, which is
    // the case that leads to a refusal.
    platform::currentProgressSheet()->setOnScreen(true);

    auto* d = open(CompressViewSetModel::compress, {root + "report.pdf"});
    d->m_ctrlFileName->setText("out");
    d->m_ctrlCompressButton->click();
    QMessageBox* alert = alertOn(d);
    ASSERT_TRUE(alert);
    // The headline and the informative text are joined, so the expected message matches however
    // the box splits it between its two labels.
    EXPECT_EQ(alert->text() + alert->informativeText(), msg("msg.operationIsRunning"));
    EXPECT_EQ(d->findChildren<QMessageBox*>().size(), 1);
    EXPECT_EQ(alertOn(&window), alert);
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join("\n").toStdString();
    EXPECT_TRUE(d->isVisible());
    alert->close();
    d->close();

    *release = true;
    EXPECT_TRUE(QTest::qWaitFor([] { return !ZipManager::share().isWork(); }, 60000));
    ZipManager::share().setHost(nullptr);
    // After the job ends no out.zip exists, so the refused confirm did not start a compression
    // later.
    EXPECT_FALSE(QFileInfo::exists(root + "out.zip"));
}

// Behind a job of a moment (its sheet not up: the user cannot know of it) the confirm is not refused: the
// dialog closes, and the compression runs once that job has ended.
TEST_F(CompressDialogTest, AConfirmBehindAJobOfAMomentWaitsForIt)
{
    std::optional<CompressResult> result;
    CompressViewController::setResultHandler([&](const std::shared_ptr<CompressResult>& r, bool) { result = *r; });
    auto release = std::make_shared<std::atomic_bool>(false);
    // Started with a default JobFrame, this job shows no progress sheet, unlike the one in the
    // test above.
    ASSERT_TRUE(ZipManager::share().runJob(
        {}, [release] { (void)QTest::qWaitFor([release] { return release->load(); }, 120000); }, {}));
    auto* d = open(CompressViewSetModel::compress, {root + "report.pdf"});
    QPointer<CompressViewController> guard(d);
    d->m_ctrlFileName->setText("out");
    d->m_ctrlCompressButton->click();
    EXPECT_EQ(alertOn(&window), nullptr);
    EXPECT_TRUE(!guard || !guard->isVisible());
    // After 200 ms with the job still holding the engine, no archive may exist yet; the
    // compression must wait for the job.
    QTest::qWait(200);
    EXPECT_FALSE(QFileInfo::exists(root + "out.zip")) << "run beside the job";
    *release = true;
    // Once the job is released the queued compression runs, and the result handler is called when
    // it is done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
    EXPECT_TRUE(QFileInfo(root + "out.zip").isFile());
    // The result handler is reset so that later tests do not call into this test's captured
    // locals.
    CompressViewController::setResultHandler({});
}

TEST_F(CompressDialogTest, AConfirmStartsTheOperationAndCloses)
{
    std::optional<CompressResult> result;
    CompressViewController::setResultHandler(
        [&](const std::shared_ptr<CompressResult>& r, bool compress) {
            // The second argument must be true for the compress mode this dialog was opened in.
            EXPECT_TRUE(compress);
            result = *r;
        });
    auto* d = open(CompressViewSetModel::compress, {root + "report.pdf"});
    QPointer<CompressViewController> guard(d);
    d->m_ctrlFileName->setText("out");
    d->m_ctrlCompressButton->click();
    EXPECT_EQ(alertOn(&window), nullptr);
    EXPECT_TRUE(!guard || !guard->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
    // The archive is written in "Save in", here root, under the typed name completed with ".zip".
    EXPECT_TRUE(QFileInfo(root + "out.zip").isFile());
    CompressViewController::setResultHandler({});
}

}  // namespace

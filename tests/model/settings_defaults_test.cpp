/*
 * Checks the settings model: every field of a default GlobalConfig, designated initialisation of
 * one group, the single global configuration object, the stored key texts and the binary size
 * units. Defaults are gathered as QVariant pairs, so one loop with a per-field trace can compare
 * booleans, strings, numbers and enumerations alike.
 */
#include "model/settings_keys.h"
#include "model/settings_records.h"

#include <QVariant>
#include <gtest/gtest.h>

namespace {

// The field text only labels a failure, through SCOPED_TRACE, and actual is compared with expected
// as a QVariant.
struct DefaultCase {
    const char* field;
    QVariant actual;
    QVariant expected;
};

// Enumerations are compared by raw value widened to qint64, so actual and expected hold the same
// type inside their QVariants whatever the enumeration's own type.
template <typename E>
QVariant raw(E value)
{
    return QVariant::fromValue(qint64(rawValue(value)));
}

}  // namespace

TEST(SettingsDefaults, EveryGroupOfADefaultGlobalConfig)
{
    const GlobalConfig g;
    const auto& gen = g.sGeneralConfig;
    const auto& out = g.sDragDropConfig.sAppToOutside;
    const auto& in = g.sDragDropConfig.sOutsideToApp;
    const auto& pkg = g.sPackageConfig;
    const auto& cmp = g.sCompressConfig;
    const auto& unc = g.sUncompressConfig;
    const auto& last = g.sUserLastSelect;
    // Both drag directions expect the same three defaults. Package, compress and uncompress share
    // their saveway, savepath, audioindex, deletesource and showinfinder defaults.
    const DefaultCase cases[] = {
        {"general.successNotify", gen.bSuccessNotify, true},
        {"general.failNotify", gen.bFailNotify, true},
        {"general.showStatusbar", gen.bShowStatusBar, false},
        {"general.runAtStartup", gen.bRunAtStartup, false},
        {"general.miniAtRun", gen.bMiniAtRun, false},
        {"general.saveIgnoreExtension", gen.bSaveIgnoreExtension, true},
        {"out.archive", raw(out.iArchiveDragWay), raw(ArchiveFileDragWay::uncompressOnly)},
        {"out.normal", raw(out.iNorArchiveDragWay), raw(NorArchiveFileDragWay::compress)},
        {"out.mixed", raw(out.iMixFileDragWay), raw(NorArchiveFileDragWay::copy)},
        {"in.archive", raw(in.iArchiveDragWay), raw(ArchiveFileDragWay::uncompressOnly)},
        {"in.normal", raw(in.iNorArchiveDragWay), raw(NorArchiveFileDragWay::compress)},
        {"in.mixed", raw(in.iMixFileDragWay), raw(NorArchiveFileDragWay::copy)},
        {"package.format", raw(pkg.iFormat), raw(CompressFormat::zip)},
        {"package.saveway", raw(pkg.iSaveWay), raw(SaveWay::sameToSource)},
        {"package.savepath", pkg.strSavePath, QString()},
        {"package.audioindex", pkg.iAudioIndex, qint64(1)},
        {"package.deletesource", pkg.bDeleteSource, false},
        {"package.showinfinder", pkg.bShowInFinder, true},
        {"compress.format", raw(cmp.iFormat), raw(CompressFormat::zip)},
        {"compress.model", raw(cmp.iModel), raw(CompressModel::normal)},
        {"compress.saveway", raw(cmp.iSaveWay), raw(SaveWay::sameToSource)},
        {"compress.savepath", cmp.strSavePath, QString()},
        {"compress.audioindex", cmp.iAudioIndex, qint64(1)},
        {"compress.deletesource", cmp.bDeleteSource, false},
        {"compress.showinfinder", cmp.bShowInFinder, true},
        {"uncompress.saveway", raw(unc.iSaveWay), raw(SaveWay::sameToSource)},
        {"uncompress.savepath", unc.strSavePath, QString()},
        {"uncompress.audioindex", unc.iAudioIndex, qint64(1)},
        {"uncompress.deletesource", unc.bDeleteSource, false},
        {"uncompress.showinfinder", unc.bShowInFinder, true},
        {"last.compress", last.strCompressStorePath, QString()},
        {"last.uncompress", last.strUncompressStorePath, QString()},
        {"last.package", last.strPackageStorePath, QString()},
        {"last.image", last.strImageStorePath, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(SettingsDefaults, DesignatedFieldsKeepTheOtherDefaults)
{
    // Designators must follow declaration order, so this line also fixes that iModel comes before
    // strSavePath and bDeleteSource. Unnamed fields keep their member defaults, as the iFormat and
    // bShowInFinder checks show.
    const CompressConfig c{.iModel = CompressModel::ultra, .strSavePath = {}, .bDeleteSource = true};
    EXPECT_EQ(c.iFormat, CompressFormat::zip);
    EXPECT_EQ(c.iModel, CompressModel::ultra);
    EXPECT_TRUE(c.bDeleteSource);
    EXPECT_TRUE(c.bShowInFinder);
}

TEST(SettingsDefaults, GlobalValueIsOneObjectAndCopiesAreIndependent)
{
    // _G_ and globalConfig() name one object, so a write through either is seen through the other.
    EXPECT_EQ(&_G_, &globalConfig());
    // Copies taken out of _G_ are independent of it.
    PackageConfig copy = _G_.sPackageConfig;
    copy.strSavePath = QStringLiteral("/elsewhere");
    EXPECT_NE(_G_.sPackageConfig.strSavePath, copy.strSavePath);
}

// These are the key texts settings are read and written under, so changing one changes where a
// value is kept. The three deletsource constants share the text "deletesource" and differ only by
// their group key.
TEST(SettingsKeys, StoredKeyTexts)
{
    const std::pair<QString, const char*> cases[] = {
        {UserWorkspaceDirKey::groupkey, "workspacedir"},
        {UserGeneralConfigKey::groupkey, "general"},
        {UserGeneralConfigKey::showStatusbar, "showStatusbar"},
        {UserDragDropConfigKey::groupkey, "dragDrop"},
        {UserDragDropConfigKey::OutsideToAppMixFileDragWay, "OutsideToAppMixFileDragWay"},
        {UserPackageConfigKey::groupkey, "package"},
        {UserPackageConfigKey::deletsource, "deletesource"},
        {UserCompressConfigKey::deletsource, "deletesource"},
        {UserUncompressConfigKey::deletsource, "deletesource"},
        {UserCompressConfigKey::model, "model"},
        {UserUncompressConfigKey::groupkey, "uncompress"},
        {UserLastSelectKey::groupkey, "UserLastSelect"},
        {FileAccessConfigKey::groupkey, "FileAccessConfig"},
        {FileAccessConfigKey::accessPaths, "accessPaths"},
    };
    for (const auto& [key, text] : cases)
        EXPECT_EQ(key, QLatin1String(text));
}

// The units are powers of 1024: KSize is 2^10, MSize 2^20 and GSize 2^30.
TEST(SettingsDefaults, SizeUnitsAreBinary)
{
    struct Case {
        const char* unit;
        quint64 value;
        quint64 expected;
    };
    // 8 * GSize is 8589934592, above 2^32, so the product needs a 64-bit type.
    const Case cases[] = {
        {"KSize", KSize, 1024ull}, {"MSize", MSize, 1048576ull}, {"GSize", GSize, 1073741824ull},
        // A volume size of several gibibytes does not wrap.
        {"8 GSize", 8 * GSize, 8589934592ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(c.value, c.expected);
    }
}

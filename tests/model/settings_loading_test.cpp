/*
 * Checks how loadGlobalConfig turns whatever a MemorySettingsStore holds into a GlobalConfig. The
 * cases cover absent or mistyped groups, groups that are present but empty, single entries with
 * odd types or out-of-range numbers, entries placed in the wrong group, and stored sound names
 * matched against a sound list. Most tests go through load, which passes a fixed Downloads folder
 * and a sound count of five with no sound names, so the expected save folders and audio fallbacks
 * follow from those two constants. The table-driven tests build a fresh store for each row, so
 * rows cannot leak into one another.
 */
#include "model/memory_settings_store.h"
#include "model/settings_keys.h"
#include "model/settings_loading.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The folder the loader gets as its download location; tests expect it wherever a save folder is
// missing, empty or not text.
const QString kDownloads = QStringLiteral("/home/someone/Downloads");
// Sound count given to the loader: audio indexes 0 to 4 are kept, and 5 or anything negative falls
// back to 1.
constexpr qint64 kSoundCount = 5;

// Loads into a default GlobalConfig with the fixed folder and count; the sound-name list in the
// context is left empty.
GlobalConfig load(const MemorySettingsStore& store)
{
    GlobalConfig config;
    loadGlobalConfig(config, store, {kDownloads, kSoundCount, {}});
    return config;
}

// Every group key the loader reads, used below to fill each group with a non-dictionary value or
// with an empty dictionary.
const QStringList kGroups = {UserGeneralConfigKey::groupkey,    UserDragDropConfigKey::groupkey,
                             UserPackageConfigKey::groupkey,    UserCompressConfigKey::groupkey,
                             UserUncompressConfigKey::groupkey, UserLastSelectKey::groupkey};

}  // namespace

TEST(SettingsLoading, EmptyStoreKeepsEveryDefault)
{
    MemorySettingsStore store;
    // With nothing stored, every field keeps its record default; compare the test after next,
    // where an empty but present group switches to the per-entry fallbacks.
    EXPECT_EQ(load(store), GlobalConfig());
}

TEST(SettingsLoading, GroupKeyHoldingSomethingElseCountsAsMissing)
{
    MemorySettingsStore store;
    // A bare number stands where a dictionary belongs, so each group is expected to count as
    // absent rather than empty, and the whole result equals the default.
    for (const QString& group : kGroups)
        store.setValue(group, 7);
    // Replaces the package group with a string list to cover a second non-dictionary type.
    store.setValue(UserPackageConfigKey::groupkey, QStringList{QStringLiteral("a")});
    EXPECT_EQ(load(store), GlobalConfig());
}

TEST(SettingsLoading, EveryGroupPresentButEmptyTakesTheEntryFallbacks)
{
    MemorySettingsStore store;
    // An empty dictionary makes each group present, so the loader uses its per-entry fallbacks
    // instead of the record defaults.
    for (const QString& group : kGroups)
        store.setDictionary(group, {});
    const GlobalConfig g = load(store);

    // The brace lists compare positionally, so reordering fields in these records breaks these
    // expectations.
    EXPECT_EQ(g.sGeneralConfig, (GeneralConfig{true, true, false, false, false, true}));
    // Every drag way falls back to case 2, the mixture included (its record default is copy).
    const DragWayConfig twos{ArchiveFileDragWay::uncompressOnly, NorArchiveFileDragWay::compress,
                             NorArchiveFileDragWay::compress};
    EXPECT_EQ(g.sDragDropConfig.sAppToOutside, twos);
    EXPECT_EQ(g.sDragDropConfig.sOutsideToApp, twos);
    // An existing group reveals nothing unless told to, and saves to Downloads.
    EXPECT_EQ(g.sPackageConfig, (PackageConfig{CompressFormat::zip, SaveWay::sameToSource, kDownloads, 1, false, false, QString()}));
    EXPECT_EQ(g.sCompressConfig, (CompressConfig{CompressFormat::zip, CompressModel::normal, SaveWay::sameToSource,
                                                 kDownloads, 1, false, false, QString()}));
    EXPECT_EQ(g.sUncompressConfig, (UncompressConfig{SaveWay::sameToSource, kDownloads, 1, false, false, QString()}));
    // The last-select record keeps its plain default even when its group is present.
    EXPECT_EQ(g.sUserLastSelect, UserLastSelect());
}

// One stored entry per row; the row checks the field it lands in.
struct EntryCase {
    const char* name;
    QString group;
    QString entry;
    QVariant value;
    // Reads back the one field the entry should reach, as a QVariant so rows of different types
    // share one table.
    std::function<QVariant(const GlobalConfig&)> field;
    // Compared by QVariant equality, so the type matters: enums go through raw and audio indexes
    // are written as qint64.
    QVariant expected;
};

namespace {

// Turns an enum into its rawValue as a qint64 QVariant, so expected and actual enum values compare
// as plain integers.
template <typename E>
QVariant raw(E value)
{
    return QVariant::fromValue(qint64(rawValue(value)));
}

// One reader per checked field; enum fields pass through raw so they match the raw expectations in
// the table.
QVariant packageFormat(const GlobalConfig& g) { return raw(g.sPackageConfig.iFormat); }
QVariant compressFormat(const GlobalConfig& g) { return raw(g.sCompressConfig.iFormat); }
QVariant compressModel(const GlobalConfig& g) { return raw(g.sCompressConfig.iModel); }
QVariant packageSaveWay(const GlobalConfig& g) { return raw(g.sPackageConfig.iSaveWay); }
QVariant uncompressSaveWay(const GlobalConfig& g) { return raw(g.sUncompressConfig.iSaveWay); }
QVariant packageAudio(const GlobalConfig& g) { return g.sPackageConfig.iAudioIndex; }
QVariant compressAudio(const GlobalConfig& g) { return g.sCompressConfig.iAudioIndex; }
QVariant uncompressAudio(const GlobalConfig& g) { return g.sUncompressConfig.iAudioIndex; }
QVariant packagePath(const GlobalConfig& g) { return g.sPackageConfig.strSavePath; }
QVariant uncompressPath(const GlobalConfig& g) { return g.sUncompressConfig.strSavePath; }
QVariant failNotify(const GlobalConfig& g) { return g.sGeneralConfig.bFailNotify; }
QVariant successNotify(const GlobalConfig& g) { return g.sGeneralConfig.bSuccessNotify; }
QVariant statusBar(const GlobalConfig& g) { return g.sGeneralConfig.bShowStatusBar; }
QVariant outMix(const GlobalConfig& g) { return raw(g.sDragDropConfig.sAppToOutside.iMixFileDragWay); }
QVariant inArchive(const GlobalConfig& g) { return raw(g.sDragDropConfig.sOutsideToApp.iArchiveDragWay); }
QVariant inNormal(const GlobalConfig& g) { return raw(g.sDragDropConfig.sOutsideToApp.iNorArchiveDragWay); }
QVariant lastImage(const GlobalConfig& g) { return g.sUserLastSelect.strImageStorePath; }
QVariant lastCompress(const GlobalConfig& g) { return g.sUserLastSelect.strCompressStorePath; }
QVariant uncompressShow(const GlobalConfig& g) { return g.sUncompressConfig.bShowInFinder; }
QVariant compressDelete(const GlobalConfig& g) { return g.sCompressConfig.bDeleteSource; }

const QString kGeneral = UserGeneralConfigKey::groupkey;
const QString kDrag = UserDragDropConfigKey::groupkey;
const QString kPackage = UserPackageConfigKey::groupkey;
const QString kCompress = UserCompressConfigKey::groupkey;
const QString kUncompress = UserUncompressConfigKey::groupkey;
const QString kLast = UserLastSelectKey::groupkey;
// Latin-1 text helper that keeps the table rows short.
const QString s(const char* t) { return QString::fromLatin1(t); }

}  // namespace

TEST(SettingsLoading, EntryValuesTypesRangesAndCorrections)
{
    // Worked examples: audioindex 5 equals kSoundCount and falls back to 1, while 4 is kept. A
    // drag way of 9 or -1 names no case and gives case 2. Text such as "2" or "-1" is read as a
    // number before the range check. The integer 1 for showStatusbar gives false, and the text
    // "no" leaves successNotify true. The all-ones unsigned model falls back to normal, and the
    // misspelt deletsource key leaves deleteSource false.
    const EntryCase cases[] = {
        // General: failure notices are always on.
        {"failNotify false is corrected", kGeneral, s("failNotify"), false, failNotify, true},
        {"successNotify false is kept", kGeneral, s("successNotify"), false, successNotify, false},
        {"bool as INI text", kGeneral, s("showStatusbar"), s("true"), statusBar, true},
        {"integer where a bool belongs", kGeneral, s("showStatusbar"), 1, statusBar, false},
        {"text where a bool belongs", kGeneral, s("successNotify"), s("no"), successNotify, true},
        // Drag ways: a number naming no case gives case 2.
        {"mixture 9", kDrag, s("AppToOutsideMixFileDragWay"), 9, outMix, raw(NorArchiveFileDragWay::compress)},
        {"mixture 0 kept", kDrag, s("AppToOutsideMixFileDragWay"), 0, outMix, raw(NorArchiveFileDragWay::copy)},
        {"archive drop 4", kDrag, s("OutsideToAppArchiveFileDragWay"), 4, inArchive,
         raw(ArchiveFileDragWay::uncompressOnly)},
        {"archive drop 3 kept", kDrag, s("OutsideToAppArchiveFileDragWay"), 3, inArchive,
         raw(ArchiveFileDragWay::askMe)},
        {"normal drop -1", kDrag, s("OutsideToAppNorArchiveFileDragWay"), -1, inNormal,
         raw(NorArchiveFileDragWay::compress)},
        {"normal drop 4 as text", kDrag, s("OutsideToAppNorArchiveFileDragWay"), s("4"), inNormal,
         raw(NorArchiveFileDragWay::askMe)},
        // Package formats: only tar, zip and 7z survive.
        {"package tar", kPackage, s("format"), 0, packageFormat, raw(CompressFormat::tar)},
        {"package 7z", kPackage, s("format"), 2, packageFormat, raw(CompressFormat::_7z)},
        {"package xz", kPackage, s("format"), 3, packageFormat, raw(CompressFormat::zip)},
        {"package gzip", kPackage, s("format"), 4, packageFormat, raw(CompressFormat::zip)},
        {"package bzip2", kPackage, s("format"), 5, packageFormat, raw(CompressFormat::zip)},
        {"package 9", kPackage, s("format"), 9, packageFormat, raw(CompressFormat::zip)},
        {"package negative", kPackage, s("format"), -2, packageFormat, raw(CompressFormat::zip)},
        {"compress bzip2 kept", kCompress, s("format"), 5, compressFormat, raw(CompressFormat::bzip2)},
        {"compress 9", kCompress, s("format"), 9, compressFormat, raw(CompressFormat::zip)},
        {"compress 7z as text", kCompress, s("format"), s("2"), compressFormat, raw(CompressFormat::_7z)},
        {"model ultra kept", kCompress, s("model"), 5, compressModel, raw(CompressModel::ultra)},
        {"model 6", kCompress, s("model"), 6, compressModel, raw(CompressModel::normal)},
        {"model huge", kCompress, s("model"), QVariant::fromValue(~quint64(0)), compressModel,
         raw(CompressModel::normal)},
        // Save ways.
        {"saveway custom kept", kPackage, s("saveway"), 2, packageSaveWay, raw(SaveWay::custom)},
        {"saveway 3", kPackage, s("saveway"), 3, packageSaveWay, raw(SaveWay::sameToSource)},
        {"saveway negative", kUncompress, s("saveway"), -1, uncompressSaveWay, raw(SaveWay::sameToSource)},
        {"saveway negative text", kUncompress, s("saveway"), s("-1"), uncompressSaveWay, raw(SaveWay::sameToSource)},
        {"saveway askMe", kUncompress, s("saveway"), 1, uncompressSaveWay, raw(SaveWay::askMe)},
        // Sound indexes must fit the sound list.
        {"audio -1", kPackage, s("audioindex"), -1, packageAudio, qint64(1)},
        {"audio = list length", kCompress, s("audioindex"), kSoundCount, compressAudio, qint64(1)},
        {"audio = list length - 1", kUncompress, s("audioindex"), kSoundCount - 1, uncompressAudio,
         qint64(kSoundCount - 1)},
        {"audio 0 (mute) kept", kPackage, s("audioindex"), 0, packageAudio, qint64(0)},
        {"audio as text", kPackage, s("audioindex"), s("3"), packageAudio, qint64(3)},
        {"audio not a number", kPackage, s("audioindex"), s("loud"), packageAudio, qint64(1)},
        // Save folders: empty or not text gives Downloads.
        {"savepath empty", kPackage, s("savepath"), QString(), packagePath, kDownloads},
        {"savepath number", kUncompress, s("savepath"), 42, uncompressPath, kDownloads},
        {"savepath kept", kUncompress, s("savepath"), s("/data/out"), uncompressPath, s("/data/out")},
        // Flags.
        {"showinfinder true", kUncompress, s("showinfinder"), true, uncompressShow, true},
        {"deletesource true", kCompress, s("deletesource"), true, compressDelete, true},
        {"deletsource spelling is not a key", kCompress, s("deletsource"), true, compressDelete, false},
        // Last folders are text; a number falls back to empty.
        {"image folder", kLast, s("imageStorePath"), s("/pics"), lastImage, s("/pics")},
        {"compress folder number", kLast, s("compressStorePath"), 5, lastCompress, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySettingsStore store;
        // One group holding one entry, so every other field stays at its fallback and only the
        // read-back field is compared.
        store.setDictionary(c.group, {{c.entry, c.value}});
        EXPECT_EQ(c.field(load(store)), c.expected);
    }
}

TEST(SettingsLoading, FormatEntryInTheExtractGroupIsIgnored)
{
    MemorySettingsStore store;
    // Format 2 and model 5 in the extract group reach nowhere: the extract record shows only its
    // fallbacks and the compress record stays at its default.
    store.setDictionary(kUncompress, {{s("format"), 2}, {s("model"), 5}});
    const GlobalConfig g = load(store);
    EXPECT_EQ(g.sUncompressConfig, (UncompressConfig{SaveWay::sameToSource, kDownloads, 1, false, false, QString()}));
    EXPECT_EQ(g.sCompressConfig, CompressConfig());
}

TEST(SettingsLoading, LoadingWritesNothingBack)
{
    MemorySettingsStore store;
    const QVariantMap stored{{s("failNotify"), false}};
    store.setDictionary(kGeneral, stored);
    // The failNotify false that loading corrects to true must stay false in the store, and no
    // synchronize may happen.
    load(store);
    EXPECT_EQ(store.dictionary(kGeneral), stored);
    EXPECT_EQ(store.synchronizeCount(), 0);
}

TEST(SettingsLoading, AStoredSoundNameFindsItsSoundInTheListOfThisRun)
{
    // Index 0 and 1 are the fixed mute and default entries; the found sounds follow, sorted.
    const QStringList sounds{s("Mute"), s("Default"), s("alsa/Front_Center"), s("bell"), s("chime")};
    struct Case {
        const char* name;
        // Contents of the compress group for this row.
        QVariantMap stored;
        qint64 index;
        QString audioName;
    };
    // Worked examples: chime was stored at 2 but sits at 4 in sounds, so the name wins and the
    // index moves to 4. gong is absent, so the index falls back to 1 and the name clears. With no
    // name, index 3 holds and bell is filled in. Mute is the text at index 0 but does not match by
    // name, so index 1 stays with an empty name. Index 9 lies outside the five entries and gives
    // 1.
    const Case cases[] = {
        {"name and index agree", {{s("audioindex"), 3}, {s("audioname"), s("bell")}}, 3, s("bell")},
        {"a sound was added before it", {{s("audioindex"), 2}, {s("audioname"), s("chime")}}, 4, s("chime")},
        {"its sound is gone", {{s("audioindex"), 3}, {s("audioname"), s("gong")}}, 1, QString()},
        {"no name stored: the index holds", {{s("audioindex"), 3}}, 3, s("bell")},
        {"mute carries no name", {{s("audioindex"), 0}, {s("audioname"), QString()}}, 0, QString()},
        {"a name equal to a fixed entry's text", {{s("audioindex"), 1}, {s("audioname"), s("Mute")}}, 1, QString()},
        {"index out of range without a name", {{s("audioindex"), 9}}, 1, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySettingsStore store;
        store.setDictionary(kCompress, c.stored);
        GlobalConfig g;
        // Unlike load, passes the sound list itself, with its size as the count.
        loadGlobalConfig(g, store, {kDownloads, qint64(sounds.size()), sounds});
        EXPECT_EQ(g.sCompressConfig.iAudioIndex, c.index);
        EXPECT_EQ(g.sCompressConfig.strAudioName, c.audioName);
    }
}

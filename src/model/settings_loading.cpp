#include "model/settings_loading.h"

#include "model/settings_keys.h"

#include <limits>

namespace {

// Readers of one entry. A value the entry's type cannot take counts as absent. The INI store
// gives back every value as text, so booleans and integers are also accepted in their written
// text form; an integer is never taken as a boolean or the reverse.
class GroupReader {
public:
    explicit GroupReader(const QVariantMap& map) : m_map(map) {}

    bool boolean(const QString& key, bool fallback) const
    {
        const QVariant v = m_map.value(key);
        if (v.typeId() == QMetaType::Bool)
            return v.toBool();
        if (v.typeId() == QMetaType::QString) {
            if (v.toString() == QLatin1String("true"))
                return true;
            if (v.toString() == QLatin1String("false"))
                return false;
        }
        return fallback;
    }

    std::optional<qint64> signedInteger(const QString& key) const
    {
        const QVariant v = m_map.value(key);
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
            return v.toLongLong();
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
            if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                return std::nullopt;
            return qint64(v.toULongLong());
        case QMetaType::QString: {
            bool ok = false;
            const qint64 n = v.toString().toLongLong(&ok);
            return ok ? std::optional<qint64>(n) : std::nullopt;
        }
        default:
            return std::nullopt;
        }
    }

    // Negative numbers count as absent.
    std::optional<quint64> unsignedInteger(const QString& key) const
    {
        const QVariant v = m_map.value(key);
        if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong)
            return v.toULongLong();
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            const quint64 n = v.toString().toULongLong(&ok);
            if (ok && !v.toString().trimmed().startsWith(QLatin1Char('-')))
                return n;
        }
        const auto n = signedInteger(key);
        if (!n || *n < 0)
            return std::nullopt;
        return quint64(*n);
    }

    qint64 signedInteger(const QString& key, qint64 fallback) const { return signedInteger(key).value_or(fallback); }
    quint64 unsignedInteger(const QString& key, quint64 fallback) const
    {
        return unsignedInteger(key).value_or(fallback);
    }

    QString text(const QString& key, const QString& fallback) const
    {
        const QVariant v = m_map.value(key);
        return v.typeId() == QMetaType::QString ? v.toString() : fallback;
    }

    // A stored raw value turned into its case; a missing entry and a number that names no case
    // both give `fallback`.
    template <typename E>
    E signedCase(const QString& key, E fallback) const
    {
        return enumFromRaw<E>(signedInteger(key, rawValue(fallback))).value_or(fallback);
    }
    template <typename E>
    E unsignedCase(const QString& key, E fallback) const
    {
        return enumFromRaw<E>(unsignedInteger(key, rawValue(fallback))).value_or(fallback);
    }

private:
    const QVariantMap& m_map;
};

void loadGeneral(GeneralConfig& c, const GroupReader& r)
{
    using K = UserGeneralConfigKey;
    c.bSuccessNotify = r.boolean(K::successNotify, true);
    c.bFailNotify = r.boolean(K::failNotify, true);
    c.bShowStatusBar = r.boolean(K::showStatusbar, false);
    c.bRunAtStartup = r.boolean(K::runAtStartup, false);
    c.bMiniAtRun = r.boolean(K::miniAtRun, false);
    c.bSaveIgnoreExtension = r.boolean(K::saveIgnoreExtension, true);
    // Failure notices are always on: a failed operation must never pass silently.
    c.bFailNotify = true;
}

void loadDragDrop(DragDropConfig& c, const GroupReader& r)
{
    // A missing entry, or a number that names no case, gives case 2 of each enumeration.
    using K = UserDragDropConfigKey;
    const auto archive = ArchiveFileDragWay::uncompressOnly;
    const auto normal = NorArchiveFileDragWay::compress;
    c.sAppToOutside.iArchiveDragWay = r.signedCase(K::AppToOutsideArchiveFileDragWay, archive);
    c.sAppToOutside.iNorArchiveDragWay = r.signedCase(K::AppToOutsideNorArchiveFileDragWay, normal);
    c.sAppToOutside.iMixFileDragWay = r.signedCase(K::AppToOutsideMixFileDragWay, normal);
    c.sOutsideToApp.iArchiveDragWay = r.signedCase(K::OutsideToAppArchiveFileDragWay, archive);
    c.sOutsideToApp.iNorArchiveDragWay = r.signedCase(K::OutsideToAppNorArchiveFileDragWay, normal);
    c.sOutsideToApp.iMixFileDragWay = r.signedCase(K::OutsideToAppMixFileDragWay, normal);
}

// The entries and corrections shared by package, compress and extract.
template <typename Config>
void loadSaveEntries(Config& c, const GroupReader& r, const SettingsLoadContext& context)
{
    using K = UserSaveGroupKeys;
    c.iSaveWay = r.unsignedCase(K::saveway, SaveWay::sameToSource);
    c.strSavePath = r.text(K::savepath, context.strDownloadsPath);
    c.iAudioIndex = r.signedInteger(K::audioindex, kDefaultSoundIndex);
    c.strAudioName = r.text(K::audioname, QString());
    c.bDeleteSource = r.boolean(K::deletsource, false);
    c.bShowInFinder = r.boolean(K::showinfinder, false);
}

// The sound list is built anew at each start from the sound folders, so a sound added or
// removed since the last run moves the others: the stored name finds the sound again. Mute and
// default sit at fixed places and carry no name.
template <typename Config>
void correctSound(Config& c, const SettingsLoadContext& context)
{
    const QStringList& names = context.sSoundNames;
    if (names.isEmpty()) {
        if (c.iAudioIndex < 0 || c.iAudioIndex >= context.iSoundCount)
            c.iAudioIndex = kDefaultSoundIndex;
        return;
    }
    if (!c.strAudioName.isEmpty())
        c.iAudioIndex = names.indexOf(c.strAudioName, kDefaultSoundIndex + 1);
    if (c.iAudioIndex < 0 || c.iAudioIndex >= names.size())
        c.iAudioIndex = kDefaultSoundIndex;
    c.strAudioName = c.iAudioIndex > kDefaultSoundIndex ? names.at(c.iAudioIndex) : QString();
}

template <typename Config>
void correctSaveEntries(Config& c, const SettingsLoadContext& context)
{
    correctSound(c, context);
    if (c.strSavePath.isEmpty())
        c.strSavePath = context.strDownloadsPath;
}

void loadPackage(PackageConfig& c, const GroupReader& r, const SettingsLoadContext& context)
{
    loadSaveEntries(c, r, context);
    c.iFormat = r.unsignedCase(UserPackageConfigKey::format, CompressFormat::zip);
    // Packaging only writes formats without a compression stream of their own.
    if (c.iFormat != CompressFormat::tar && c.iFormat != CompressFormat::zip && c.iFormat != CompressFormat::_7z)
        c.iFormat = CompressFormat::zip;
    correctSaveEntries(c, context);
}

void loadCompress(CompressConfig& c, const GroupReader& r, const SettingsLoadContext& context)
{
    c.iFormat = r.unsignedCase(UserCompressConfigKey::format, CompressFormat::zip);
    c.iModel = r.unsignedCase(UserCompressConfigKey::model, CompressModel::normal);
    loadSaveEntries(c, r, context);
    correctSaveEntries(c, context);
}

void loadUncompress(UncompressConfig& c, const GroupReader& r, const SettingsLoadContext& context)
{
    loadSaveEntries(c, r, context);
    correctSaveEntries(c, context);
}

void loadUserLastSelect(UserLastSelect& c, const GroupReader& r)
{
    using K = UserLastSelectKey;
    c.strCompressStorePath = r.text(K::compressStorePath, QString());
    c.strUncompressStorePath = r.text(K::uncompressStorePath, QString());
    c.strPackageStorePath = r.text(K::packageStorePath, QString());
    c.strImageStorePath = r.text(K::imageStorePath, QString());
}

}  // namespace

void loadGlobalConfig(GlobalConfig& config, const SettingsStore& store, const SettingsLoadContext& context)
{
    if (const auto map = store.dictionary(UserGeneralConfigKey::groupkey))
        loadGeneral(config.sGeneralConfig, GroupReader(*map));
    if (const auto map = store.dictionary(UserDragDropConfigKey::groupkey))
        loadDragDrop(config.sDragDropConfig, GroupReader(*map));
    if (const auto map = store.dictionary(UserPackageConfigKey::groupkey))
        loadPackage(config.sPackageConfig, GroupReader(*map), context);
    if (const auto map = store.dictionary(UserCompressConfigKey::groupkey))
        loadCompress(config.sCompressConfig, GroupReader(*map), context);
    if (const auto map = store.dictionary(UserUncompressConfigKey::groupkey))
        loadUncompress(config.sUncompressConfig, GroupReader(*map), context);
    if (const auto map = store.dictionary(UserLastSelectKey::groupkey))
        loadUserLastSelect(config.sUserLastSelect, GroupReader(*map));
}

void initConfig(const SettingsLoadContext& context)
{
    loadGlobalConfig(_G_, settingsStore(), context);
}

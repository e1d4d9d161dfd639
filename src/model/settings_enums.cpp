/*
 * Maps each drag choice to its localized label through a table of message keys per enumeration.
 */
#include "model/settings_enums.h"

#include "model/strings.h"

// Label keys indexed by raw value.

QString text(ArchiveFileDragWay way)
{
    static constexpr const char* keys[] = {"msg.copy", "msg.move", "msg.extractOnly", "msg.alwaysAsk"};
    // Stops the build when a case is added without a label key, so indexing stays in range.
    static_assert(std::size(keys) == EnumeratableEnumType<ArchiveFileDragWay>::allValues.size());
    return localizedString(QLatin1String(keys[rawValue(way)]));
}

QString text(NorArchiveFileDragWay way)
{
    static constexpr const char* keys[] = {"msg.copy", "msg.move", "msg.compress", "msg.package", "msg.alwaysAsk"};
    static_assert(std::size(keys) == EnumeratableEnumType<NorArchiveFileDragWay>::allValues.size());
    return localizedString(QLatin1String(keys[rawValue(way)]));
}

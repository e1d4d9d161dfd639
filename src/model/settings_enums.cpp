#include "model/settings_enums.h"

#include "model/strings.h"

QString text(ArchiveFileDragWay way)
{
    switch (way) {
    case ArchiveFileDragWay::copy:
        return localizedString(QStringLiteral("msg.copy"));
    case ArchiveFileDragWay::move:
        return localizedString(QStringLiteral("msg.move"));
    case ArchiveFileDragWay::uncompressOnly:
        return localizedString(QStringLiteral("msg.extractOnly"));
    case ArchiveFileDragWay::askMe:
        break;
    }
    return localizedString(QStringLiteral("msg.alwaysAsk"));
}

QString text(NorArchiveFileDragWay way)
{
    switch (way) {
    case NorArchiveFileDragWay::copy:
        return localizedString(QStringLiteral("msg.copy"));
    case NorArchiveFileDragWay::move:
        return localizedString(QStringLiteral("msg.move"));
    case NorArchiveFileDragWay::compress:
        return localizedString(QStringLiteral("msg.compress"));
    case NorArchiveFileDragWay::package:
        return localizedString(QStringLiteral("msg.package"));
    case NorArchiveFileDragWay::askMe:
        break;
    }
    return localizedString(QStringLiteral("msg.alwaysAsk"));
}

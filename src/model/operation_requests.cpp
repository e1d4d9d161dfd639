/*
 * Picks the unit letter of the engine's volume size switch.
 */
#include "model/operation_requests.h"

QString getVolumeUnitName(quint64 iUnit)
{
    switch (iUnit) {
    case 1:
        return QStringLiteral("m");
    case 2:
        return QStringLiteral("g");
    default:
        // Unit 0 and any unknown value fall to kilobytes.
        return QStringLiteral("k");
    }
}

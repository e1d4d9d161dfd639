#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Dates as the rows and the preview show them: "yyyy-MM-dd HH:mm:ss" in the system time zone.

// "" for no date. With bNeedGMTConvert the date is first moved forward by the system time zone's offset
// from GMT at the current moment (not at the date), which is what the preview's file information shows.
QString globalConvertToLocalDate(const std::optional<QDateTime>& date, bool bNeedGMTConvert = true);

// The date in the system time zone with a Qt date-time pattern.
QString globalConvertDateToString(const QDateTime& date, const QString& format);

// The date moved back (global) or forward (local) by the system time zone's offset from GMT at that date
// (its own daylight-saving state, not today's).
QDateTime toGlobalTime(const QDateTime& date);
QDateTime toLocalTime(const QDateTime& date);

/*
 * Formats dates as text and moves them by the system time zone's offset from UTC.
 * globalConvertToLocalDate can shift a date first and then formats it through
 * globalConvertDateToString. toGlobalTime and toLocalTime apply opposite signs of the offset in
 * effect at the date.
 */
#include "services/date_text.h"

#include <QLocale>
#include <QTimeZone>

QString globalConvertDateToString(const QDateTime& date, const QString& format)
{
    // The C locale keeps the digits ASCII whatever the user's locale.
    return QLocale::c().toString(date.toLocalTime(), format);
}

QString globalConvertToLocalDate(const std::optional<QDateTime>& date, bool bNeedGMTConvert)
{
    if (!date || !date->isValid())
        return QString();
    QDateTime shown = *date;
    // The offset is taken now, not at the date: in a UTC+1 winter, a summer date is moved by 3600
    // seconds.
    if (bNeedGMTConvert)
        shown = shown.addSecs(QTimeZone::systemTimeZone().offsetFromUtc(QDateTime::currentDateTime()));
    return globalConvertDateToString(shown, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime toGlobalTime(const QDateTime& date)
{
    return date.addSecs(-QTimeZone::systemTimeZone().offsetFromUtc(date));
}

QDateTime toLocalTime(const QDateTime& date)
{
    return date.addSecs(QTimeZone::systemTimeZone().offsetFromUtc(date));
}

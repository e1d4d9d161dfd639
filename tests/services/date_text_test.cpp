#include "services/date_text.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <ctime>

namespace {

// Sets TZ for one test and restores it afterwards.
class ZoneScope
{
public:
    explicit ZoneScope(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old, m_had = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_old;
    bool m_had = false;
};

TEST(DateText, AbsentDateGivesEmptyText)
{
    EXPECT_EQ(globalConvertToLocalDate(std::nullopt), QString());
    EXPECT_EQ(globalConvertToLocalDate(std::nullopt, false), QString());
}

TEST(DateText, WallClockAndShiftedByTheCurrentOffset)
{
    ZoneScope zone("Etc/GMT-2");  // POSIX sign: two hours east of GMT, no daylight saving
    // A July and a January date: the shift is the zone's offset now, whatever the date's own season.
    for (const char* utc : {"2021-07-01T10:00:00Z", "2021-01-15T23:30:05Z"}) {
        SCOPED_TRACE(utc);
        const QDateTime date = QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODate);
        ASSERT_TRUE(date.isValid());
        const QDateTime wall = date.toTimeZone(QTimeZone(2 * 3600));
        EXPECT_EQ(globalConvertToLocalDate(date, false), wall.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        EXPECT_EQ(globalConvertToLocalDate(date), wall.addSecs(7200).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
}

TEST(DateText, GlobalAndLocalTimeMoveByTheOffsetAtTheDate)
{
    // The offset is the zone's at the date itself: a summer date in Berlin moves by two hours even in
    // winter, a winter date by one.
    struct Case { const char* zone; const char* utc; int offsetHours; };
    const Case cases[] = {
        {"Etc/GMT+5", "2022-03-04T05:06:07Z", -5},
        {"Europe/Berlin", "2021-07-01T10:00:00Z", 2},
        {"Europe/Berlin", "2021-01-15T23:30:05Z", 1},
        {"UTC", "2021-07-01T10:00:00Z", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.utc);
        ZoneScope zone(c.zone);
        const QDateTime date = QDateTime::fromString(QString::fromLatin1(c.utc), Qt::ISODate);
        ASSERT_TRUE(date.isValid());
        EXPECT_EQ(toGlobalTime(date), date.addSecs(-c.offsetHours * 3600));
        EXPECT_EQ(toLocalTime(date), date.addSecs(c.offsetHours * 3600));
    }
    ZoneScope zone("Etc/GMT+5");
    const QDateTime date = QDateTime::fromString(QStringLiteral("2022-03-04T05:06:07Z"), Qt::ISODate);
    EXPECT_EQ(globalConvertDateToString(date, QStringLiteral("yyyy/MM/dd HH")), QStringLiteral("2022/03/04 00"));
}

}  // namespace

/*
 * Checks how OLE dates, which count days from 1899-12-30 with the time of day as a fraction, are
 * built from calendar fields and written as text. Most tests make a date with oleDateFromFields,
 * pass it through timeText and compare the result with a literal or with text put together by
 * digits. The unit characters are spelled as GBK bytes, so the expectations do not depend on the
 * source file's charset. The tests share constants only, so they can run in any order.
 */
#include "common/time_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>

namespace goods {
namespace {

// GBK: 年 C4EA, 月 D4C2, 日 C8D5, 时 CAB1, 分 B7D6, 秒 C3EB.
const std::string kYear = "\xC4\xEA";
const std::string kMonth = "\xD4\xC2";
const std::string kDay = "\xC8\xD5";
const std::string kHour = "\xCA\xB1";
const std::string kMinute = "\xB7\xD6";
const std::string kSecond = "\xC3\xEB";

// The format may take at most three ints, in the order given; since it arrives at run time, a
// mismatch may go unnoticed by the compiler. Text over 63 characters would be cut, not overflow
// the buffer.
std::string digits(const char* format, int a, int b, int c) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

TEST(TimeText, StylesPartsAndClocks) {
    const double morning = oleDateFromFields(2024, 1, 2, 3, 4, 5);
    const double afternoon = oleDateFromFields(2024, 1, 2, 13, 4, 5);
    const double midnight = oleDateFromFields(2024, 1, 2, 0, 0, 0);
    // Hour 0 is the case where a plain hour modulo 12 would print 00 instead of 12.
    const double halfPastMidnight = oleDateFromFields(2024, 1, 2, 0, 30, 0);
    const double noon = oleDateFromFields(2024, 1, 2, 12, 15, 0);
    struct Case {
        double time;
        // 0 writes the GBK unit characters, 1 dashes and colons, 2 slashes in the date and the
        // time alike, 3 digits alone, without even the space between date and time.
        int style;
        // 0 is date and time, 1 the date, 2 month and day, 3 the time, 4 hour and minute, 5 minute
        // and second.
        int part;
        int clock;
        std::string expected;
    };
    const Case cases[] = {
        {morning, 1, 0, 2, "2024-01-02 03:04:05"},
        {afternoon, 1, 0, 2, "2024-01-02 13:04:05"},
        {midnight, 1, 0, 2, "2024-01-02 00:00:00"},
        {afternoon, 2, 0, 2, "2024/01/02 13/04/05"},
        {afternoon, 3, 0, 2, "20240102130405"},
        {afternoon, 0, 0, 2,
         "2024" + kYear + "01" + kMonth + "02" + kDay + " 13" + kHour + "04" + kMinute + "05" + kSecond},
        {afternoon, 0, 1, 2, "2024" + kYear + "01" + kMonth + "02" + kDay},
        {afternoon, 1, 1, 2, "2024-01-02"},
        {afternoon, 3, 1, 2, "20240102"},
        {afternoon, 2, 2, 2, "01/02"},
        {afternoon, 0, 2, 2, "01" + kMonth + "02" + kDay},
        {afternoon, 3, 2, 2, "0102"},
        {afternoon, 1, 3, 2, "13:04:05"},
        {afternoon, 2, 4, 2, "13/04"},
        {afternoon, 0, 4, 2, "13" + kHour + "04" + kMinute},
        {afternoon, 0, 5, 2, "04" + kMinute + "05" + kSecond},
        {afternoon, 3, 5, 2, "0405"},
        // The 12-hour clock has no AM/PM marker; midnight and noon read as 12.
        {afternoon, 1, 3, 1, "01:04:05"},
        {afternoon, 0, 3, 1, "01" + kHour + "04" + kMinute + "05" + kSecond},
        {halfPastMidnight, 1, 3, 1, "12:30:00"},
        {noon, 1, 4, 1, "12:15"},
        {morning, 1, 3, 1, "03:04:05"},
        // Any other clock takes the regional setting, 24-hour here.
        {afternoon, 1, 3, 0, "13:04:05"},
        {afternoon, 1, 3, 7, "13:04:05"},
        // Styles outside 0..3 and parts outside 0..5 are written as 0.
        {afternoon, 7, 3, 2, "13" + kHour + "04" + kMinute + "05" + kSecond},
        {afternoon, -1, 1, 2, "2024" + kYear + "01" + kMonth + "02" + kDay},
        {afternoon, 1, 9, 2, "2024-01-02 13:04:05"},
        {afternoon, 1, -1, 2, "2024-01-02 13:04:05"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timeText(c.time, c.style, c.part, c.clock), c.expected)
            << "style " << c.style << " part " << c.part << " clock " << c.clock;
    }
}

TEST(TimeText, OptionsStructMatchesPositionalForm) {
    const double time = oleDateFromFields(2024, 5, 6, 15, 4, 5);
    EXPECT_EQ(timeText({.time = time}),
              "2024" + kYear + "05" + kMonth + "06" + kDay + " 15" + kHour + "04" + kMinute + "05" + kSecond);
    // Only the hour differs from the text above: 15 reads as 03.
    EXPECT_EQ(timeText({.time = time, .clock = kClock12Hour}),
              "2024" + kYear + "05" + kMonth + "06" + kDay + " 03" + kHour + "04" + kMinute + "05" + kSecond);
    // Neither side names a clock, so this also ties the two forms' defaults together.
    EXPECT_EQ(timeText({.time = time, .style = 1, .part = 4}), timeText(time, 1, 4));
}

// Known OLE dates, not derived from the code under test.
TEST(OleDate, KnownDays) {
    struct Case {
        int year, month, day;
        double ole;
    };
    const Case cases[] = {
        {1899, 12, 30, 0.0},    {1899, 12, 31, 1.0},       {1900, 1, 1, 2.0},
        {1900, 2, 28, 60.0},    {1900, 3, 1, 61.0},  // 1900 was no leap year
        {1970, 1, 1, 25569.0},  {2000, 2, 29, 36585.0},    {2024, 1, 1, 45292.0},
        {100, 1, 1, -657434.0}, {9999, 12, 31, 2958465.0}, {1899, 12, 29, -1.0},
    };
    for (const Case& c : cases) {
        // Exact comparison is right here, because a double holds whole day numbers of this size
        // without rounding.
        EXPECT_EQ(oleDateFromFields(c.year, c.month, c.day, 0, 0, 0), c.ole) << c.year << "-" << c.month;
        EXPECT_EQ(timeText(c.ole, 1, 1), digits("%04d-%02d-%02d", c.year, c.month, c.day));
    }
}

TEST(OleDate, BeforeDayZeroTheFractionStillCountsForwards) {
    EXPECT_EQ(oleDateFromFields(1899, 12, 29, 6, 0, 0), -1.25);
    EXPECT_EQ(timeText(-1.25, 1, 0, 2), "1899-12-29 06:00:00");
    EXPECT_EQ(timeText(-0.25, 1, 0, 2), "1899-12-30 06:00:00");
    EXPECT_EQ(timeText(-657434.75, 1, 0, 2), "0100-01-01 18:00:00");
}

// Every day of a full 400-year cycle (so every leap-year rule), checked against a plain
// day-by-day calendar walk.
TEST(OleDate, CalendarWalkOverFourCenturies) {
    int year = 1800;
    int month = 1;
    int day = 1;
    const auto daysIn = [](int y, int m) {
        static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        return m == 2 && leap ? 29 : kDays[m - 1];
    };
    const double first = oleDateFromFields(1800, 1, 1, 0, 0, 0);
    // 400 years of 365 days plus 97 leap days make 146097. Starting in 1800, the walk crosses day
    // zero, so negative and positive day numbers are both covered.
    for (int offset = 0; offset < 146097; ++offset) {
        const double ole = first + offset;
        const std::string expected = digits("%04d%02d%02d", year, month, day);
        // ASSERT stops at the first wrong day; one error in the calendar would otherwise be
        // reported for thousands of days.
        ASSERT_EQ(timeText(ole, 3, 1), expected) << "OLE day " << ole;
        ASSERT_EQ(oleDateFromFields(year, month, day, 0, 0, 0), ole) << expected;
        if (++day > daysIn(year, month)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    // The walk steps on after its last check, so it ends on 2200-01-01.
    EXPECT_EQ(year, 2200);
}

TEST(OleDate, RoundsToTheNearestSecond) {
    const double day = oleDateFromFields(2024, 1, 2, 0, 0, 0);
    const double oneSecond = 1.0 / 86400.0;
    // Summing the parts in floating point lands a hair off the exact second.
    EXPECT_EQ(timeText(day + 13.0 / 24.0 + 4.0 / 1440.0 + 5.0 / 86400.0, 1, 3, 2), "13:04:05");
    const double exact = oleDateFromFields(2024, 1, 2, 13, 4, 5);
    // The closest double below the exact value: cutting the fraction off instead of rounding it
    // would give 13:04:04.
    EXPECT_EQ(timeText(std::nextafter(exact, 0.0), 1, 3, 2), "13:04:05");
    EXPECT_EQ(timeText(exact + 0.4 * oneSecond, 1, 3, 2), "13:04:05");
    EXPECT_EQ(timeText(exact - 0.4 * oneSecond, 1, 3, 2), "13:04:05");
    EXPECT_EQ(timeText(exact + 0.6 * oneSecond, 1, 3, 2), "13:04:06");
    // Rounding up past midnight moves the date too, before and after day zero.
    EXPECT_EQ(timeText(oleDateFromFields(2024, 12, 31, 23, 59, 59) + 0.6 * oneSecond, 1, 0, 2), "2025-01-01 00:00:00");
    // Day -1 at 86399.6 seconds rounds to 86400, so the date moves forward to day 0. Rounding the
    // number itself, about -1.999995, would go to -2, a day in the wrong direction.
    EXPECT_EQ(timeText(-1.0 - (86399.6 / 86400.0), 1, 0, 2), "1899-12-30 00:00:00");

    // Every second of a day, as a fraction computed in floating point.
    for (int second = 0; second < 86400; ++second) {
        const double time = day + second / 86400.0;
        // Second 3661, for example, must read 010101.
        ASSERT_EQ(timeText(time, 3, 3, 2), digits("%02d%02d%02d", second / 3600, second / 60 % 60, second % 60))
            << "second " << second;
    }
}

TEST(OleDate, OutsideYears100To9999GivesEmptyText) {
    const double inf = std::numeric_limits<double>::infinity();
    // NaN, the infinities and 1e300 fit no integer type, and converting them to one is undefined,
    // so the range has to be checked on the double.
    const double cases[] = {
        -657435.0,                      // 0099-12-31
        2958466.0,                      // 10000-01-01
        2958465.0 + 86399.6 / 86400.0,  // rounds up into 10000-01-01
        std::numeric_limits<double>::quiet_NaN(),
        inf,
        -inf,
        1e300,
        -1e300,
    };
    for (const double time : cases) {
        EXPECT_EQ(timeText(time, 1, 0, 2), "") << time;
    }
    // The last second and the first midnight of the range are still written.
    EXPECT_EQ(timeText(2958465.0 + 86399.0 / 86400.0, 1, 0, 2), "9999-12-31 23:59:59");
    EXPECT_EQ(timeText(-657434.0, 1, 0, 2), "0100-01-01 00:00:00");
}

// The current time agrees with the C library's local time (retried if a second boundary
// passes between the two readings).
TEST(OleDate, CurrentTimeIsLocalTime) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::time_t before = std::time(nullptr);
        const std::string text = timeText(currentOleDate(), 3, 0, 2);
        // With no time given, the options stand for the current moment.
        const std::string defaulted = timeText({.style = 3, .clock = 2});
        const std::time_t after = std::time(nullptr);
        // Equal readings before and after mean that both texts were made within that one second.
        if (before != after) continue;
        char expected[32];
        std::strftime(expected, sizeof expected, "%Y%m%d%H%M%S", std::localtime(&before));
        EXPECT_EQ(text, expected);
        EXPECT_EQ(defaulted, expected);
        return;
    }
    FAIL() << "the clock kept crossing second boundaries";
}

}  // namespace
}  // namespace goods

// Date and time as GBK text in a few fixed layouts, for folder names and status texts.
//
// Times are OLE automation dates: days since 1899-12-30 00:00 local time, the time of day as the
// fraction. Before that day the whole part counts backwards and the fraction still counts forwards
// (-1.25 is 1899-12-29 06:00).
#pragma once

#include <optional>
#include <string>

namespace goods {

// Separator styles.
//   0: "2024年05月06日 15时04分05秒"   1: "2024-05-06 15:04:05"
//   2: "2024/05/06 15/04/05"            3: "20240506150405"
// Any other style is written as style 0.
//
// Pieces, chosen by the part argument (any other value is written as 0):
//   0: date and time   1: date alone   2: month and day   3: time
//   4: hour and minute                 5: minute and second
//
// Clocks: kClock12Hour writes hours 01..12 without an AM/PM marker, kClock24Hour writes 00..23;
// any other value takes the regional setting, which is 24-hour on platforms without one.
inline constexpr int kClock12Hour = 1;
inline constexpr int kClock24Hour = 2;

struct TimeTextOptions {
    std::optional<double> time = std::nullopt;  // the current local time when empty
    int style = 0;
    int part = 0;
    int clock = 0;
};

// The time as text; "" when it lies outside the years 100 to 9999 or is not a number.
std::string timeText(const TimeTextOptions& options = {});
std::string timeText(double time, int style = 0, int part = 0, int clock = 0);

// The current local time, to the whole second.
double currentOleDate();

// The OLE date of a local calendar date and time; the fields must name a real one.
double oleDateFromFields(int year, int month, int day, int hour, int minute, int second);

}  // namespace goods

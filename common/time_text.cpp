#include "common/time_text.h"

#include <cmath>
#include <ctime>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "common/gbk.h"
#include "common/text.h"

namespace goods {
namespace {

// Day 0 of the OLE calendar, 1899-12-30, counted from 1970-01-01.
constexpr long long kOleEpochDays = -25569;
constexpr long long kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date. Counting years from March puts the leap
// day last, so the day of the year follows from the month by a linear formula; 400-year eras
// repeat exactly.
constexpr long long daysFromCivil(long long year, long long month, long long day) {
    year -= month <= 2 ? 1 : 0;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;  // 0..399
    const long long dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    long long year;
    long long month;
    long long day;
};

// The inverse of daysFromCivil.
constexpr CivilDate civilFromDays(long long days) {
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;                                                         // 0..146096
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;  // 0..399
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 = March
    const long long day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const long long month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

static_assert(daysFromCivil(1970, 1, 1) == 0);
static_assert(daysFromCivil(1899, 12, 30) == kOleEpochDays);
static_assert(civilFromDays(daysFromCivil(2000, 2, 29)).day == 29);

struct CalendarFields {
    long long year, month, day, hour, minute, second;
};

// Splits an OLE date into calendar fields, rounded to the nearest second (a time of day
// computed in floating point lands a hair below or above the whole second it stands for).
// Empty outside the years 100 to 9999, the range the Windows conversion accepts.
std::optional<CalendarFields> fieldsFromOleDate(double time) {
    // Far outside the accepted range: stop before the conversion to an integer could overflow.
    if (!std::isfinite(time) || std::fabs(time) > 1e7) return std::nullopt;
    const double whole = std::trunc(time);
    long long days = static_cast<long long>(whole);
    long long seconds = std::llround(std::fabs(time - whole) * static_cast<double>(kSecondsPerDay));
    if (seconds >= kSecondsPerDay) {  // rounded up into the next day, whatever the sign
        seconds -= kSecondsPerDay;
        ++days;
    }
    const CivilDate date = civilFromDays(days + kOleEpochDays);
    if (date.year < 100 || date.year > 9999) return std::nullopt;
    return CalendarFields{date.year, date.month, date.day, seconds / 3600, seconds / 60 % 60, seconds % 60};
}

// There is no regional 12/24-hour setting to read on the platforms this builds for.
bool regionalClockIs24Hour() { return true; }

void appendNumber(std::string& out, long long value, std::size_t minDigits) {
    const std::string digits = std::to_string(value);
    if (digits.size() < minDigits) out.append(minDigits - digits.size(), '0');
    out += digits;
}

// Writes a picture in the Windows date and time picture letters: yyyy year, MM month, dd day,
// hh hour 01..12, HH hour 00..23, mm minute, ss second; a doubled letter pads to two digits,
// a single one does not. Other characters are copied, double-byte ones whole, so a second byte
// is never read as a letter.
std::string formatPicture(std::string_view picture, const CalendarFields& fields) {
    std::string out;
    std::size_t i = 0;
    while (i < picture.size()) {
        const char letter = picture[i];
        if (static_cast<unsigned char>(letter) >= 0x80) {
            const std::size_t length = gbk::characterLength(picture, i);
            out.append(picture.substr(i, length));
            i += length;
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == letter) ++run;
        const std::size_t width = run >= 2 ? 2 : 1;
        switch (letter) {
            case 'y':
                if (run >= 3) {
                    appendNumber(out, fields.year, 4);
                } else {
                    appendNumber(out, fields.year % 100, width);
                }
                break;
            case 'M':
                appendNumber(out, fields.month, width);
                break;
            case 'd':
                appendNumber(out, fields.day, width);
                break;
            case 'h':
                appendNumber(out, fields.hour % 12 == 0 ? 12 : fields.hour % 12, width);
                break;
            case 'H':
                appendNumber(out, fields.hour, width);
                break;
            case 'm':
                appendNumber(out, fields.minute, width);
                break;
            case 's':
                appendNumber(out, fields.second, width);
                break;
            default:
                out.append(run, letter);
                break;
        }
        i += run;
    }
    return out;
}

// GBK: 年 C4EA, 月 D4C2, 日 C8D5, 时 CAB1, 分 B7D6, 秒 C3EB.
constexpr std::string_view kYear = "\xC4\xEA";
constexpr std::string_view kMonth = "\xD4\xC2";
constexpr std::string_view kDay = "\xC8\xD5";
constexpr std::string_view kHour = "\xCA\xB1";
constexpr std::string_view kMinute = "\xB7\xD6";
constexpr std::string_view kSecond = "\xC3\xEB";

struct StylePictures {
    std::string date, monthDay, time, hourMinute, minuteSecond;
};

StylePictures picturesFor(int style) {
    const auto join = [](std::initializer_list<std::string_view> pieces) {
        std::string text;
        for (std::string_view piece : pieces) text += piece;
        return text;
    };
    switch (style) {
        case 1:
            return {"yyyy-MM-dd ", "MM-dd", "hh:mm:ss", "hh:mm", "mm:ss"};
        case 2:
            return {"yyyy/MM/dd ", "MM/dd", "hh/mm/ss", "hh/mm", "mm/ss"};
        case 3:
            return {"yyyyMMdd", "MMdd", "hhmmss", "hhmm", "mmss"};
        default:
            return {join({"yyyy", kYear, "MM", kMonth, "dd", kDay, " "}), join({"MM", kMonth, "dd", kDay}),
                    join({"hh", kHour, "mm", kMinute, "ss", kSecond}), join({"hh", kHour, "mm", kMinute}),
                    join({"mm", kMinute, "ss", kSecond})};
    }
}

std::string trimBlanks(std::string_view text) { return std::string(trimmedText(text, " ")); }

}  // namespace

std::string timeText(const TimeTextOptions& options) {
    const double time = options.time ? *options.time : currentOleDate();
    const int style = options.style >= 0 && options.style <= 3 ? options.style : 0;
    const int part = options.part >= 0 && options.part <= 5 ? options.part : 0;

    StylePictures pictures = picturesFor(style);
    std::string datePicture;
    std::string timePicture;
    switch (part) {
        case 1:
            datePicture = trimBlanks(std::move(pictures.date));
            break;
        case 2:
            datePicture = std::move(pictures.monthDay);
            break;
        case 3:
            timePicture = std::move(pictures.time);
            break;
        case 4:
            timePicture = std::move(pictures.hourMinute);
            break;
        case 5:
            timePicture = std::move(pictures.minuteSecond);
            break;
        default:
            datePicture = std::move(pictures.date);
            timePicture = std::move(pictures.time);
            break;
    }

    const bool twentyFourHour =
        options.clock == kClock24Hour || (options.clock != kClock12Hour && regionalClockIs24Hour());
    if (twentyFourHour) timePicture = replaceAll(timePicture, "hh", "HH", true);

    const std::optional<CalendarFields> fields = fieldsFromOleDate(time);
    if (!fields) return {};
    return formatPicture(datePicture, *fields) + formatPicture(timePicture, *fields);
}

std::string timeText(double time, int style, int part, int clock) {
    return timeText(TimeTextOptions{time, style, part, clock});
}

double currentOleDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return oleDateFromFields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                             local.tm_sec);
}

double oleDateFromFields(int year, int month, int day, int hour, int minute, int second) {
    const long long days = daysFromCivil(year, month, day) - kOleEpochDays;
    const double fraction =
        static_cast<double>(hour * 3600LL + minute * 60LL + second) / static_cast<double>(kSecondsPerDay);
    // Before day 0 the fraction still counts forwards from the start of the day.
    const auto wholeDays = static_cast<double>(days);
    return days >= 0 ? wholeDays + fraction : wholeDays - fraction;
}

}  // namespace goods

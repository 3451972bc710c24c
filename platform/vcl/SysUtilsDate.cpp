// Dates and times of the runtime: days since 1899-12-30 with the time as the
// fraction of a day.
#include <sys/time.h>

#include <cmath>
#include <cstdio>
#include <ctime>

#include "SysUtils.h"

namespace {

constexpr int64_t kMSecsPerDay = 86400000;
constexpr int64_t kUnixDateDelta = 25569;  // 1970-01-01 as a day number

// Days from 1970-01-01 of a civil date, and back.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, so a leap day falls at the end of its year and needs no
    // special case. January and February therefore belong to the year before.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Division truncates toward zero, so negative years are
    // shifted first to round down and keep yoe within 0..399.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    // The day within the March-based year: (153 * n + 2) / 5 gives the days before month n, with
    // March as 0. That is 0 for March, 31 for April, 61 for May and 306 for January.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day count of 1970-01-01 on this scale: era 4, yoe 369 and doy 306 give 584388
    // + 135080, so that date answers 0.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365, so the last day of a leap year does not
    // spill into the next. For 1970-01-01, doe is 135080 and (135080 - 92 + 3 - 0) / 365 gives
    // 369.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the calendar year they were moved out of.
    year = static_cast<int>(y + (month <= 2));
}

// The month must already be 1..12, since it indexes the table.
int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// The whole days and the milliseconds of the day, as the runtime splits a
// date and time (rounded to the millisecond).
void Split(TDateTime dt, int64_t& days, int64_t& msec) {
    // Rounding the whole value at once lets a time just short of midnight carry into the next day,
    // instead of showing 24 hours or losing a millisecond to the binary fraction.
    int64_t total = std::llrint(dt * static_cast<double>(kMSecsPerDay));
    days = total / kMSecsPerDay;
    // The fraction counts forward from midnight even for negative days: -1.25 is day -1 at 06:00,
    // so its sign is dropped here.
    msec = (total < 0 ? -total : total) % kMSecsPerDay;
}

AnsiString Two(int v) {
    char b[16];
    snprintf(b, sizeof b, "%02d", v);
    return b;
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
    // The order of the tests matters: DaysInMonth may only be reached with a valid month. On
    // failure date is left untouched.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
    date = static_cast<double>(DaysFromCivil(year, month, day) + kUnixDateDelta);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& time) {
    if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 || msec < 0 ||
        msec >= 1000)
        return false;
    // At most 86399999, so the sum fits an int and the result stays below 1. 12:00 gives 43200000
    // / 86400000 = 0.5.
    time = static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + msec) / static_cast<double>(kMSecsPerDay);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime d;
    if (!TryEncodeDate(year, month, day, d)) throw EConvertError("Invalid argument to date encode");
    return d;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    TDateTime t;
    if (!TryEncodeTime(hour, minute, second, msec, t)) throw EConvertError("Invalid argument to time encode");
    return t;
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) {
    int64_t days, ms;
    Split(date, days, ms);
    CivilFromDays(days - kUnixDateDelta, year, month, day);
}

void DecodeTime(TDateTime time, int& hour, int& minute, int& second, int& msec) {
    int64_t days, ms;
    Split(time, days, ms);
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

int DayOfWeek(TDateTime date) {
    int64_t days, ms;
    Split(date, days, ms);
    // Day 0 (1899-12-30) was a Saturday.
    int64_t w = ((days - 1) % 7 + 7) % 7;  // 0 = Sunday
    return static_cast<int>(w) + 1;
}

TDateTime Now() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    time_t t = tv.tv_sec;
    tm local{};
    localtime_r(&t, &local);
    // The seconds are capped because localtime_r may answer 60 for a leap second, which EncodeTime
    // would reject with an exception.
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(tv.tv_usec / 1000));
}

// Date and Time each read the clock anew; a matching pair has to come from a single Now().
TDateTime Date() { return std::floor(Now()); }
TDateTime Time() { return Frac(Now()); }

TDateTime UnixToDateTime(int64_t seconds) {
    return static_cast<double>(kUnixDateDelta) + static_cast<double>(seconds) / 86400.0;
}

int64_t DateTimeToUnix(TDateTime dateTime) {
    // Rounds to the nearest second, because a second is not an exact binary fraction of a day and
    // truncation could answer one too few.
    return std::llround((dateTime - static_cast<double>(kUnixDateDelta)) * 86400.0);
}

AnsiString FormatDateTime(const AnsiString& format, TDateTime dt) {
    const TFormatSettings& fs = FormatSettings;
    int year, month, day, hour, minute, second, msec;
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, minute, second, msec);
    // ms is the time of the whole day, needed for the midnight test under "c"; msec holds only the
    // part below a second.
    int64_t days, ms;
    Split(dt, days, ms);

    // Hours are shown on the 12-hour clock when the format has an AM/PM part.
    AnsiString upperFormat = UpperCase(format);
    // The whole format is searched beforehand because the hour usually stands before its marker,
    // as in "h:nn am/pm".
    bool twelve = upperFormat.find("AM/PM") != AnsiString::npos || upperFormat.find("A/P") != AnsiString::npos ||
                  upperFormat.find("AMPM") != AnsiString::npos;

    AnsiString out;
    char lastToken = 0;
    size_t i = 0, n = format.size();
    // Measures the run of one letter at i in either case and moves i past it; c must be upper
    // case.
    auto count = [&](char c) {
        size_t k = i;
        while (k < n && UpCase(format[k]) == c) ++k;
        size_t r = k - i;
        i = k;
        return static_cast<int>(r);
    };
    auto iequals = [&](size_t at, const char* text) {
        for (size_t k = 0; text[k]; ++k)
            if (at + k >= n || UpCase(format[at + k]) != text[k]) return false;
        return true;
    };
    while (i < n) {
        char c = format[i];
        char u = UpCase(c);
        switch (u) {
            case '"':
            case '\'': {
                // Only the same kind of quote closes the text, so the other kind can stand inside
                // it. Unterminated text runs to the end.
                size_t end = format.find(c, i + 1);
                if (end == AnsiString::npos) end = n;
                out += format.substr(i + 1, end - i - 1);
                i = end < n ? end + 1 : n;
                break;
            }
            case 'C':
                ++i;
                // The settings' formats are expanded by recursion, so ShortDateFormat must not
                // itself hold an unquoted "c" or "ddddd", or the calls would never end.
                out += FormatDateTime(fs.ShortDateFormat, dt);
                if (ms != 0) out += " " + FormatDateTime(fs.LongTimeFormat, dt);
                break;
            case 'Y': {
                int k = count('Y');
                out += k <= 2 ? Two(year % 100) : std::to_string(year);
                lastToken = 'Y';
                break;
            }
            case 'M': {
                int k = count('M');
                // Separators and quoted text leave lastToken alone, so in "hh:mm" the "mm" still
                // follows the hour and means minutes. Three or more letters remain a month name.
                if (lastToken == 'H' && k <= 2) {
                    out += k == 1 ? std::to_string(minute) : Two(minute);
                } else {
                    switch (k) {
                        case 1: out += std::to_string(month); break;
                        case 2: out += Two(month); break;
                        case 3: out += fs.ShortMonthNames[month - 1]; break;
                        default: out += fs.LongMonthNames[month - 1]; break;
                    }
                }
                lastToken = 'M';
                break;
            }
            case 'D': {
                int k = count('D');
                int dow = DayOfWeek(dt) - 1;
                switch (k) {
                    case 1: out += std::to_string(day); break;
                    case 2: out += Two(day); break;
                    case 3: out += fs.ShortDayNames[dow]; break;
                    case 4: out += fs.LongDayNames[dow]; break;
                    case 5: out += FormatDateTime(fs.ShortDateFormat, dt); break;
                    default: out += FormatDateTime(fs.LongDateFormat, dt); break;
                }
                lastToken = 'D';
                break;
            }
            case 'H': {
                int k = count('H');
                int h = hour;
                if (twelve) {
                    // Hours 0 and 12 both show as 12, and 13 shows as 1.
                    h = hour % 12;
                    if (h == 0) h = 12;
                }
                out += k == 1 ? std::to_string(h) : Two(h);
                lastToken = 'H';
                break;
            }
            case 'N': {
                int k = count('N');
                out += k == 1 ? std::to_string(minute) : Two(minute);
                lastToken = 'N';
                break;
            }
            case 'S': {
                int k = count('S');
                out += k == 1 ? std::to_string(second) : Two(second);
                lastToken = 'S';
                break;
            }
            case 'Z': {
                int k = count('Z');
                char b[16];
                // Only three or more letters pad: 7 milliseconds are "7" for "z" and "007" for
                // "zzz".
                snprintf(b, sizeof b, k >= 3 ? "%03d" : "%d", msec);
                out += b;
                lastToken = 'Z';
                break;
            }
            case 'T': {
                int k = count('T');
                out += FormatDateTime(k == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, dt);
                // A time counts as an hour here, so a following "m" or "mm" is read as minutes.
                lastToken = 'H';
                break;
            }
            case 'A': {
                bool pm = hour >= 12;
                if (iequals(i, "AM/PM")) {
                    AnsiString t = pm ? "pm" : "am";
                    // The case of the first letter in the format decides the case of the marker;
                    // "ampm" takes its texts from the settings instead.
                    out += (c == 'A') ? UpperCase(t) : t;
                    i += 5;
                } else if (iequals(i, "A/P")) {
                    AnsiString t = pm ? "p" : "a";
                    out += (c == 'A') ? UpperCase(t) : t;
                    i += 3;
                } else if (iequals(i, "AMPM")) {
                    out += pm ? fs.TimePMString : fs.TimeAMString;
                    i += 4;
                } else {
                    out += c;
                    ++i;
                }
                break;
            }
            case '/':
                out += fs.DateSeparator;
                ++i;
                break;
            case ':':
                out += fs.TimeSeparator;
                ++i;
                break;
            default:
                out += c;
                ++i;
                break;
        }
    }
    return out;
}

AnsiString DateTimeToStr(TDateTime dateTime) { return FormatDateTime("c", dateTime); }
AnsiString DateToStr(TDateTime date) { return FormatDateTime(FormatSettings.ShortDateFormat, date); }
AnsiString TimeToStr(TDateTime time) { return FormatDateTime(FormatSettings.LongTimeFormat, time); }

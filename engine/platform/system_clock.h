// The system clock and time zone as the engine sees them: broken-down system times, file times, and a
// simulated clock and zone. The program never changes the host's clock or zone: setting the time or the zone
// moves our own offset and zone record, which the time values of engine/base (time_values.h, time_zones.h)
// read back. Any thread may call these; the simulated state is guarded by one lock.
#pragma once

#include <cstdint>
#include <string>

namespace orvan_platform {

// A broken-down system time, field for field the handheld's record (16-bit each). As a transition rule of a
// zone, year 0 means "every year": day is then the week of the month (1-4, 5 = last) of dayOfWeek (0 Sunday).
struct SystemTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t dayOfWeek = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};

// A time zone as the system describes it. Biases are minutes with UTC = local + bias (+ the standard or
// daylight bias while that period is in effect). The daylight date is given in standard local time, the
// standard date in daylight local time.
struct TimeZoneInfo {
    int32_t bias = 0;
    std::u16string standardName;
    SystemTime standardDate;
    int32_t standardBias = 0;
    std::u16string daylightName;
    SystemTime daylightDate;
    int32_t daylightBias = 0;
};

// What GetTimeZoneInfo answers about the present moment.
enum ZoneMode : int { kZoneUnknown = 0, kZoneStandard = 1, kZoneDaylight = 2 };

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kFileTimeAt1970 = 116444736000000000LL;

// File time (100 ns since 1601-01-01 UTC) of the fields; false when a field is out of range (month 1-12, day
// within the Gregorian month, hour 0-23, minute and second 0-59, milliseconds 0-999, year 1601-30827). The
// day of the week is ignored.
bool SystemTimeToFileTime(const SystemTime& st, int64_t& fileTime);
// Fields of a file time, day of the week included; false for a negative file time.
bool FileTimeToSystemTime(int64_t fileTime, SystemTime& st);

// The instant a zone rule names in the given year, as seconds since 1970 counted on the zone's local clock.
// Year 0 in the rule: the week-of-month form; else the rule's own date. False when the rule has no month.
bool TransitionLocalSeconds(const SystemTime& rule, int year, int64_t& localSeconds);

// The simulated system clock: the host's UTC plus the offset that SetSystemTimeUtc last left.
double SystemUtcSeconds();
// The machine's own UTC, which setting the simulated clock (from a receiver's fix, say) never moves: for the
// records of when something happened on this machine, such as the program log.
double MachineUtcSeconds();
void GetSystemTimeUtc(SystemTime& st);
// The system local time: the simulated UTC through the simulated zone.
void GetSystemTimeLocal(SystemTime& st);
// Set the simulated clock; false when the fields are invalid.
bool SetSystemTimeUtc(const SystemTime& st);
bool SetSystemTimeLocal(const SystemTime& st);

// The simulated zone: the host's zone until SetTimeZoneInfo gives one of our own. The answer is the mode of
// the present moment. While the host's zone is followed and it has no summer time, the daylight bias reads
// -60: the summer-time switch of the device is on until the program turns it off.
ZoneMode GetTimeZoneInfo(TimeZoneInfo& info);
bool SetTimeZoneInfo(const TimeZoneInfo& info);
// Local minus UTC, in seconds, at the given UTC instant under the simulated zone.
double LocalOffsetSeconds(double utcSeconds);

// Back to the host's clock and zone (start-up state; used by tests).
void ResetSimulatedClock();

} // namespace orvan_platform

// The simulated system clock and zone over the host's clock and tz database (see system_clock.h).
//
// Dates are converted with the proleptic Gregorian day count of civil dates (days from 1970-01-01), exact
// for every year the file times cover. The host's zone is read through localtime_r; its summer-time dates of
// the current year are found by scanning the year day by day and narrowing each change to the second.
#include "platform/system_clock.h"

#include <cmath>
#include <ctime>
#include <mutex>

namespace orvan_platform {

namespace {

// Keeps a simulated clock as a difference from the host's UTC, so a clock that has been set keeps
// running without a timer. Local time adds an offset taken either from the host's zone or from a
// zone stored by SetTimeZoneInfo, whose rules RuleMode evaluates for the instant in question. The
// difference and the zone share one state under one mutex; public functions take the lock, and
// OffsetUnlocked expects it to be held already. Field conversions go through day counts and whole
// seconds, and bad fields are rejected before the state is touched.
constexpr int64_t kTicksPerSecond = 10000000; // file time units per second
constexpr int64_t kSecondsPerDay = 86400;
constexpr int kMinYear = 1601;
// The last year that fits whole in a signed 64-bit count of 100 ns units from 1601.
constexpr int kMaxYear = 30827;
constexpr int32_t kDefaultDaylightBias = -60; // the device's summer-time switch, on
constexpr uint16_t kLastWeek = 5;             // week 5 of a rule: the last of the month

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1 to 12, since it indexes the table; callers check the month first.
int DaysInMonth(int y, int m) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days from 1970-01-01 to the civil date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // January and February count as months 10 and 11 of the previous year, which puts the leap day
    // at the year's end. For 1970-01-01 this gives year 1969, era 4, year of era 369 and day of
    // year 306; the sum is 719468, and the result 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same years starting in March. Day 0 gives era 4, day of
// era 135080, year of era 369, day 306 and mp 10, which is January 1; the last line then moves
// 1969 on to 1970.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// 0 Sunday ... 6 Saturday.
int DayOfWeek(int64_t days) {
    int64_t w = (days + 4) % 7; // 1970-01-01 was a Thursday
    // The remainder is negative for early days: day -5 gives -1, which becomes 6, a Saturday.
    return static_cast<int>(w < 0 ? w + 7 : w);
}

void SecondsToFields(int64_t secs, int ms, SystemTime& st) {
    // Rounds the day down for negative seconds too, so rest stays within 0 to 86399. Second -1
    // gives day -1 and rest 86399, that is 23:59:59.
    int64_t days = secs >= 0 ? secs / kSecondsPerDay : -((-secs + kSecondsPerDay - 1) / kSecondsPerDay);
    int64_t rest = secs - days * kSecondsPerDay;
    int y, m, d;
    CivilFromDays(days, y, m, d);
    st.year = static_cast<uint16_t>(y);
    st.month = static_cast<uint16_t>(m);
    st.day = static_cast<uint16_t>(d);
    st.dayOfWeek = static_cast<uint16_t>(DayOfWeek(days));
    st.hour = static_cast<uint16_t>(rest / 3600);
    st.minute = static_cast<uint16_t>(rest / 60 % 60);
    st.second = static_cast<uint16_t>(rest % 60);
    st.milliseconds = static_cast<uint16_t>(ms);
}

void SecondsToFields(double secs, SystemTime& st) {
    // floor keeps the fraction non-negative: -0.25 becomes second -1 and 750 ms.
    double whole = std::floor(secs);
    int ms = static_cast<int>((secs - whole) * 1000.0);
    // For a tiny negative value such as -1e-20 the subtraction rounds to 1.0, which would give
    // 1000 ms.
    if (ms > 999) ms = 999;
    SecondsToFields(static_cast<int64_t>(whole), ms, st);
}

bool FieldsToSeconds(const SystemTime& st, double& secs) {
    int64_t ft = 0;
    if (!SystemTimeToFileTime(st, ft)) return false;
    secs = static_cast<double>((ft - kFileTimeAt1970) / kTicksPerSecond) + st.milliseconds * 0.001;
    return true;
}

double HostUtcSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

bool HostLocal(int64_t utc, std::tm& out) {
    std::time_t t = static_cast<std::time_t>(utc);
    return localtime_r(&t, &out) != nullptr;
}

// Converts a u8 abbreviation of the host's zone (ASCII) to UTF-16.
std::u16string Widen(const char* s) {
    std::u16string w;
    for (; s && *s; ++s)
        w.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s)));
    return w;
}

// A change of the host's summer time inside (lo, hi]: the first second of the new state.
int64_t NarrowChange(int64_t lo, int64_t hi) {
    std::tm a{};
    HostLocal(lo, a);
    const int before = a.tm_isdst > 0;
    while (hi - lo > 1) {
        int64_t mid = lo + (hi - lo) / 2;
        std::tm t{};
        HostLocal(mid, t);
        if ((t.tm_isdst > 0) == before)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

// The rule form of a wall-clock instant: month, weekday, week of the month (5 when it is the last).
SystemTime RuleOf(int64_t wallSeconds) {
    SystemTime st;
    SecondsToFields(wallSeconds, 0, st);
    SystemTime rule = st;
    rule.year = 0;
    rule.day = static_cast<uint16_t>((st.day - 1) / 7 + 1);
    // Any day in the final seven of its month becomes week 5. October 25 would be week 4, but 25 +
    // 7 exceeds 31, so the rule says last; March 8 stays week 2.
    if (st.day + 7 > DaysInMonth(st.year, st.month)) rule.day = kLastWeek;
    return rule;
}

// The host's zone in the system's form, at the UTC instant now.
ZoneMode HostZoneInfo(int64_t now, TimeZoneInfo& info) {
    info = TimeZoneInfo();
    std::tm t{};
    if (!HostLocal(now, t)) return kZoneUnknown;
    const int year = t.tm_year + 1900;
    const int64_t start = DaysFromCivil(year, 1, 1) * kSecondsPerDay;
    const int64_t end = DaysFromCivil(year + 1, 1, 1) * kSecondsPerDay;
    long stdOff = 0, dstOff = 0;
    bool haveStd = false, haveDst = false;
    const char* stdName = nullptr;
    const char* dstName = nullptr;
    std::tm prev{};
    HostLocal(start, prev);
    // Samples one instant per UTC day; end is included so that a change during the last day is
    // seen too.
    for (int64_t s = start; s <= end; s += kSecondsPerDay) {
        std::tm cur{};
        if (!HostLocal(s, cur)) break;
        if (cur.tm_isdst > 0) {
            // The first summer day sampled supplies the offset and name; later days do not
            // overwrite them.
            if (!haveDst) dstOff = cur.tm_gmtoff, dstName = cur.tm_zone;
            haveDst = true;
        } else {
            if (!haveStd) stdOff = cur.tm_gmtoff, stdName = cur.tm_zone;
            haveStd = true;
        }
        if ((cur.tm_isdst > 0) != (prev.tm_isdst > 0) && s > start) {
            int64_t change = NarrowChange(s - kSecondsPerDay, s);
            std::tm before{};
            // With one hour east of UTC as standard time, a spring change at 01:00 UTC has 3600
            // before it and is recorded as 02:00. The autumn change at 01:00 UTC has 7200 before
            // it and is recorded as 03:00.
            HostLocal(change - 1, before);
            // The rule names the wall time just before the change, on the clock that was running then.
            if (cur.tm_isdst > 0)
                info.daylightDate = RuleOf(change + before.tm_gmtoff);
            else
                info.standardDate = RuleOf(change + before.tm_gmtoff);
        }
        prev = cur;
    }
    // If every sampled day was summer time, the current offset and name stand in for standard
    // time.
    if (!haveStd) stdOff = t.tm_gmtoff, stdName = t.tm_zone;
    // The bias is what must be added to local time to reach UTC, hence the reversed sign: 3600
    // seconds east gives -60.
    info.bias = static_cast<int32_t>(-stdOff / 60);
    info.standardName = Widen(stdName);
    info.daylightName = Widen(dstName);
    info.daylightBias = haveDst ? static_cast<int32_t>(-(dstOff - stdOff) / 60) : kDefaultDaylightBias;
    // Month 0 in both dates is what RuleMode reads as a zone without summer time.
    if (!haveDst) {
        info.daylightDate = SystemTime();
        info.standardDate = SystemTime();
        return kZoneUnknown;
    }
    return t.tm_isdst > 0 ? kZoneDaylight : kZoneStandard;
}

// The mode of a zone of our own at a UTC instant.
ZoneMode RuleMode(const TimeZoneInfo& z, int64_t utc) {
    if (z.daylightDate.month == 0 || z.standardDate.month == 0) return kZoneUnknown;
    SystemTime local;
    // The zone's base bias is enough here, as only the local year is used, to place both changes.
    SecondsToFields(utc - static_cast<int64_t>(z.bias) * 60, 0, local);
    int64_t d = 0, s = 0;
    if (!TransitionLocalSeconds(z.daylightDate, local.year, d) ||
        !TransitionLocalSeconds(z.standardDate, local.year, s))
        return kZoneUnknown;
    // Each date is on the clock running before its change, so the start of summer time uses the
    // standard bias and its end the daylight bias. With biases -60, 0 and -60, 02:00 in spring and
    // 03:00 in autumn both become 01:00 UTC.
    const int64_t dUtc = d + static_cast<int64_t>(z.bias + z.standardBias) * 60;
    const int64_t sUtc = s + static_cast<int64_t>(z.bias + z.daylightBias) * 60;
    if (dUtc < sUtc) return dUtc <= utc && utc < sUtc ? kZoneDaylight : kZoneStandard;
    // Summer time spans the new year here, as in the southern hemisphere, so the standard period
    // is the one tested.
    return sUtc <= utc && utc < dUtc ? kZoneStandard : kZoneDaylight;
}

struct SimulatedState {
    std::mutex mutex;
    double clockOffset = 0.0; // simulated minus host UTC, seconds
    bool ownZone = false;
    TimeZoneInfo zone;
};

SimulatedState& State() {
    static SimulatedState state;
    return state;
}

// Seconds to add to UTC for local time at that instant. The caller must hold the state's mutex,
// which is not recursive.
double OffsetUnlocked(const SimulatedState& st, double utc) {
    const int64_t whole = static_cast<int64_t>(std::floor(utc));
    if (!st.ownZone) {
        std::tm t{};
        return HostLocal(whole, t) ? static_cast<double>(t.tm_gmtoff) : 0.0;
    }
    const TimeZoneInfo& z = st.zone;
    switch (RuleMode(z, whole)) {
    case kZoneDaylight:
        return -60.0 * (z.bias + z.daylightBias);
    case kZoneStandard:
        return -60.0 * (z.bias + z.standardBias);
    // Without usable rules the base bias counts alone, without standardBias.
    default:
        return -60.0 * z.bias;
    }
}

} // namespace

bool SystemTimeToFileTime(const SystemTime& st, int64_t& fileTime) {
    if (st.year < kMinYear || st.year > kMaxYear || st.month < 1 || st.month > 12) return false;
    // Must follow the month check, because DaysInMonth indexes by month. dayOfWeek is not looked
    // at anywhere here.
    if (st.day < 1 || st.day > DaysInMonth(st.year, st.month)) return false;
    if (st.hour > 23 || st.minute > 59 || st.second > 59 || st.milliseconds > 999) return false;
    const int64_t days = DaysFromCivil(st.year, st.month, st.day);
    const int64_t secs = days * kSecondsPerDay + st.hour * 3600 + st.minute * 60 + st.second;
    fileTime = secs * kTicksPerSecond + static_cast<int64_t>(st.milliseconds) * 10000 + kFileTimeAt1970;
    return true;
}

bool FileTimeToSystemTime(int64_t fileTime, SystemTime& st) {
    if (fileTime < 0) return false;
    const int64_t rel = fileTime - kFileTimeAt1970;
    int64_t secs = rel / kTicksPerSecond;
    int64_t rest = rel % kTicksPerSecond;
    // Borrows one second so that the remainder is positive: one unit before 1970 becomes second -1
    // with 999 ms.
    if (rest < 0) {
        rest += kTicksPerSecond;
        --secs;
    }
    SecondsToFields(secs, static_cast<int>(rest / 10000), st);
    // st has been filled in even when the year is too late and the answer is false.
    return st.year <= kMaxYear;
}

bool TransitionLocalSeconds(const SystemTime& rule, int year, int64_t& localSeconds) {
    if (rule.month < 1 || rule.month > 12) return false;
    int day = rule.day;
    // A rule with a year is a single date whose own year replaces the argument; with year 0, day
    // means the week of the month.
    if (rule.year != 0) {
        year = rule.year;
        if (day < 1 || day > DaysInMonth(year, rule.month)) return false;
    } else {
        const int first = DayOfWeek(DaysFromCivil(year, rule.month, 1));
        const int week = rule.day < 1 ? 1 : (rule.day > kLastWeek ? kLastWeek : rule.day);
        // Finds the first such weekday, then adds weeks. If October begins on a Thursday, the last
        // Sunday comes to 1 + 3 + 28 = 32, and the loop below brings it back to 25.
        day = 1 + (rule.dayOfWeek % 7 - first + 7) % 7 + (week - 1) * 7;
        while (day > DaysInMonth(year, rule.month))
            day -= 7;
    }
    localSeconds =
        DaysFromCivil(year, rule.month, day) * kSecondsPerDay + rule.hour * 3600 + rule.minute * 60 + rule.second;
    return true;
}

double SystemUtcSeconds() {
    SimulatedState& st = State();
    std::lock_guard<std::mutex> guard(st.mutex);
    return HostUtcSeconds() + st.clockOffset;
}

// Reads nothing from the shared state, so it needs no lock and does not move when the simulated
// clock is set.
double MachineUtcSeconds() {
    return HostUtcSeconds();
}

void GetSystemTimeUtc(SystemTime& out) {
    SecondsToFields(SystemUtcSeconds(), out);
}

void GetSystemTimeLocal(SystemTime& out) {
    SimulatedState& st = State();
    std::lock_guard<std::mutex> guard(st.mutex);
    // Computed here rather than through SystemUtcSeconds, which would lock the same mutex again.
    // One lock also keeps clock and zone consistent with each other.
    const double utc = HostUtcSeconds() + st.clockOffset;
    SecondsToFields(utc + OffsetUnlocked(st, utc), out);
}

bool SetSystemTimeUtc(const SystemTime& fields) {
    double target = 0;
    if (!FieldsToSeconds(fields, target)) return false;
    SimulatedState& st = State();
    std::lock_guard<std::mutex> guard(st.mutex);
    // Storing the difference lets the clock run on from target at the host's pace.
    st.clockOffset = target - HostUtcSeconds();
    return true;
}

bool SetSystemTimeLocal(const SystemTime& fields) {
    double local = 0;
    if (!FieldsToSeconds(fields, local)) return false;
    SimulatedState& st = State();
    std::lock_guard<std::mutex> guard(st.mutex);
    // The offset depends on the instant; two rounds settle it except inside a skipped hour.
    double utc = local - OffsetUnlocked(st, local);
    // Say the zone goes from +1 to +2 hours at 01:00 UTC and the local time is 01:30. The first
    // round takes +2 and gives 23:30 the day before; at that instant the offset is +1, so this
    // round gives the right 00:30.
    utc = local - OffsetUnlocked(st, utc);
    st.clockOffset = utc - HostUtcSeconds();
    return true;
}

ZoneMode GetTimeZoneInfo(TimeZoneInfo& info) {
    SimulatedState& st = State();
    std::lock_guard<std::mutex> guard(st.mutex);
    const int64_t now = static_cast<int64_t>(std::floor(HostUtcSeconds() + st.clockOffset));
    // The host's year is scanned anew on each such call, with the mutex held.
    if (!st.ownZone) return HostZoneInfo(now, info);
    info = st.zone;
    return RuleMode(st.zone, now);
}

// The rules are not checked here; RuleMode answers kZoneUnknown for those it cannot use. UTC stays
// as it was, and local time shifts with the new zone.
bool SetTimeZoneInfo(const TimeZoneInfo& info) {
    SimulatedState& st = State();
    std::lock_guard<std::mutex> guard(st.mutex);
    st.zone = info;
    st.ownZone = true;
    return true;
}

// The argument is a UTC instant, not local time, and need not be the present; east of UTC is
// positive.
double LocalOffsetSeconds(double utcSeconds) {
    SimulatedState& st = State();
    std::lock_guard<std::mutex> guard(st.mutex);
    return OffsetUnlocked(st, utcSeconds);
}

// Brings back the host's time and zone in one locked step, so no other thread sees the clock reset
// but the zone still set.
void ResetSimulatedClock() {
    SimulatedState& st = State();
    std::lock_guard<std::mutex> guard(st.mutex);
    st.clockOffset = 0.0;
    st.ownZone = false;
    st.zone = TimeZoneInfo();
}

} // namespace orvan_platform

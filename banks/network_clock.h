// The network clock: Beijing time read from a public web time page, or, when the page gives no
// usable time, from the system clock's UTC time; never from the local time zone.
//
// The page's body carries "window.baidu_time(" followed at once by 13 decimal digits, the
// milliseconds since 1970-01-01 00:00:00 UTC. Reading the page is split from fetching it, so the
// reading is a pure function of the body's bytes, and the system clock is read through a function
// the caller gives, so tests can stand in for it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/http.h"
#include "platform/text.h"

namespace quivella {

// A date and time as days since 1899-12-30 00:00; the fraction is the time of day.
using DateTime = double;

// 1970-01-01 08:00:00, the Unix epoch on the UTC+8 clock: the double nearest to 25569 + 1/3.
inline constexpr DateTime BeijingEpoch = 25569.333333333332;

// The web time page: plain HTTP on port 80.
inline constexpr std::string_view TimePageUrl = "http://open.baidu.com/special/time/";

// The text that stands right before the digits in the page.
inline constexpr std::string_view TimeMarker = "window.baidu_time(";

// The number of bytes after the marker that are read as the number of milliseconds.
inline constexpr std::size_t kTimeDigitCount = 13;

// The Beijing years a time from the page may fall in. A page that tells a time outside them is
// wrong (an error page, a stray number, a broken server clock), and the system clock is taken
// instead.
inline constexpr std::chrono::year kFirstPageYear{2001};
inline constexpr std::chrono::year kLastPageYear{2100};

// Returns the usable Beijing time that a body of the time page tells, or nothing.
//
// The page ends at the first NUL byte. The number is read from the 13 bytes after the first
// marker (found stepping over two-byte characters), or from bytes 17 to 29 (1-based) when there
// is no marker: white space and full-width forms allowed, optional sign, digits, fraction and
// exponent, reading stops where the number stops. The whole seconds of that many milliseconds
// (truncated toward zero) are added to BeijingEpoch. No number, a number that is not finite, and
// one that stands for a Beijing date outside kFirstPageYear to kLastPageYear give nothing.
std::optional<DateTime> NetworkTimeFromPage(std::string_view body);

// Returns the Beijing time of a UTC instant: the instant's whole seconds plus eight hours.
DateTime BeijingTimeFromUtc(std::chrono::sys_seconds utc);

// Reads the system clock's UTC time (the machine's own time, whatever its local zone).
using SystemClockReader = std::function<std::chrono::sys_seconds()>;
std::chrono::sys_seconds SystemUtcNow();

// Where a time the clock read came from.
enum class TimeSource { Page, System };

// A Beijing time and its source.
struct ClockReading {
  DateTime time = BeijingEpoch;
  TimeSource source = TimeSource::System;
};

// Fetches the time page at url and returns the Beijing time it tells; when the page cannot be
// had or gives no usable time, the Beijing time of systemNow's UTC instant.
ClockReading FetchNetworkTime(std::string_view url = TimePageUrl, const HttpLimits& limits = {},
                              const SystemClockReader& systemNow = SystemUtcNow);

// A DateTime split into its calendar date and time of day.
struct CivilTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Splits t after rounding it to the nearest second: half a second (1/172800 day) is added before
// the time of day is taken apart, so that BeijingEpoch reads as 08:00:00, not 07:59:59.
CivilTime SplitDateTime(DateTime t);

// Returns the hour of day (0 to 23) of t, rounded to the nearest second as SplitDateTime does.
int HourOfDay(DateTime t);

}  // namespace quivella

// Reading Beijing time from the web time page, with the system clock's UTC time as the fallback.
#include "banks/network_clock.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "platform/cp936.h"

namespace quivella {

using namespace std::chrono;

namespace {

// Where the digits are taken from (0-based) when the page has no marker: bytes 17 to 29.
constexpr std::size_t kFieldStartWithoutMarker = 16;

// The day DateTime counts from, and Beijing time's distance from UTC.
constexpr sys_days kDateTimeZero{year{1899} / December / 30};
constexpr seconds kBeijingOffset = hours{8};

// The instants a page may tell, as seconds since 1970-01-01 00:00:00 UTC: Beijing
// kFirstPageYear-01-01 00:00:00 to kLastPageYear-12-31 23:59:59. Seconds are held in 64 bits, so
// instants after 2038-01-19 03:14:07 UTC come out right.
constexpr std::int64_t kFirstPageSecond =
    (sys_seconds{sys_days{kFirstPageYear / January / 1}} - kBeijingOffset)
        .time_since_epoch()
        .count();
constexpr std::int64_t kLastPageSecond =
    (sys_seconds{sys_days{(kLastPageYear + years{1}) / January / 1}} - kBeijingOffset - seconds{1})
        .time_since_epoch()
        .count();

constexpr double kSecondsPerDay = 86400.0;
// The first and the last day a four-digit year can show, counted from kDateTimeZero; SplitDateTime
// clamps to them.
constexpr double kFirstDay =
    static_cast<double>((sys_days{year{1} / January / 1} - kDateTimeZero).count());
constexpr double kLastDay =
    static_cast<double>((sys_days{year{9999} / December / 31} - kDateTimeZero).count());

// Returns BeijingEpoch moved by count whole seconds.
DateTime BeijingEpochPlus(std::int64_t count) {
  return BeijingEpoch + static_cast<double>(count) / kSecondsPerDay;
}

// Returns the field with the full-width forms of ASCII characters (0xA3 0xA1..0xFE) turned into
// those characters and the full-width space (0xA1 0xA1) into a space. Any other two-byte
// character, or a lead byte cut off by the end of the field, becomes 0x01, which cannot belong
// to a number.
std::string NarrowField(std::string_view field) {
  std::string out;
  std::size_t i = 0;
  while (i < field.size()) {
    const auto lead = static_cast<unsigned char>(field[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    if (i + 1 >= field.size()) {
      out += '\x01';
      break;
    }
    const auto trail = static_cast<unsigned char>(field[i + 1]);
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
      out += static_cast<char>(trail - 0x80);
    } else if (lead == 0xA1 && trail == 0xA1) {
      out += ' ';
    } else {
      out += '\x01';
    }
    i += 2;
  }
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads the decimal number at the start of text: leading white space, an optional sign, digits
// with an optional fraction, an optional exponent. Reading stops at the first character that
// cannot continue the number. Gives nothing when there is no number or it is not finite.
std::optional<double> ReadNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) {
    ++i;
  }
  // The number is rebuilt in the form from_chars reads, which ignores the locale.
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') {
      number += '-';
    }
    ++i;
  }
  std::size_t digits = 0;
  number += '0';
  while (i < text.size() && IsDigit(text[i])) {
    number += text[i++];
    ++digits;
  }
  if (i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1])) {
    number += text[i++];
    while (i < text.size() && IsDigit(text[i])) {
      number += text[i++];
      ++digits;
    }
  } else if (i < text.size() && text[i] == '.') {
    ++i;  // "5." is 5; a bare "." is no number
  }
  if (digits == 0) {
    return std::nullopt;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      exponent += text[j++];
    }
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) {
        exponent += text[j++];
      }
      number += exponent;
    }
  }
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) {
    return std::nullopt;  // out of range: an overflow, or an underflow that is 0 anyway
  }
  return value;
}

}  // namespace

std::optional<DateTime> NetworkTimeFromPage(std::string_view body) {
  const std::string_view page = body.substr(0, body.find('\0'));
  const std::size_t marker = FindText(page, TimeMarker);
  const std::size_t start =
      marker == std::string_view::npos ? kFieldStartWithoutMarker : marker + TimeMarker.size();
  const std::string_view field =
      start < page.size() ? page.substr(start, kTimeDigitCount) : std::string_view();

  const std::optional<double> milliseconds = ReadNumber(NarrowField(field));
  if (!milliseconds) {
    return std::nullopt;
  }
  const double wholeSeconds = std::trunc(*milliseconds / 1000.0);
  if (wholeSeconds < static_cast<double>(kFirstPageSecond) ||
      wholeSeconds > static_cast<double>(kLastPageSecond)) {
    return std::nullopt;
  }
  return BeijingEpochPlus(static_cast<std::int64_t>(wholeSeconds));
}

DateTime BeijingTimeFromUtc(sys_seconds utc) {
  return BeijingEpochPlus(utc.time_since_epoch().count());
}

sys_seconds SystemUtcNow() { return floor<seconds>(system_clock::now()); }

ClockReading FetchNetworkTime(std::string_view url, const HttpLimits& limits,
                              const SystemClockReader& systemNow) {
  const std::optional<Bytes> body = HttpGet(url, limits);
  if (body) {
    if (const std::optional<DateTime> time = NetworkTimeFromPage(*body)) {
      return {*time, TimeSource::Page};
    }
  }
  return {BeijingTimeFromUtc(systemNow()), TimeSource::System};
}

CivilTime SplitDateTime(DateTime t) {
  double shifted = std::isfinite(t) ? t + 1.0 / 172800.0 : 0.0;
  // Outside the years 1 to 9999 the calendar is clamped to its ends.
  if (shifted < kFirstDay) {
    shifted = kFirstDay;
  } else if (shifted >= kLastDay + 1.0) {
    shifted = kLastDay + 86399.0 / kSecondsPerDay;
  }
  const double day = std::floor(shifted);
  const auto secondOfDay =
      std::clamp(static_cast<std::int64_t>(std::floor((shifted - day) * kSecondsPerDay)),
                 std::int64_t{0}, std::int64_t{86399});
  const year_month_day date{kDateTimeZero + days{static_cast<std::int64_t>(day)}};
  const hh_mm_ss time{seconds{secondOfDay}};
  CivilTime civil;
  civil.year = static_cast<int>(date.year());
  civil.month = static_cast<int>(static_cast<unsigned>(date.month()));
  civil.day = static_cast<int>(static_cast<unsigned>(date.day()));
  civil.hour = static_cast<int>(time.hours().count());
  civil.minute = static_cast<int>(time.minutes().count());
  civil.second = static_cast<int>(time.seconds().count());
  return civil;
}

int HourOfDay(DateTime t) { return SplitDateTime(t).hour; }

}  // namespace quivella

// Choosing the bank in use by the hour of Beijing time, and when to choose again.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "banks/network_clock.h"
#include "platform/http.h"

namespace quivella {

// Where SelectBank reads the time from. The program never changes it; tests and tools that must
// not reach the public page point it at a page of their own, and tests stand in for the system
// clock.
struct ClockSource {
  std::string url{TimePageUrl};
  HttpLimits limits;
  SystemClockReader systemNow = SystemUtcNow;
};
extern ClockSource SelectionClock;

// The first hour of the day that uses the kjxs bank.
inline constexpr int kKjxsFirstHour = 13;

// Returns the file name of the bank in use at hour (0 to 23): sjqy before 13:00, kjxs from 13:00.
std::string_view BankNameForHour(int hour);

// Returns the bytes built into the program for the bank file named name; empty for another name.
std::string_view EmbeddedBank(std::string_view name);

// Where the text of the bank in use came from: its file, or the built-in copy of the same bank
// when the file could not be read or held no bank.
enum class BankSource { File, Embedded };

// What the last selection saw. The application shell reads it after every handler that may have
// selected, to set the timer for the next selection and to refresh the result list.
struct SelectionRecord {
  std::uint64_t serial = 0;  // how many selections have run; changes with every selection
  ClockReading clock;
  std::string_view bankName;
  BankSource bankSource = BankSource::File;
  bool bankTextChanged = false;  // BankText differs from what it held before the selection
};
extern SelectionRecord LastSelection;

// How long after the whole hour the next selection comes. A few seconds late rather than early:
// the time page's clock and the machine's timer may disagree by a little, and a selection that
// still reads the old hour would keep the old bank for another hour.
inline constexpr std::chrono::seconds kTickMargin{5};

// Returns how long after a selection that read t the next one is due: kTickMargin after the next
// whole hour of t, so at most an hour and kTickMargin away.
std::chrono::milliseconds NextTickDelay(DateTime t);

// Reads the network clock, picks the bank for its hour and loads it into BankPath and BankText;
// records what it saw in LastSelection. When the bank file cannot be read, or holds no bank (it
// is empty or holds a NUL byte), BankText is the built-in copy of that bank.
void SelectBank();

// Handles the hourly tick of the timer: selects the bank again.
void OnTimerTick();

}  // namespace quivella

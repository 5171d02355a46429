// Choosing and loading the bank in use.
#include "banks/bank_selection.h"

#include <optional>
#include <utility>

#include "banks/bank_files.h"
#include "banks/bank_state.h"
#include "platform/files.h"

namespace quivella {
namespace {

// Returns the text of the bank file at path, or nothing when it cannot be read or holds no bank.
// A bank has no NUL byte and at least a banner line, so a file that is empty, whose text ends
// before its first byte, or that holds a NUL anywhere (truncated to nothing, or filled with
// zeros by a crash of the file system) is damage, not a bank a user edited. Any other text is
// used as it stands.
std::optional<Text> ReadBankFile(const std::string& path) {
  const std::optional<Bytes> bytes = ReadWholeFile(path);
  if (!bytes || bytes->find('\0') != Bytes::npos) {
    return std::nullopt;
  }
  Text text = CutAtTextEnd(*bytes);
  if (text.empty()) {
    return std::nullopt;
  }
  return text;
}

}  // namespace

ClockSource SelectionClock;
SelectionRecord LastSelection;

std::string_view BankNameForHour(int hour) {
  return hour < kKjxsFirstHour ? kSjqyFileName : kKjxsFileName;
}

std::string_view EmbeddedBank(std::string_view name) {
  if (name == kSjqyFileName) {
    return kSjqyBank;
  }
  if (name == kKjxsFileName) {
    return kKjxsBank;
  }
  return {};
}

std::chrono::milliseconds NextTickDelay(DateTime t) {
  using namespace std::chrono;
  const CivilTime civil = SplitDateTime(t);
  const seconds intoHour = minutes{civil.minute} + seconds{civil.second};
  return hours{1} - intoHour + kTickMargin;
}

void SelectBank() {
  const ClockReading clock =
      FetchNetworkTime(SelectionClock.url, SelectionClock.limits, SelectionClock.systemNow);
  const std::string_view name = BankNameForHour(HourOfDay(clock.time));
  BankPath = TempDir + std::string(name);
  // A file that cannot be read (missing, planted by another user in a shared directory, not a
  // regular file, over the size cap) or that holds no bank would leave every search empty
  // without a word; the same bank's built-in bytes are what the file was written from.
  std::optional<Text> read = ReadBankFile(BankPath);
  const BankSource source = read ? BankSource::File : BankSource::Embedded;
  Text text = read ? std::move(*read) : CutAtTextEnd(EmbeddedBank(name));
  const bool changed = text != BankText;
  BankText = std::move(text);
  LastSelection = {LastSelection.serial + 1, clock, name, source, changed};
}

void OnTimerTick() { SelectBank(); }

}  // namespace quivella

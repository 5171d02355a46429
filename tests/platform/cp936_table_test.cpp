// The code page 936 conversions of this system against ICU's "windows-936" converter, the one the
// Linux build uses, recorded in data/cp936-windows-936.txt: every one- and two-byte sequence
// decoded (and whether it comes back as the same bytes; pairs from their lead bytes), and every
// UTF-16 unit that no sequence decodes to but that still encodes to something other than "?". Every
// difference is listed; the test fails when the differences are not exactly the ones this system is
// known to have.
//
// The Linux build compares ICU with the recording too, so the recording cannot drift from ICU
// unnoticed. To record it afresh from ICU (after an ICU update changed it on purpose), run the
// Linux build's platform_tests with --gtest_filter='Cp936Table.*' and the environment variable
// QUIVELLA_RECORD_CP936_TABLE set to tests/platform/data/cp936-windows-936.txt.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp936.h"

namespace quivella {
namespace {

// A byte that begins a two-byte character. A pair that begins with any other byte is that byte
// and then the second read afresh, on both systems: the single bytes' recordings cover it.
bool IsLeadByte(unsigned byte) { return byte >= 0x81 && byte <= 0xFE; }

std::string Hex(unsigned value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
  return buffer;
}

// The differences this system's conversion is known to have from ICU's, by the keys the listing
// names them with. On Windows the system's table is stricter in one place: ICU reads the lone
// byte FF as U+F8F5 (a private-use character), Windows as no character (U+FFFD); so does every
// pair of a lead byte and FF, which both read as U+FFFD and then FF alone. U+F8F5 itself
// encodes to FF on both.
std::set<std::string> KnownDifferences() {
#if defined(_WIN32)
  std::set<std::string> keys = {"FF"};
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    keys.insert(Hex(lead, 2) + "FF");
  }
  return keys;
#else
  return {};
#endif
}

// The recording of one sequence: its units in hex joined by "+" ("-" for none), and "!" when
// they do not convert back to the sequence's bytes.
std::string Entry(const std::string& sequence) {
  const std::u16string units = ToUtf16Unterminated(sequence);
  std::string entry;
  for (const char16_t unit : units) {
    if (!entry.empty()) {
      entry.push_back('+');
    }
    entry.append(Hex(unit, 4));
  }
  if (entry.empty()) {
    entry.push_back('-');
  }
  const std::string bytes = sequence.substr(0, sequence.find('\0'));
  if (FromUtf16WithQuestionMarks(units) != bytes) {
    entry += "!";
  }
  return entry;
}

// Every recording of this system by key: "XX" for a single byte, "XXYY" for a pair, "encode UUUU"
// for a unit that no sequence decodes to and that encodes to other than "?".
std::map<std::string, std::string> ThisSystemsTable() {
  std::map<std::string, std::string> table;
  std::set<char16_t> decoded;
  const auto add = [&](const std::string& key, const std::string& sequence) {
    const std::string entry = Entry(sequence);
    table[key] = entry;
    const std::u16string units = ToUtf16Unterminated(sequence);
    if (units.size() == 1 && entry.back() != '!') {
      decoded.insert(units[0]);
    }
  };
  for (unsigned first = 0; first < 256; ++first) {
    add(Hex(first, 2), std::string(1, static_cast<char>(first)));
    if (!IsLeadByte(first)) {
      continue;
    }
    for (unsigned second = 0; second < 256; ++second) {
      add(Hex(first, 2) + Hex(second, 2),
          std::string{static_cast<char>(first), static_cast<char>(second)});
    }
  }
  for (unsigned unit = 1; unit < 0x10000; ++unit) {
    if (decoded.count(static_cast<char16_t>(unit)) != 0) {
      continue;
    }
    const std::string bytes =
        FromUtf16WithQuestionMarks(std::u16string(1, static_cast<char16_t>(unit)));
    if (bytes != "?") {
      std::string hex;
      for (const char byte : bytes) {
        hex += Hex(static_cast<unsigned char>(byte), 2);
      }
      table["encode " + Hex(unit, 4)] = hex.empty() ? "-" : hex;
    }
  }
  return table;
}

// Writes table, one line per first byte (its single byte first, then, for a lead byte, its 256
// pairs) and the encodings after them. Short forms keep the recording small: most of the code
// page runs in order, and most pairs that are no character are U+FFFD and the second byte.
//   =    one unit, the one after the previous entry's (both coming back whole)
//   >N   one unit, N (hex, 2..FF) after the previous entry's (both coming back whole)
//   ~    U+FFFD and then what the second byte alone gives
std::string Shortened(const std::map<std::string, std::string>& table, const std::string& key,
                      const std::string& previous) {
  const std::string& entry = table.at(key);
  if (entry.size() == 4 && previous.size() == 4) {
    const unsigned long step = std::stoul(entry, nullptr, 16) - std::stoul(previous, nullptr, 16);
    if (step == 1) {
      return "=";
    }
    if (step > 1 && step < 0x100) {
      std::string jump = Hex(static_cast<unsigned>(step), 1);
      jump.insert(jump.begin(), '>');
      return jump;
    }
  }
  const std::string second = table.at(key.substr(2));
  if (second != "-" && second.back() != '!' && entry == "FFFD+" + second + "!") {
    return "~";
  }
  return entry;
}

void Record(const std::map<std::string, std::string>& table, std::ostream& out) {
  out << "# ICU windows-936: per line a first byte, its lone decoding, then for a lead byte the\n"
         "# pairs with every second byte 00..FF. Units in hex, '+' between units, '-' none, '!'\n"
         "# not converted back to the same bytes; '=', '>N', '~' as in cp936_table_test.cpp.\n";
  for (unsigned first = 0; first < 256; ++first) {
    out << Hex(first, 2) << ' ' << table.at(Hex(first, 2));
    std::string previous;
    for (unsigned second = 0; IsLeadByte(first) && second < 256; ++second) {
      const std::string key = Hex(first, 2) + Hex(second, 2);
      out << ' ' << Shortened(table, key, previous);
      previous = table.at(key);
    }
    out << '\n';
  }
  for (const auto& [key, value] : table) {
    if (key.starts_with("encode ")) {
      out << key << ' ' << value << '\n';
    }
  }
}

// Reads what Record wrote. The single bytes come first, since a pair's "~" reads one of them.
std::map<std::string, std::string> Recorded(std::istream& in) {
  std::map<std::string, std::string> table;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    std::istringstream words(line);
    std::string key;
    std::string value;
    words >> key >> value;
    if (key == "encode") {
      words >> key;
      table["encode " + value] = key;
      continue;
    }
    table[key] = value;
    lines.push_back(line);
  }
  for (const std::string& line : lines) {
    std::istringstream words(line);
    std::string first;
    std::string value;
    words >> first >> value;
    std::string previous;
    for (unsigned second = 0; second < 256 && words >> value; ++second) {
      if (value == "=" || value.starts_with(">")) {
        const unsigned long step = value == "=" ? 1 : std::stoul(value.substr(1), nullptr, 16);
        value = Hex(static_cast<unsigned>(std::stoul(previous, nullptr, 16) + step), 4);
      } else if (value == "~") {
        value = "FFFD+" + table[Hex(second, 2)] + "!";
      }
      table[first + Hex(second, 2)] = value;
      previous = value;
    }
  }
  return table;
}

TEST(Cp936Table, EverySequenceAgreesWithIcuOrIsAKnownDifference) {
  const std::map<std::string, std::string> actual = ThisSystemsTable();
  if (const char* path = std::getenv("QUIVELLA_RECORD_CP936_TABLE")) {
    std::ofstream out(path, std::ios::binary);
    Record(actual, out);
    ASSERT_TRUE(out.good()) << path;
    GTEST_SKIP() << "recorded into " << path;
  }
  std::ifstream in(QUIVELLA_PLATFORM_TEST_DATA "/cp936-windows-936.txt", std::ios::binary);
  ASSERT_TRUE(in.good()) << "no recording at " QUIVELLA_PLATFORM_TEST_DATA;
  std::map<std::string, std::string> recorded = Recorded(in);
  // An encoding the recording leaves out is implied: the bytes of the sequence that decodes to
  // the unit and comes back whole.
  std::map<std::string, std::string> implied;
  for (const auto& [key, value] : recorded) {
    if (!key.starts_with("encode ") && value.size() == 4) {
      implied["encode " + value] = key;
    }
  }
  for (const auto& [key, value] : actual) {
    if (key.starts_with("encode ") && recorded.count(key) == 0 && implied.count(key) != 0) {
      recorded[key] = implied[key];
    }
  }

  std::set<std::string> keys;
  for (const auto& [key, value] : recorded) {
    keys.insert(key);
  }
  for (const auto& [key, value] : actual) {
    keys.insert(key);
  }
  std::set<std::string> differences;
  std::string listing;
  for (const std::string& key : keys) {
    const auto want = recorded.find(key);
    const auto got = actual.find(key);
    const std::string icu = want == recorded.end() ? "?" : want->second;
    const std::string here = got == actual.end() ? "?" : got->second;
    if (icu != here) {
      differences.insert(key);
      listing += "  " + key + ": ICU " + icu + ", this system " + here + "\n";
    }
  }
  std::printf("%zu of %zu recordings differ from ICU's windows-936%s\n%s", differences.size(),
              keys.size(), differences.empty() ? "" : ":", listing.c_str());
  EXPECT_EQ(differences, KnownDifferences()) << listing;
}

}  // namespace
}  // namespace quivella

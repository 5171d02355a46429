// Code page 936 conversions and the code-page-aware byte search.
#include "platform/cp936.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quivella {
namespace {

TEST(Cp936, MissingConverterIsReportedAsSuch) {
  EXPECT_NO_THROW(ProbeConverter(kCodePageConverterName));
  bool unavailable = false;
  try {
    ProbeConverter("no-such-code-page");
  } catch (const ConverterUnavailable& error) {
    unavailable = std::string_view(error.what()).find("no-such-code-page") != Text::npos;
  } catch (const std::bad_alloc&) {
    ADD_FAILURE() << "a missing converter was reported as running out of memory";
  }
  EXPECT_TRUE(unavailable);
}

TEST(Cp936, RoundTripsChineseAndAscii) {
  const Text text = "\xD6\xD0\xCE\xC4 abc?";  // 中文 abc?
  const std::u16string units = ToUtf16Terminated(text);
  EXPECT_EQ(units, std::u16string(u"中文 abc?") + u'\0');
  EXPECT_EQ(FromUtf16Composed(units), text);
  EXPECT_EQ(ToUtf16Unterminated(text), u"中文 abc?");
  EXPECT_EQ(FromUtf16WithQuestionMarks(u"中文 abc?"), text);
}

TEST(Cp936, EmptyAndNulEndedTexts) {
  EXPECT_EQ(ToUtf16Terminated(""), u"");
  EXPECT_EQ(ToUtf16Terminated(std::string_view("ab\0cd", 5)), std::u16string(u"ab") + u'\0');
  EXPECT_EQ(ToUtf16Unterminated(std::string_view("ab\0cd", 5)), u"ab");
  EXPECT_EQ(FromUtf16WithQuestionMarks(std::u16string_view(u"ab\0cd", 5)), "ab");
  EXPECT_EQ(FromUtf16Composed(u""), "");
}

TEST(Cp936, InvalidBytesBecomeReplacementCharacter) {
  // 0x81 followed by 0x20 or 0x7F is no character; both bytes are not swallowed silently.
  EXPECT_EQ(ToUtf16Unterminated("a\x81\x7F"
                                "b")
                .substr(0, 2),
            u"a\uFFFD");
  const std::u16string lone = ToUtf16Unterminated("\x81 ");
  EXPECT_EQ(lone.front(), u'\uFFFD');
  EXPECT_EQ(ToUtf16Unterminated("\xD6"), u"\uFFFD");  // a lead byte cut off at the end
}

TEST(Cp936, UnmappableCharacters) {
  EXPECT_EQ(FromUtf16WithQuestionMarks(u"a\u0E01b"), "a?b");  // Thai has no CP936 form
  const Text query = FromUtf16WithPrivateUse(u"a|\U0001F600");
  EXPECT_EQ(query.find('?'), Text::npos);
  EXPECT_EQ(query.substr(0, 2), "a|");
  const std::u16string back = ToUtf16Unterminated(query);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_GE(back[2], u'\uE000');  // private use: matches nothing in a bank
  EXPECT_LE(back[2], u'\uF8FF');
}

TEST(Cp936, FromUtf16ComposesBaseAndMark) {
  // e + combining acute composes to U+00E9, which code page 936 has (0xA8 0xA6).
  EXPECT_EQ(FromUtf16Composed(u"e\u0301"), "\xA8\xA6");
  // The odd last byte is ignored.
  EXPECT_EQ(FromUtf16Composed(Utf16FromLeBytes(std::string("a\0b\0c", 5))), "ab");
}

std::string Hex(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 15];
    out += ' ';
  }
  return out;
}

// The table-driven conversion agrees with the converter unit for unit, and says it round-trips
// exactly when the standard conversion gives the bytes back.
TEST(Cp936, CheckedConversionAgreesWithTheConverter) {
  auto check = [](const std::string& text, const char* name) {
    const auto [units, roundTrips] = ToUtf16TerminatedChecked(text);
    ASSERT_EQ(units, ToUtf16Terminated(text)) << name;
    const std::string_view bytes = std::string_view(text).substr(0, text.find('\0'));
    const std::u16string_view body(units.data(), units.empty() ? 0 : units.size() - 1);
    ASSERT_EQ(roundTrips, FromUtf16WithQuestionMarks(body) == bytes) << name << ": " << Hex(text);
  };
  // Every byte alone, and every lead byte with every byte after it, in one text each.
  std::string singles;
  for (int b = 1; b < 0x100; ++b) {
    if (b < 0x81 || b > 0xFE) {
      singles += static_cast<char>(b);
    }
  }
  check(singles, "every single byte");
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    std::string pairs;
    for (int trail = 0; trail < 0x100; ++trail) {
      pairs += static_cast<char>(lead);
      pairs += static_cast<char>(trail == 0 ? 1 : trail);
    }
    check(pairs, "a lead byte with every byte after it");
  }
  std::string wellFormed;  // every pair the converter reads as one character, in one text
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string unit = ToUtf16Unterminated(pair);
      if (unit.size() == 1 && unit[0] != u'\uFFFD') {
        wellFormed += pair;
      }
    }
  }
  check(wellFormed, "every well-formed pair");
  check("\xD6\xD0\xCE\xC4 and ASCII\r\n\xB9\xFA", "well-formed text");
  check("\xD6\xD0\xCE\xC4\0after the NUL", "a NUL ends the text");
  check("ends in a lead byte \xD6", "a lead byte cut off");
  check("", "empty");
  std::mt19937 rng(936);
  for (int round = 0; round < 200; ++round) {
    std::string text(std::uniform_int_distribution<std::size_t>(0, 64)(rng), ' ');
    for (char& c : text) {
      // Mostly well-formed characters, now and then any byte.
      c = static_cast<char>(std::uniform_int_distribution<int>(1, 255)(rng));
    }
    check(text, "random bytes");
  }
}

// Runs of ASCII and of two-byte characters are taken many bytes at a time: runs of every
// length, starting at every place of a step, ending in each kind of byte that stops them or at
// the end of the text.
TEST(Cp936, CheckedConversionOfRunsAcrossItsSteps) {
  const std::vector<std::pair<const char*, std::string>> enders = {
      {"a two-byte character", "\xD6\xD0"},     {"a one-byte character above ASCII", "\x80"},
      {"a lead byte before ASCII", "\x81\x20"}, {"an invalid byte", "\xFF"},
      {"a lead byte cut off", "\xD6"},          {"the end", ""}};
  for (std::size_t before = 0; before < 18; ++before) {
    for (std::size_t run = 0; run <= 40; ++run) {
      for (const auto& [name, ender] : enders) {
        // The ASCII run stands between two-byte characters, after `before` of them.
        std::string text;
        for (std::size_t k = 0; k < before; ++k) {
          text += k % 3 == 2 ? "\xD6\xD0" : "\xB9\xFA";
        }
        for (std::size_t k = 0; k < run; ++k) {
          text += static_cast<char>(k % 7 == 6 ? '\n' : 'a' + static_cast<char>(k % 26));
        }
        text += ender;
        if (!ender.empty() && ender != "\xD6") {
          text += "\xD6\xD0x";
          text += std::string(2 * run, '\xB9');  // a run of two-byte characters from here
          text += ender;
        }
        const auto [units, roundTrips] = ToUtf16TerminatedChecked(text);
        ASSERT_EQ(units, ToUtf16Terminated(text)) << before << " + " << run << " then " << name;
        const std::u16string_view body(units.data(), units.empty() ? 0 : units.size() - 1);
        ASSERT_EQ(roundTrips, FromUtf16WithQuestionMarks(body) == text)
            << before << " + " << run << " then " << name;
      }
    }
  }
}

TEST(Cp936, FindTextNeverStartsAtASecondByte) {
  // 0xB0 0xA1 is one character; "\xA1" at position 1 must not be found as a character start.
  const Text hay = "\xB0\xA1\xA1\xA2x";
  EXPECT_EQ(FindText(hay, "\xA1\xA2"), 2u);
  EXPECT_EQ(FindText("a\xD6"
                     "ab",
                     "ab"),
            std::string::npos);  // 'a' after 0xD6 is a second byte
  EXPECT_EQ(FindText("xxabab", "ab"), 2u);
  EXPECT_EQ(FindText("abc", ""), 0u);
  EXPECT_EQ(FindText("ab", "abc"), std::string::npos);
}

}  // namespace
}  // namespace quivella

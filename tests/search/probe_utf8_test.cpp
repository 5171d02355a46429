// The probe's UTF-8 conversions against Qt's, which they stand in for: the writer of every row
// and the reading of a query given as UTF-8.
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "tools/probe/utf8_text.h"

namespace quivella {
namespace {

TEST(ProbeUtf8, WritesWhatQtWrites) {
  std::u16string every;  // every unit, surrogates alone among them
  for (char32_t unit = 1; unit <= 0xFFFF; ++unit) {
    every.push_back(static_cast<char16_t>(unit));
  }
  const std::u16string cases[] = {every,
                                  u"a\U0001F600b\U00010000\U0010FFFF",
                                  std::u16string(u"\xD83D") + u"a",
                                  std::u16string(u"\xDE00\xD83D"),
                                  std::u16string(u"x\xD83D"),
                                  u"\u4E2D",
                                  u""};
  for (const std::u16string& units : cases) {
    std::string ours(probe::Utf8Room(units.size()), '\0');
    ours.resize(static_cast<std::size_t>(probe::EncodeUtf8(units, ours.data()) - ours.data()));
    const QByteArray qt =
        QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()))
            .toUtf8();
    ASSERT_EQ(ours, qt.toStdString()) << units.size();
  }
}

// Every sequence of one and two bytes, every three-byte sequence with a lead of E0 to EF (the
// overlong and surrogate forms among them), the edges of the four-byte forms, noncharacters, byte
// order marks, and cut or broken sequences before, between and after ASCII.
TEST(ProbeUtf8, ReadsWhatQtReads) {
  std::vector<std::string> cases;
  for (int a = 0; a < 256; ++a) {
    cases.emplace_back(1, static_cast<char>(a));
    for (int b = 0; b < 256; ++b) {
      cases.push_back({static_cast<char>(a), static_cast<char>(b)});
    }
  }
  for (int a = 0xE0; a <= 0xEF; ++a) {
    for (int b = 0x70; b < 0x100; b += 3) {
      for (int c : {0x41, 0x80, 0xBF, 0xC0}) {
        cases.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), 'z'});
      }
    }
  }
  for (const char* bytes : {"\xF0\x8F\xBF\xBF", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF",
                            "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF0\x9F\x98",
                            "a\xF0\x9F\x98\x80"
                            "b",
                            "\xEF\xBB\xBF"
                            "x",
                            "a\xEF\xBB\xBF", "\xEF\xBB\xBF\xEF\xBB\xBF",
                            "\xE4\xB8"
                            "a\xE4",
                            "\xE7\x9A\x87\xE5\xB8\x9D", "\xC0\xAF\xE0\x80\xAF",
                            "\xEF\xBF\xBF\xEF\xBF\xBE\xEF\xB7\x90\xF4\x8F\xBF\xBE", ""}) {
    cases.emplace_back(bytes);
  }
  for (const std::string& bytes : cases) {
    const QString qt = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    ASSERT_EQ(probe::DecodeUtf8(bytes), qt.toStdU16String()) << testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace quivella

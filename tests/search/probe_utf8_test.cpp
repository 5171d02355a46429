// The probe's UTF-8 writer against Qt's conversion, which it stands in for.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "tools/probe/utf8_text.h"

namespace quivella {
namespace {

TEST(ProbeUtf8, WritesWhatQtWrites) {
  std::u16string every;  // every unit, surrogates alone among them
  for (char32_t unit = 1; unit <= 0xFFFF; ++unit) {
    every.push_back(static_cast<char16_t>(unit));
  }
  const std::u16string cases[] = {
      every, u"a\U0001F600b\U00010000\U0010FFFF", std::u16string(u"\xD83D") + u"a",
      std::u16string(u"\xDE00\xD83D"), std::u16string(u"x\xD83D"), u"\u4E2D", u""};
  for (const std::u16string& units : cases) {
    std::string ours(probe::Utf8Room(units.size()), '\0');
    ours.resize(static_cast<std::size_t>(probe::EncodeUtf8(units, ours.data()) - ours.data()));
    const QByteArray qt =
        QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()))
            .toUtf8();
    ASSERT_EQ(ours, qt.toStdString()) << units.size();
  }
}

}  // namespace
}  // namespace quivella

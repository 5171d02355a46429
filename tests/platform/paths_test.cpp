// The narrow form of UTF-16 names: one form for every name, and back unchanged.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace quivella {
namespace {

TEST(Paths, EveryUtf16NameRoundTripsThroughItsNarrowForm) {
  struct Case {
    const char* name;
    std::u16string units;
    std::string narrow;
  };
  const Case cases[] = {
      {"ASCII with a space", u"C:\\Temp\\a b.txt", "C:\\Temp\\a b.txt"},
      {"Chinese", u"\u9898\u5e93", "\xE9\xA2\x98\xE5\xBA\x93"},
      {"a pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"a lone high surrogate", std::u16string(1, u'\xD800'), "\xED\xA0\x80"},
      {"a lone low surrogate, then a letter", std::u16string{u'\xDC00', u'a'},
       "\xED\xB0\x80"
       "a"},
      {"low before high is two lone ones", std::u16string{u'\xDC00', u'\xD800'},
       "\xED\xB0\x80\xED\xA0\x80"},
      {"empty", u"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathFromUtf16(c.units), c.narrow) << c.name;
    EXPECT_EQ(PathToUtf16(c.narrow), c.units) << c.name;
  }
}

TEST(Paths, BytesThatAreNoNarrowFormGiveNothing) {
  for (const std::string& bytes : {
           std::string("\xFF"),                      // begins no character
           std::string("\xE9\xA2"),                  // cut short
           std::string("\xC0\xAF"),                  // overlong "/"
           std::string("\xE0\x80\xAF"),              // overlong "/"
           std::string("\xF4\x90\x80\x80"),          // past U+10FFFF
           std::string("\xED\xA0\xBD\xED\xB8\x80"),  // a pair written as two surrogates
           std::string("\xB0\xA1"),                  // code page 936, not UTF-8
       }) {
    EXPECT_EQ(PathToUtf16(bytes), std::nullopt) << ::testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace quivella

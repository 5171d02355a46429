// RegexObject: options, 1-based numbering, conversions at its edges and silence on failure.
#include "search/regex_object.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "regex/regex_component.h"

namespace quivella {
namespace {

// With no flags past the subject, Create matches case-insensitively, in multiline mode and
// globally, so "A" finds both a's in "aXa"; match numbers start at 1.
TEST(RegexObject, DefaultsIgnoreCaseMultilineGlobal) {
  RegexObject re;
  ASSERT_TRUE(re.Create("A", "aXa"));
  EXPECT_EQ(re.MatchCount(), 2);
  EXPECT_EQ(re.MatchText(1), "a");

  // A case-sensitive run finds nothing, and asking for match 1 of zero matches gives an empty text
  // rather than failing.
  ASSERT_TRUE(re.Create("A", "aXa", /*caseSensitive=*/true));
  EXPECT_EQ(re.MatchCount(), 0);
  EXPECT_EQ(re.MatchText(1), "");

  // The second line follows a CR LF; with multiline off, ^ holds only at the start of the subject,
  // so nothing matches.
  ASSERT_TRUE(re.Create("^b", "a\r\nb", false, /*multiLine=*/false));
  EXPECT_EQ(re.MatchCount(), 0);
  ASSERT_TRUE(re.Create("^b", "a\r\nb"));
  EXPECT_EQ(re.MatchCount(), 1);

  // Turning global search off stops after the first match, so three a's give one.
  ASSERT_TRUE(re.Create("a", "aaa", false, true, /*globalSearch=*/false));
  EXPECT_EQ(re.MatchCount(), 1);
}

TEST(RegexObject, InvalidPatternFailsSilently) {
  RegexObject re;
  ASSERT_TRUE(re.Create("a", "a"));
  // A failed Create drops the one match of the previous run, keeps the pattern as it was given,
  // and leaves Replace with nothing to work on.
  EXPECT_FALSE(re.Create("(a", "aaa"));
  EXPECT_EQ(re.MatchCount(), 0);
  EXPECT_EQ(re.SubMatchCount(), 0);
  EXPECT_EQ(re.MatchText(1), "");
  EXPECT_EQ(re.SubMatchText(1, 1), "");
  EXPECT_EQ(re.GetPattern(), "(a");
  EXPECT_EQ(re.Replace("-"), "");
}

TEST(RegexObject, GroupsOfCrLfLines) {
  RegexObject re;
  // The . stops before \n but takes \r, so each captured line keeps its carriage return.
  ASSERT_TRUE(re.Create("(.*)\\n", "ab\r\ncd\r\n"));
  ASSERT_EQ(re.MatchCount(), 2);
  EXPECT_EQ(re.SubMatchText(1, 1), "ab\r");
  EXPECT_EQ(re.SubMatchText(2, 1), "cd\r");
  EXPECT_EQ(re.SubMatchCount(), 1);
}

TEST(RegexObject, TwoByteCharactersAreOneCharacter) {
  RegexObject re;
  // 中. over 中文中b
  ASSERT_TRUE(re.Create("\xD6\xD0.",
                        "\xD6\xD0\xCE\xC4\xD6\xD0"
                        "b"));
  // The lead byte and its trail byte count as one character for ".", so the first match takes the
  // whole next two-byte character rather than one byte of it.
  ASSERT_EQ(re.MatchCount(), 2);
  EXPECT_EQ(re.MatchText(1), "\xD6\xD0\xCE\xC4");
  EXPECT_EQ(re.MatchText(2),
            "\xD6\xD0"
            "b");
}

TEST(RegexObject, QuoteMarkersBecomeDoubleQuotes) {
  RegexObject re;
  const Text marker = "#\xD2\xFD\xBA\xC5";  // #引号
  // The sixth argument turns each marker into a double quote before the pattern is compiled, and
  // GetPattern reports the turned pattern.
  ASSERT_TRUE(re.Create(marker + "a" + marker, "x\"a\"y", false, true, true, true));
  EXPECT_EQ(re.GetPattern(), "\"a\"");
  EXPECT_EQ(re.MatchCount(), 1);
  // Without the flag the marker stays as it is.
  ASSERT_TRUE(re.Create(marker, "x", false, true, true, false));
  EXPECT_EQ(re.GetPattern(), marker);
  // Adjacent markers are replaced one by one, left to right.
  ASSERT_TRUE(re.Create(marker + marker + "#", "x", false, true, true, true));
  EXPECT_EQ(re.GetPattern(), "\"\"#");
}

TEST(RegexObject, OutOfRangeNumbersGiveEmptyTexts) {
  RegexObject re;
  ASSERT_TRUE(re.Create("(a)(b)?", "a"));
  ASSERT_EQ(re.MatchCount(), 1);
  EXPECT_EQ(re.SubMatchCount(), 2);
  EXPECT_EQ(re.SubMatchText(1, 1), "a");
  // An optional group that took no part gives the same empty text as a number out of range.
  EXPECT_EQ(re.SubMatchText(1, 2), "");  // took no part
  // Zero, negative and past-the-end numbers, down to the extremes of int, each give an empty text.
  for (const auto& [match, group] : {std::pair{0, 1},
                                     {2, 1},
                                     {1, 0},
                                     {1, 3},
                                     {-1, -1},
                                     {INT_MIN, INT_MIN},
                                     {INT_MAX, 1},
                                     {1, INT_MAX}}) {
    EXPECT_EQ(re.SubMatchText(match, group), "") << match << "," << group;
  }
  EXPECT_EQ(re.MatchText(0), "");
  EXPECT_EQ(re.MatchText(2), "");
}

TEST(RegexObject, ReplaceUsesTheLastSubject) {
  RegexObject re;
  ASSERT_TRUE(re.Create("b", "abcb"));
  // Replace uses the pattern and subject of the latest Create; $1 brings back the group's two-byte
  // character as the same bytes.
  EXPECT_EQ(re.Replace("-"), "a-c-");
  ASSERT_TRUE(re.Create("(\xD6\xD0)",
                        "\xD6\xD0"
                        "x"));
  EXPECT_EQ(re.Replace("[$1]"), "[\xD6\xD0]x");
}

TEST(RegexObject, BeforeAnyCreateEverythingIsEmpty) {
  RegexObject re;
  EXPECT_EQ(re.GetPattern(), "");
  EXPECT_EQ(re.MatchText(1), "");
  EXPECT_EQ(re.MatchCount(), 0);
  EXPECT_EQ(re.SubMatchCount(), 0);
  EXPECT_EQ(re.Replace("x"), "");
}

TEST(RegexObject, EmptySubjectAndReusedSubject) {
  RegexObject re;
  ASSERT_TRUE(re.Create("a", ""));
  EXPECT_EQ(re.MatchCount(), 0);
  // "x*" matches the empty subject once, with an empty match.
  ASSERT_TRUE(re.Create("x*", ""));
  EXPECT_EQ(re.MatchCount(), 1);
  // A new subject of the same length must not be mistaken for the cached one.
  ASSERT_TRUE(re.Create("a", "ab"));
  EXPECT_EQ(re.MatchCount(), 1);
  ASSERT_TRUE(re.Create("a", "ba"));
  EXPECT_EQ(re.MatchCount(), 1);
  // Same length as the subject before, but no a, so the count must drop to zero.
  ASSERT_TRUE(re.Create("a", "bb"));
  EXPECT_EQ(re.MatchCount(), 0);
  // The end of the subject is its last character, not the terminating unit.
  ASSERT_TRUE(re.Create("b$", "ab"));
  EXPECT_EQ(re.MatchCount(), 1);
}

TEST(RegexObject, TextsStopAtTheFirstNul) {
  using namespace std::string_literals;
  // Sixteen characters fill the byte map's first stretch exactly, so the group's end falls one
  // past the last mapped unit; nothing past the NUL may come back.
  const Text ascii = "abcdefghijklmnop\0SECRET"s;
  const Text wide =
      "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4"
      "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\0SECRET"s;
  struct Case {
    const char* name;
    Text subject;
    Text pattern;
    int group;
    Text expected;
  };
  const Case cases[] = {
      {"whole text", ascii, "(.*)", 1, "abcdefghijklmnop"},
      {"tail of the text", ascii, "(p.*)", 1, "p"},
      {"two-byte characters", wide, "(.*)", 1, wide.substr(0, 32)},
      {"short text", "ab\0SECRET"s, "(.*)", 1, "ab"},
      {"text of seventeen", "abcdefghijklmnopq\0SECRET"s, "(.*)", 1, "abcdefghijklmnopq"},
      {"NUL first", "\0SECRET"s, "(.*)", 1, ""},
  };
  // Each case gets a fresh object, so no cached subject carries over between cases.
  for (const Case& c : cases) {
    RegexObject re;
    ASSERT_TRUE(re.Create(c.pattern, c.subject)) << c.name;
    ASSERT_GE(re.MatchCount(), 1) << c.name;
    const Text whole = re.MatchText(1);
    EXPECT_EQ(re.SubMatchText(1, c.group), c.expected) << c.name;
    // The whole match stops at the NUL as well as the group.
    EXPECT_EQ(whole.find('\0'), Text::npos) << c.name;
    Text appended = "x";
    // Appending keeps what the string already holds, so the result is the "x" followed by the
    // group's text.
    re.AppendSubMatchText(1, c.group, appended);
    EXPECT_EQ(appended, "x" + c.expected) << c.name;
    // Replace must not bring back text past the NUL either.
    EXPECT_EQ(re.Replace("-").find("SECRET"), Text::npos) << c.name;
  }
}

TEST(RegexObject, ApartmentIsBalanced) {
  const int before = regex::ApartmentDepth();
  {
    RegexObject re;
    // Constructing the object raises the depth by one; Destroy lowers it, and a second Destroy or
    // the later destructor leaves it where it is.
    EXPECT_EQ(regex::ApartmentDepth(), before + 1);
    re.Destroy();
    EXPECT_EQ(regex::ApartmentDepth(), before);
    re.Destroy();
    EXPECT_EQ(regex::ApartmentDepth(), before);
  }
  EXPECT_EQ(regex::ApartmentDepth(), before);
  { RegexObject re; }
  EXPECT_EQ(regex::ApartmentDepth(), before);
}

}  // namespace
}  // namespace quivella

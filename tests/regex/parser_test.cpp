// What the dialect accepts and rejects, with the position the parser reports.
#include "regex/regex_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "regex_test_util.h"

namespace quivella::regex {
namespace {

using testing::Utf8;

// One row of the syntax table: a pattern, the error code the parser must report for it, and the
// position that must come with that code.
struct SyntaxCase {
  std::u16string_view pattern;
  ErrorCode code;  // kNone: accepted
  // Offset in UTF-16 units from the start of the pattern. For example, "a(b" reports 1, the
  // parenthesis left open, and "(a))" reports 3, the extra closer. Accepted rows carry 0, which
  // the test never compares.
  std::size_t position;
};

// Accepted patterns come first, including ones where a brace, bracket or quantifier-like text is
// read as a literal. Each family of rejection follows. Each row is checked on its own, so their
// order carries no meaning. Count errors point at the opening brace: "a{2,1}" reports 1 and
// "ab{99999999999999999999,}" reports 2.
constexpr SyntaxCase kSyntaxCases[] = {
    // Accepted, including the readings where a character is literal rather than syntax.
    {u"", ErrorCode::kNone, 0},
    {u"a|", ErrorCode::kNone, 0},
    {u"|a", ErrorCode::kNone, 0},
    {u"()", ErrorCode::kNone, 0},
    {u"(?:)(?=)(?!)", ErrorCode::kNone, 0},
    {u"a{", ErrorCode::kNone, 0},
    {u"a{x}", ErrorCode::kNone, 0},
    {u"a{,5}", ErrorCode::kNone, 0},
    {u"a{1,2", ErrorCode::kNone, 0},
    {u"x}", ErrorCode::kNone, 0},
    {u"]", ErrorCode::kNone, 0},
    {u"{", ErrorCode::kNone, 0},
    {u"[]a]", ErrorCode::kNone, 0},
    {u"[^]a]", ErrorCode::kNone, 0},
    {u"[a-]", ErrorCode::kNone, 0},
    {u"[\\d-z]", ErrorCode::kNone, 0},
    {u"[a-\\w]", ErrorCode::kNone, 0},
    {u"(?=a)*b", ErrorCode::kNone, 0},
    {u"(?!a){2,3}?b", ErrorCode::kNone, 0},
    {u"a{2}?", ErrorCode::kNone, 0},
    {u"a{65535}", ErrorCode::kNone, 0},
    {u"a{0,65535}", ErrorCode::kNone, 0},
    {u"\\c", ErrorCode::kNone, 0},
    {u"\\Q\\E\\z\\p{L}\\k<n>", ErrorCode::kNone, 0},
    {u"(a)\\1*", ErrorCode::kNone, 0},
    {u"\\x{41}", ErrorCode::kNone, 0},  // \x then the count {41} on the "x"
    // Groups.
    {u"(", ErrorCode::kMissingParen, 0},
    {u"a(b", ErrorCode::kMissingParen, 1},
    {u"((a)", ErrorCode::kMissingParen, 0},
    {u"(?:a", ErrorCode::kMissingParen, 0},
    {u")", ErrorCode::kUnmatchedParen, 0},
    {u"a)b", ErrorCode::kUnmatchedParen, 1},
    {u"(a))", ErrorCode::kUnmatchedParen, 3},
    {u"(?<=a)b", ErrorCode::kInvalidGroup, 0},
    {u"(?<!a)b", ErrorCode::kInvalidGroup, 0},
    {u"x(?<n>a)", ErrorCode::kInvalidGroup, 1},
    {u"(?i)a", ErrorCode::kInvalidGroup, 0},
    {u"(?>a)", ErrorCode::kInvalidGroup, 0},
    {u"(?", ErrorCode::kInvalidGroup, 0},
    {u"(?a)", ErrorCode::kInvalidGroup, 0},
    {u"(*ACCEPT)", ErrorCode::kNothingToRepeat, 1},
    // Classes.
    {u"[", ErrorCode::kUnterminatedClass, 0},
    {u"[]", ErrorCode::kUnterminatedClass, 0},
    {u"[^]", ErrorCode::kUnterminatedClass, 0},
    {u"ab[cd", ErrorCode::kUnterminatedClass, 2},
    {u"[\\", ErrorCode::kUnterminatedClass, 0},
    {u"[a-", ErrorCode::kUnterminatedClass, 0},
    {u"[z-a]", ErrorCode::kReversedRange, 1},
    {u"[ab\\x42-\\x41]", ErrorCode::kReversedRange, 3},
    // Nothing to repeat.
    {u"*a", ErrorCode::kNothingToRepeat, 0},
    {u"a|+", ErrorCode::kNothingToRepeat, 2},
    {u"(*)", ErrorCode::kNothingToRepeat, 1},
    {u"(?:?)", ErrorCode::kNothingToRepeat, 3},
    {u"a**", ErrorCode::kNothingToRepeat, 2},
    {u"a*+", ErrorCode::kNothingToRepeat, 2},
    {u"a++", ErrorCode::kNothingToRepeat, 2},
    {u"a{2}{3}", ErrorCode::kNothingToRepeat, 4},
    {u"a*??", ErrorCode::kNothingToRepeat, 3},
    {u"a{1,2}?*", ErrorCode::kNothingToRepeat, 7},
    {u"^*", ErrorCode::kNothingToRepeat, 1},
    {u"a$?", ErrorCode::kNothingToRepeat, 2},
    {u"\\b+", ErrorCode::kNothingToRepeat, 2},
    {u"\\B{2}", ErrorCode::kNothingToRepeat, 2},
    {u"{2}", ErrorCode::kNothingToRepeat, 0},
    {u"a|{1,}", ErrorCode::kNothingToRepeat, 2},
    // Counts.
    {u"a{2,1}", ErrorCode::kRepeatOutOfOrder, 1},
    {u"a{65536}", ErrorCode::kRepeatTooLarge, 1},
    {u"a{1,65536}", ErrorCode::kRepeatTooLarge, 1},
    {u"ab{99999999999999999999,}", ErrorCode::kRepeatTooLarge, 2},
    // Escapes.
    {u"a\\", ErrorCode::kTrailingBackslash, 1},
    {u"\\", ErrorCode::kTrailingBackslash, 0},
};

// Parses every row. An accepted row passes if a pattern comes back. A rejected row must return no
// pattern, the same code and the same position.
TEST(Parser, AcceptsAndRejectsAtPosition) {
  for (const SyntaxCase& c : kSyntaxCases) {
    const ParseOutcome outcome = ParsePattern(c.pattern);
    SCOPED_TRACE("pattern /" + Utf8(c.pattern) + "/");
    if (c.code == ErrorCode::kNone) {
      // The error's code and position appear only to explain a rejection the table did not expect.
      EXPECT_TRUE(outcome.pattern.has_value())
          << "rejected: " << Describe(outcome.error.code) << " at " << outcome.error.position;
      continue;
    }
    // A pattern that parses when an error was expected fails the row once. The code and position
    // checks are then skipped.
    if (outcome.pattern.has_value()) {
      ADD_FAILURE() << "accepted";
      continue;
    }
    // Codes are compared through Describe, so a mismatch is reported as two readable names rather
    // than enum values.
    EXPECT_EQ(Describe(outcome.error.code), Describe(c.code));
    EXPECT_EQ(outcome.error.position, c.position);
  }
}

// groupCount counts capturing parentheses in the order they open, including those nested inside
// lookaheads. Non-capturing groups, lookahead parentheses themselves, and escaped or bracketed
// parentheses add nothing. For example, "(?=(a))(?!(b))" counts 2.
TEST(Parser, CountsGroupsByOpeningParenthesisIncludingLookaheads) {
  struct GroupCase {
    std::u16string_view pattern;
    int groups;
  };
  constexpr GroupCase kCases[] = {
      {u"", 0}, {u"(?:a)(?=b)", 0}, {u"((a)(b))", 3}, {u"(?=(a))(?!(b))", 2}, {u"\\(\\)[()]", 0},
  };
  for (const GroupCase& c : kCases) {
    const ParseOutcome outcome = ParsePattern(c.pattern);
    // groupCount is read only from a parsed pattern, so a rejection fails the row and moves on to
    // the next.
    if (!outcome.pattern.has_value()) {
      ADD_FAILURE() << "rejected: " << Utf8(c.pattern);
      continue;
    }
    EXPECT_EQ(outcome.pattern->groupCount, c.groups) << Utf8(c.pattern);
  }
}

}  // namespace
}  // namespace quivella::regex

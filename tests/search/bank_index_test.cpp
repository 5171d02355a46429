// The bank's lines and question index against the duplicate test's own rule, over every pair of
// lines: a part number of line j is line i's question number exactly when j's question begins
// with i's, and line i's question is lone when no other begins with one of its parts.
#include "search/bank_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tests/search/search_test_util.h"

namespace quivella {
namespace {

// Returns the question of every line that has one (its text up to its last "?"), by the line's
// own bytes.
std::vector<std::optional<std::string>> Questions(const Text& bank) {
  std::vector<std::optional<std::string>> questions;
  std::size_t start = 0;
  for (std::size_t end = bank.find('\n'); end != Text::npos; end = bank.find('\n', start)) {
    const std::string_view line(bank.data() + start, end - start);
    const std::size_t mark = line.rfind('?');
    questions.push_back(mark == std::string_view::npos
                            ? std::nullopt
                            : std::optional<std::string>(line.substr(0, mark + 1)));
    start = end + 1;
  }
  return questions;
}

TEST(BankIndex, PartsAgreeWithTheDuplicateTestOnEveryPairOfLines) {
  const std::vector<std::pair<const char*, Text>> banks = {
      {"sjqy.txt", ReadBank("sjqy.txt")},
      {"kjxs.txt", ReadBank("kjxs.txt")},
      {"repeated sjqy.txt", RepeatedQuestionsBank(ReadBank("sjqy.txt"), 4)},
      {"several marks", "a?b?c?d\r\na?x\r\na?b?y\r\n?\r\n??\r\n\xD6\xD0?b?\r\nno mark\r\na?b?c?"}};
  std::size_t asked = 0;
  std::size_t lone = 0;
  for (const auto& [name, bank] : banks) {
    ASSERT_FALSE(bank.empty()) << name;
    const BankIndex index(ConvertedText::Make(bank), true);
    ASSERT_TRUE(index.HasQuestions()) << name;
    const std::vector<std::optional<std::string>> questions = Questions(bank);
    ASSERT_EQ(index.LineCount(), questions.size()) << name;
    for (std::size_t i = 0; i < questions.size(); ++i) {
      ASSERT_EQ(index.Parts(i).empty(), !questions[i]) << name << " line " << i;
      ASSERT_EQ(index.LastMark(i) == BankIndex::kNoMark, !questions[i]) << name << " line " << i;
      if (!questions[i]) {
        ASSERT_FALSE(index.IsLoneQuestion(i)) << name << " line " << i;
        continue;
      }
      const std::uint32_t own = index.Parts(i).back();
      // A lone question: no other line's question begins with it cut after one of its "?".
      bool shared = false;
      for (std::size_t j = 0; j < questions.size(); ++j) {
        const std::span<const std::uint32_t> parts = index.Parts(j);
        const bool begins = questions[j] && questions[j]->starts_with(*questions[i]);
        ASSERT_EQ(std::find(parts.begin(), parts.end(), own) != parts.end(), begins)
            << name << ": line " << j << " and line " << i;
        for (std::size_t mark = questions[i]->find('?');
             j != i && questions[j] && !shared && mark != std::string::npos;
             mark = questions[i]->find('?', mark + 1)) {
          shared = questions[j]->starts_with(std::string_view(*questions[i]).substr(0, mark + 1));
        }
      }
      ASSERT_EQ(index.IsLoneQuestion(i), !shared) << name << " line " << i;
      lone += shared ? 0 : 1;
    }
    asked += static_cast<std::size_t>(
        std::count_if(questions.begin(), questions.end(),
                      [](const auto& question) { return question.has_value(); }));
  }
  // Both kinds were there to test.
  EXPECT_GT(lone, 0U);
  EXPECT_LT(lone, asked);
}

TEST(BankIndex, LinesAndTheTextAfterTheLast) {
  const BankIndex index(ConvertedText::Make("ab?c\r\n\nx?y"), true);
  ASSERT_EQ(index.LineCount(), 2u);
  EXPECT_EQ(index.LineStart(1), 6u);
  EXPECT_EQ(index.LineFeed(0), 5u);
  EXPECT_EQ(index.LastMark(0), 2u);
  EXPECT_EQ(index.LastMark(1), BankIndex::kNoMark);
  EXPECT_EQ(index.LineAt(0), 0u);
  EXPECT_EQ(index.LineAt(5), 0u);
  EXPECT_EQ(index.LineAt(6), 1u);
  EXPECT_EQ(index.LineAt(8), 2u);  // after the last line feed: no line
  // A bank whose bytes do not come back from its units has lines but no question index.
  const BankIndex inexact(ConvertedText::Make("a\x81\x20?b\r\n"), true);
  EXPECT_FALSE(inexact.HasQuestions());
  EXPECT_EQ(inexact.LineCount(), 1u);
}

// Returns, for each line of units (ended by a line feed), where it starts, where its last "?"
// stands (kNoMark without one) and how many "?" it holds.
struct ExpectedLine {
  std::size_t start;
  std::uint32_t lastMark;
  std::size_t marks;
};
std::vector<ExpectedLine> ExpectedLines(std::u16string_view units) {
  std::vector<ExpectedLine> lines;
  ExpectedLine line{0, BankIndex::kNoMark, 0};
  for (std::size_t k = 0; k < units.size(); ++k) {
    if (units[k] == u'?') {
      line.lastMark = static_cast<std::uint32_t>(k);
      ++line.marks;
    } else if (units[k] == u'\n') {
      lines.push_back(line);
      line = {k + 1, BankIndex::kNoMark, 0};
    }
  }
  return lines;
}

// Line feeds and "?" are found many units at a time: one or two of them at every place of a
// text up to three steps long, among one- and two-byte characters, with and without a line feed
// at the end.
TEST(BankIndex, LinesWithStopsAtEveryPlaceOfItsSteps) {
  const auto check = [](const Text& bank) {
    const auto text = ConvertedText::Make(bank);
    const std::vector<ExpectedLine> expected = ExpectedLines(text->Units());
    for (const bool numbered : {false, true}) {
      const BankIndex index(text, numbered);
      ASSERT_EQ(index.HasQuestions(), numbered && text->exact) << bank;
      ASSERT_EQ(index.LineCount(), expected.size()) << bank;
      const std::size_t lastFeed = text->Units().rfind(u'\n');
      ASSERT_EQ(index.LineStart(index.LineCount()),
                lastFeed == std::u16string_view::npos ? 0 : lastFeed + 1);
      for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(index.LineStart(i), expected[i].start) << bank << " line " << i;
        ASSERT_EQ(index.LastMark(i), expected[i].lastMark) << bank << " line " << i;
        ASSERT_EQ(text->Units()[index.LineFeed(i)], u'\n') << bank << " line " << i;
        if (index.HasQuestions()) {
          ASSERT_EQ(index.Parts(i).size(), expected[i].marks) << bank << " line " << i;
        }
      }
    }
  };
  for (std::size_t length = 1; length <= 3 * 32 + 1; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const char stop : {'\n', '?'}) {
        Text bank;
        for (std::size_t k = 0; k < length; ++k) {
          // Two-byte characters at the ends keep units and bytes apart.
          bank += k == at ? std::string(1, stop) : k % 5 == 0 ? "\xD6\xD0" : "a";
        }
        check(bank);
        check(bank + "\n");
        // And a second stop of the other kind further on.
        if (at + 3 < length) {
          bank[bank.size() - 3] = stop == '?' ? '\n' : '?';
          check(bank);
        }
      }
    }
  }
}

}  // namespace
}  // namespace quivella

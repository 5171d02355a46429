// The bank's lines and question index against the duplicate test's own rule, over every pair of
// lines: a part number of line j is line i's question number exactly when j's question begins
// with i's.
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
        continue;
      }
      const std::uint32_t own = index.Parts(i).back();
      for (std::size_t j = 0; j < questions.size(); ++j) {
        const std::span<const std::uint32_t> parts = index.Parts(j);
        const bool begins = questions[j] && questions[j]->starts_with(*questions[i]);
        ASSERT_EQ(std::find(parts.begin(), parts.end(), own) != parts.end(), begins)
            << name << ": line " << j << " and line " << i;
      }
    }
  }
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

}  // namespace
}  // namespace quivella

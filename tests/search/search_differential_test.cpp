// The search that runs the pattern only over the lines holding the query's literal, against the
// search of the whole text and against the same search written in JavaScript (node), on queries
// made from the text of both banks and of a bank a hundred times the larger one.
//
// The queries to node hold no back-references (its spliced pattern numbers groups from the
// question's) and none of the few constructs where JavaScript reads text otherwise (\s is wider
// there); the rows compared are the match numbers, questions and answers, which captures inside
// the query never change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_banks.h"
#include "tests/search/search_test_util.h"
#include "tools/probe/json_string.h"
#include "tools/probe/utf8_text.h"

namespace quivella {
namespace {

constexpr int kQueries = 120;

struct Bank {
  const char* name;
  Text bytes;
};

std::vector<Bank> Banks() {
  return {{"sjqy.txt", ReadBank("sjqy.txt")},
          {"kjxs.txt", ReadBank("kjxs.txt")},
          {"100 copies of kjxs.txt", bench::SyntheticBank(100)}};
}

// Returns units as UTF-8 (a surrogate without its partner as "?").
std::string Utf8(std::u16string_view units) {
  std::string bytes(probe::Utf8Room(units.size()), '\0');
  bytes.resize(static_cast<std::size_t>(probe::EncodeUtf8(units, bytes.data()) - bytes.data()));
  return bytes;
}

// Writes what the search shows, in node_search.js's format.
std::vector<std::string> Shown(const std::optional<Text>& label, const ResultListRows& list) {
  if (!label) {
    return {"invalid"};
  }
  std::vector<std::string> lines;
  for (const Row& row : RowsOf(list)) {
    std::string line = row.number + "\t";
    probe::AppendJsonString(line, ToUtf16Unterminated(row.question));
    line += "\t";
    probe::AppendJsonString(line, ToUtf16Unterminated(row.answer));
    lines.push_back(std::move(line));
  }
  lines.push_back("= " + std::to_string(list.RowCount()));
  return lines;
}

TEST(SearchDifferential, LinesWithTheLiteralAgreeWithTheWholeText) {
  for (const Bank& bank : Banks()) {
    ASSERT_FALSE(bank.bytes.empty()) << bank.name;
    QueryGenerator generator(bank.bytes, 418);
    RegexObject matcher;
    ResultListRows skipping;
    ResultListRows whole;
    SearchContext everything;
    everything.skipLinesWithoutLiteral = false;
    everything.literalWithoutPattern = false;
    for (int i = 0; i < kQueries; ++i) {
      const Text query = FromUtf16WithPrivateUse(generator.Next(/*withBackReferences=*/true));
      const std::optional<Text> a = RunQuerySearch(matcher, bank.bytes, query, skipping);
      const std::optional<Text> b = RunQuerySearch(matcher, bank.bytes, query, whole, everything);
      ASSERT_EQ(a, b) << bank.name << " query=" << query;
      ASSERT_EQ(RowsOf(skipping), RowsOf(whole)) << bank.name << " query=" << query;
    }
  }
}

// A query whose line rule is known is settled from the lines without running the pattern: it
// lists what the pattern's run lists, on generated queries of literal characters and of the
// rule's other shapes, and on fixed ones whose letters fold to other units (Greek, Cyrillic,
// full-width Latin, the Kelvin sign and the long s) over a bank that holds them.
TEST(SearchDifferential, QueriesSettledByTheirLinesAgreeWithThePattern) {
  std::vector<Bank> banks = Banks();
  banks.push_back({"repeated questions", RepeatedQuestionsBank(ReadBank("sjqy.txt"), 6)});
  banks.push_back(
      {"letters that fold",
       FromUtf16WithPrivateUse(u"x\r\n\u0391\u03b2\u0393?a\r\n\u0436\u0416?b\r\n"
                               u"\uff21\uff42?c\r\nAb?Ab?d\r\n?e\r\n\u0416\u0436?f\r\n"
                               u"\u212a\u017f1?g\r\nks2?h\r\nK\u212a?k?i\r\n12?3\r\n")});
  const std::vector<std::u16string> fixed = {u"",
                                             u"\u03b1\u0392",
                                             u"\u0416\u0436",
                                             u"\uff41\uff22",
                                             u"ab",
                                             u"\\?",
                                             u"\\?a",
                                             u"b\\?",
                                             u"\\x41",
                                             u"\\u0416",
                                             u"-",
                                             u",",
                                             u"\\.",
                                             u"0",
                                             u"9",
                                             u"[k]",
                                             u"[a-z]s",
                                             u"[^\\nk]",
                                             u"\\w\\d",
                                             u"k.*\\?",
                                             u"K.+?",
                                             u"\\d+\\?",
                                             u".{2}",
                                             u".*",
                                             u"a*",
                                             u"(?:k){2}",
                                             u"(k|s)",
                                             u"\\S\\S\\S\\S"};
  std::uint64_t version = 0;
  for (const Bank& bank : banks) {
    ASSERT_FALSE(bank.bytes.empty()) << bank.name;
    LiteralQueryGenerator literals(bank.bytes, 17);
    RuleQueryGenerator shapes(bank.bytes, 23);
    std::vector<std::u16string> queries = fixed;
    for (int i = 0; i < kQueries; ++i) {
      queries.push_back(literals.Next());
      queries.push_back(shapes.Next());
    }
    RegexObject matcher;
    const SearchContext settledContext{++version, nullptr};
    SearchContext byPattern = settledContext;
    byPattern.literalWithoutPattern = false;
    for (const std::u16string& typed : queries) {
      const Text query = FromUtf16WithPrivateUse(typed);
      const std::optional<SearchPattern> pattern = BuildSearchPattern(query);
      ASSERT_TRUE(pattern && pattern->lineRule) << bank.name << " query=" << query;
      const std::optional<SearchResult> a =
          RunQuerySearch(matcher, bank.bytes, query, settledContext);
      const std::optional<SearchResult> b = RunQuerySearch(matcher, bank.bytes, query, byPattern);
      ASSERT_TRUE(a && b) << bank.name << " query=" << query;
      ASSERT_EQ(a->label, b->label) << bank.name << " query=" << query;
      ASSERT_EQ(a->matches, b->matches) << bank.name << " query=" << query;
      ResultListRows settled;
      ResultListRows run;
      settled.ShowRows(a->rows);
      run.ShowRows(b->rows);
      ASSERT_EQ(RowsOf(settled), RowsOf(run)) << bank.name << " query=" << query;
    }
  }
}

TEST(SearchDifferential, AgreesWithJavaScript) {
  if (std::string_view(QUIVELLA_NODE_SEARCH).empty()) {
    // The Windows build under wine: node is a program of the Linux host, which the test cannot
    // start; the Windows probe is compared with the Linux probe instead (unit.search.WindowsProbe).
    GTEST_SKIP() << "no node for this build";
  }
  if (std::system("node --version > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "node is not installed";
  }
  const testing::ScratchDirectory dir;
  for (const Bank& bank : Banks()) {
    const std::u16string units = ToUtf16Unterminated(bank.bytes);
    testing::PutFile(dir / "bank.txt", Utf8(units));
    QueryGenerator generator(bank.bytes, 936);
    std::vector<std::u16string> queries;
    std::vector<std::string> ours;
    {
      std::ofstream out(dir / "queries.jsonl");
      RegexObject matcher;
      ResultListRows list;
      while (queries.size() < kQueries) {
        const std::u16string query = generator.Next(/*withBackReferences=*/false);
        if (query.find(u"\\s") != std::u16string::npos) {
          continue;  // JavaScript's \s is wider
        }
        queries.push_back(query);
        std::string line;
        probe::AppendJsonString(line, query);
        out << line << '\n';
        const std::vector<std::string> shown =
            Shown(RunQuerySearch(matcher, bank.bytes, FromUtf16WithPrivateUse(query), list), list);
        ours.insert(ours.end(), shown.begin(), shown.end());
      }
    }
    ASSERT_EQ(std::system(("node \"" QUIVELLA_NODE_SEARCH "\" \"" + (dir / "bank.txt") + "\" < \"" +
                           (dir / "queries.jsonl") + "\" > \"" + (dir / "node.txt") + "\"")
                              .c_str()),
              0);
    std::vector<std::string> node;
    std::ifstream in(dir / "node.txt");
    for (std::string line; std::getline(in, line);) {
      node.push_back(line);
    }
    // Compare query by query, so that a difference names its query.
    std::size_t at = 0;
    std::size_t theirs = 0;
    for (const std::u16string& query : queries) {
      std::vector<std::string> a;
      std::vector<std::string> b;
      while (at < ours.size() && (a.push_back(ours[at]), ours[at] != "invalid") &&
             ours[at].rfind("= ", 0) != 0) {
        ++at;
      }
      ++at;
      while (theirs < node.size() && (b.push_back(node[theirs]), node[theirs] != "invalid") &&
             node[theirs].rfind("= ", 0) != 0) {
        ++theirs;
      }
      ++theirs;
      ASSERT_EQ(a, b) << bank.name << " query=" << Utf8(query);
    }
  }
}

}  // namespace
}  // namespace quivella

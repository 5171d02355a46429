// The query search: rows, match numbers, duplicates, the count label and invalid patterns, over a
// small fixture bank and over the delivered banks.
#include "search/query_search.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/cp936.h"
#include "regex/regex_emitter.h"
#include "regex/regex_parser.h"
#include "tests/search/search_test_util.h"

namespace quivella {
namespace {

// Entry lines end with CR LF; a banner, a line without a question mark and a last line without a
// line end never match.
const Text kFixtureBank =
    "@@@@@@TAG@@@@@@\r\n"
    "What is Alpha?first\r\n"                 // match 1
    "what is alpha?lower-case variant\r\n"    // match 2: letter case differs, listed too
    "Capital of France?Paris\r\n"             // match 3
    "Capital of France?PARIS again\r\n"       // match 4: same question, skipped
    "Who wrote \xD6\xD0\xCE\xC4?someone\r\n"  // match 5: 中文
    "Only in the answer?xyzzy\r\n"            // match 6
    "Who said hello?a greeting\r\n"           // match 7
    "no question mark here\r\n"
    "Last line?without a line end";

TEST(QuerySearch, FixtureTable) {
  struct Case {
    const char* name;
    Text query;
    std::vector<Text> numbers;  // the match numbers of the rows, in order
  };
  const Case cases[] = {
      {"empty query lists every question once", "", {"1", "2", "3", "5", "6", "7"}},
      {"letter case is ignored, both variants listed", "ALPHA", {"1", "2"}},
      {"text only in the answer gives no row", "xyzzy", {}},
      {"full stop is any character", "Fr.nce", {"1"}},
      {"question mark is a quantifier", "Francee?", {"1"}},
      {"a repeated question keeps its first line", "Capital", {"1"}},
      {"two-byte characters", "\xD6\xD0\xCE\xC4", {"1"}},
      {"alternation inside the question", "Alpha|wrote", {"1", "2", "3"}},
      {"a class", "[0-9]|xyz", {}},
      {"no match", "nothing like this", {}},
  };
  RegexObject matcher;
  ResultListRows list;
  for (const Case& c : cases) {
    const std::optional<Text> label = RunQuerySearch(matcher, kFixtureBank, c.query, list);
    ASSERT_TRUE(label.has_value()) << c.name;
    EXPECT_EQ(*label, std::to_string(c.numbers.size()) + kRows) << c.name;
    std::vector<Text> numbers;
    for (const Row& row : RowsOf(list)) {
      numbers.push_back(row.number);
    }
    EXPECT_EQ(numbers, c.numbers) << c.name << "\n" << Describe(RowsOf(list));
  }
}

TEST(QuerySearch, RowsHoldQuestionAndAnswerWithItsCarriageReturn) {
  RegexObject matcher;
  ResultListRows list;
  ASSERT_TRUE(RunQuerySearch(matcher, kFixtureBank, "Capital", list));
  EXPECT_EQ(RowsOf(list), (std::vector<Row>{{"1", "Capital of France?", "Paris\r"}}));
}

// The query is a pattern by itself: its groups, alternatives and back-references stay its own,
// and the question and the answer stay whole.
TEST(QuerySearch, QueryIsAPatternOfItsOwn) {
  struct Case {
    const char* name;
    Text query;
    std::vector<Row> rows;
  };
  const Case cases[] = {
      {"a group keeps the answer", "(Capital) of", {{"1", "Capital of France?", "Paris\r"}}},
      {"groups and a class", "(C)(a)[p]", {{"1", "Capital of France?", "Paris\r"}}},
      {"alternation at the top keeps the question whole",
       "France|wrote",
       {{"1", "Capital of France?", "Paris\r"}, {"3", "Who wrote \xD6\xD0\xCE\xC4?", "someone\r"}}},
      {"a back-reference means the query's own group",
       "(l)\\1",
       {{"1", "Who said hello?", "a greeting\r"}}},
      {"a back-reference to a later group of the query",
       "(h)(e)(l)\\3o",
       {{"1", "Who said hello?", "a greeting\r"}}},
      {"with no group of its own, \\1 is the octal escape U+0001", "\\1", {}},
      {"two digits beyond the query's groups: \\1 then 0", "(l)\\10", {}},
  };
  RegexObject matcher;
  ResultListRows list;
  for (const Case& c : cases) {
    const std::optional<Text> label = RunQuerySearch(matcher, kFixtureBank, c.query, list);
    ASSERT_TRUE(label.has_value()) << c.name;
    EXPECT_EQ(RowsOf(list), c.rows) << c.name << "\n" << Describe(RowsOf(list));
    EXPECT_EQ(*label, std::to_string(c.rows.size()) + kRows) << c.name;
  }
}

// A query without groups or a top-level "|" runs exactly the pattern the plain splice
// "(.*" + query + ".*\?)(.*)\n" gives, so such queries match and cost what they always did.
TEST(QuerySearch, PlainQueriesEmitTheSplicedPattern) {
  const regex::EmitOptions options{/*ignoreCase=*/true, /*multiline=*/true};
  for (const Text query : {"", "a", "Fr.nce", "Francee?", "[0-9]x", "\\d+\\s", "\xD6\xD0\xCE\xC4",
                           "(?:a|b)c", "a{2,3}"}) {
    const std::optional<SearchPattern> built = BuildSearchPattern(query);
    ASSERT_TRUE(built) << query;
    const regex::ParseOutcome spliced =
        regex::ParsePattern(ToUtf16Unterminated("(.*" + query + ".*\\?)(.*)\\n"));
    ASSERT_TRUE(spliced.pattern) << query;
    EXPECT_EQ(regex::EmitPcre2(*built->tree, options), regex::EmitPcre2(*spliced.pattern, options))
        << query;
    EXPECT_EQ(built->answerGroup, 2) << query;
  }
}

// Which queries are settled from the lines and which run their pattern: a query whose place
// counts vary inside it, or that asserts, refers back or may take a line feed, runs the pattern.
TEST(QuerySearch, LineRuleTakesOnlyItsShapes) {
  struct Case {
    const char* query;
    int pieces;  // -1: the pattern runs
    bool literal;
  };
  for (const Case& c : std::vector<Case>{{"", 0, true},
                                         {"ab", 1, true},
                                         {"a?b+", 1, true},
                                         {"(a|b)c", 1, true},
                                         {"a.*b.+c", 3, false},
                                         {"[0-9]+.*x", 2, false},
                                         {"x{2}", 1, true},
                                         {"x{2,}", 1, true},
                                         {"y(?:x){2}y", 1, true},
                                         {"a.b", 1, false},
                                         {"a[^\\nb]c", 1, false},
                                         {".*", 0, true},
                                         {"a.{1,3}b", 2, false},
                                         {"a.{0,2}.{1,3}b", 3, false},
                                         {"a.*.{1,3}b", 3, false},
                                         {"a[^b]{1,3}c", -1, false},
                                         {"a(bc|d)", -1, false},
                                         {"a\\bb", -1, false},
                                         {"(a)\\1", -1, false},
                                         {"a(?=b)", -1, false},
                                         {"^a", -1, false},
                                         {"a$", -1, false},
                                         {"a\\D?b", -1, false},
                                         {"[^a]", -1, false},
                                         {"a\\sb", -1, false},
                                         {"ax*b", -1, false},
                                         {"[\\u0000-\\u00ff]", -1, false},
                                         {"a{65}", -1, false}}) {
    const std::optional<SearchPattern> built = BuildSearchPattern(c.query);
    ASSERT_TRUE(built) << c.query;
    ASSERT_EQ(built->lineRule.has_value(), c.pieces >= 0) << c.query;
    if (built->lineRule) {
      EXPECT_EQ(static_cast<int>(built->lineRule->Pieces().size()), c.pieces) << c.query;
      EXPECT_EQ(built->plainLiteral.has_value(), c.literal) << c.query;
    }
  }
}

// Pieces apart by runs of a bounded length: any start of the chain's first piece may be the one
// that fits, and the chain's earliest end leaves the most room for the pieces after it.
TEST(QuerySearch, LineRuleChainsTakeEveryStartAndTheEarliestEnd) {
  const std::string kLong = std::string(300, 'a') + "xxxb" + std::string(300, 'x');
  struct Case {
    const char* query;
    const char* beforeMark;  // ASCII
    bool matches;
  };
  for (const Case& c : std::vector<Case>{{"a.{1,3}b", "axb", true},
                                         {"a.{1,3}b", "ab", false},
                                         {"a.{1,3}b", "axxxb", true},
                                         {"a.{1,3}b", "axxxxb", false},
                                         {"a.{1,2}b", "aaxxb", true},  // the second a
                                         {"a.?b", "xaab", true},
                                         {"a.{0,3}b.*c", "abcb", true},  // the first b
                                         {"a.{0,3}b.*c", "acb", false},
                                         {"a.{0,1}.{0,1}b", "axxb", true},
                                         {"a.{0,1}.{0,1}b", "axxxb", false},
                                         {"a.*x.{1,2}y", "axzyaxzzzy", true},
                                         {"a.*x.{1,2}y", "axzzzyy", false},
                                         // A question longer than the places kept on the stack.
                                         {"a.{1,3}b", kLong.c_str(), true},
                                         {"a.{1,2}b", kLong.c_str(), false}}) {
    const std::optional<SearchPattern> built = BuildSearchPattern(c.query);
    ASSERT_TRUE(built && built->lineRule) << c.query;
    const std::string_view ascii = c.beforeMark;
    EXPECT_EQ(built->lineRule->Matches(std::u16string(ascii.begin(), ascii.end())), c.matches)
        << c.query << " in " << c.beforeMark;
  }
}

// A pasted question far longer than a piece holds needs no pattern (the engine would refuse one
// that large): its lines are told from their text, by one pass over each.
TEST(QuerySearch, LongQueriesAreSettledWithoutThePattern) {
  // Runs of "ab" that almost hold the query before they do: the pass must fall back within the
  // literal, not start over after it. Letter case is ignored, also far into the literal.
  const std::string query = std::string(40, 'a') + [] {
    std::string abs;
    for (int k = 0; k < 20000; ++k) {
      abs += "ab";
    }
    return abs;
  }() + "aC";  // 40,042 units
  std::string upper = query;
  for (char& c : upper) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  const std::string almost = query.substr(0, query.size() - 1) + "b";
  const Text bank =
      "@@TAG@@\r\n"
      "x" +
      almost + "ya" + query + "z?first\r\n" +               // the match starts at its 2nd a
      "x" + upper + "?second\r\n" + query + "!third\r\n" +  // no "?" after it
      "?" + query + "fourth\r\n" +                          // before the "?" only the empty text
      query.substr(1) + "?fifth\r\n" +                      // one "a" short
      "short?sixth\r\n";
  struct Case {
    std::string query;
    Text label;
  };
  const std::string dots(61656, '.');
  for (const Case& c : {Case{query, "2" + kRows}, Case{"." + query + ".", "1" + kRows},
                        Case{std::string(3, '.') + query, "1" + kRows},  // the first has room
                        Case{query + "?", "2" + kRows}, Case{"(" + query + ")", "2" + kRows},
                        Case{dots, "1" + kRows}, Case{std::string(40000, '.'), "3" + kRows},
                        Case{std::string(80000, 'a'), ""}}) {
    const std::optional<SearchPattern> built = BuildSearchPattern(c.query);
    if (c.label.empty()) {
      EXPECT_FALSE(built) << "a query longer than the longest pattern is invalid";
      continue;
    }
    ASSERT_TRUE(built && built->lineRule && built->lineRule->IsLongRun()) << c.query.size();
    RegexObject matcher;
    ResultListRows list;
    EXPECT_EQ(RunQuerySearch(matcher, bank, c.query, list), c.label) << c.query.size();
  }
  // A long run matches where the matcher finds a match, on lines short enough for the pattern.
  RegexObject matcher;
  ResultListRows list;
  const Text lines = "@@TAG@@\r\n" + std::string(70, 'k') + "K?a\r\nk" + std::string(70, 'K') +
                     "?b\r\n" + std::string(69, 'k') + "?c\r\n" + std::string(71, 'k') + "?d\r\n";
  for (const Text& run :
       {std::string(70, 'k'), std::string(71, 'K'), std::string("k").append(69, '.')}) {
    ASSERT_TRUE(BuildSearchPattern(run)->lineRule->IsLongRun());
    ResultListRows byPattern;
    EXPECT_EQ(RunQuerySearch(matcher, lines, run, list),
              LiteralSearch(matcher, lines, run, byPattern))
        << run;
    EXPECT_EQ(Describe(RowsOf(list)), Describe(RowsOf(byPattern))) << run;
  }
}

TEST(QuerySearch, InvalidPatternsLeaveTheListEmpty) {
  RegexObject matcher;
  ResultListRows list;
  // A query that is not a pattern by itself is invalid, even where the search pattern around it
  // would have made it whole: a leading quantifier, ")(" and a trailing backslash.
  for (const Text query : {"(", "[a", "*", "+", "a)", "a{2,1}", "?", "*abc", "+a", ")(", ")a(",
                           "abc\\", "a|*", "{2}"}) {
    ASSERT_TRUE(RunQuerySearch(matcher, kFixtureBank, "", list));
    ASSERT_GT(list.RowCount(), 0);
    EXPECT_FALSE(RunQuerySearch(matcher, kFixtureBank, query, list)) << query;
    EXPECT_EQ(list.RowCount(), 0) << query;
  }
}

TEST(QuerySearch, EmptyBankFindsNothing) {
  RegexObject matcher;
  ResultListRows list;
  EXPECT_EQ(RunQuerySearch(matcher, "", "abc", list), "0" + kRows);
  EXPECT_EQ(RunQuerySearch(matcher, "", "", list), "0" + kRows);
}

TEST(QuerySearch, CharacterOutsideTheCodePageMatchesNothing) {
  // Were it turned into "?", it would act as a quantifier and list every line. The query text
  // holds it as the user-defined character A1 40, which these banks hold too: the first next to
  // plain text, the second every byte pair and every single byte there is (what is no character
  // reads as U+FFFD), so no unit a bank can hold is left out.
  Text everyByte = "x";
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      everyByte += static_cast<char>(lead);
      everyByte += static_cast<char>(trail);
    }
  }
  for (int byte = 1; byte <= 0xFF; ++byte) {
    if (byte != '\n' && byte != 0x1A) {
      everyByte += static_cast<char>(byte);
    }
  }
  everyByte += "?ans\r\nplain?x\r\n";
  for (const Text& bank : {kFixtureBank, Text("x\xA1\x40y?ans\r\nplain?x\r\n"), everyByte}) {
    RegexObject matcher;
    ResultListRows list;
    for (const std::u16string_view typed :
         {std::u16string_view(u"\U0001F600"), std::u16string_view(u"\u0100"),
          std::u16string_view(u"x\U0001F600+y"), std::u16string_view(u"[\U0001F600]"),
          std::u16string_view(u"(?:\U0001F600)")}) {
      const Text query = FromUtf16WithPrivateUse(typed);
      EXPECT_EQ(RunQuerySearch(matcher, bank, query, list), "0" + kRows) << query;
      SearchContext byPattern;
      byPattern.literalWithoutPattern = false;
      const std::optional<SearchResult> run = RunQuerySearch(matcher, bank, query, byPattern);
      ASSERT_TRUE(run) << query;
      EXPECT_EQ(run->label, "0" + kRows) << query;
    }
    // Beside other alternatives it takes nothing away.
    const bool fixture = bank == kFixtureBank;
    const Text either =
        FromUtf16WithPrivateUse(fixture ? u"wrote|\U0001F600" : u"plain|\U0001F600");
    EXPECT_EQ(RunQuerySearch(matcher, bank, either, list), "1" + kRows);
    EXPECT_EQ(list.CellText(0, 1), fixture ? "Who wrote \xD6\xD0\xCE\xC4?" : "plain?");
  }
}

TEST(QuerySearch, DeliveredBanksWithTheEmptyQuery) {
  struct Case {
    const char* name;
    int matches;
    int rows;
  };
  for (const Case& c : {Case{"sjqy.txt", 84, 51}, Case{"kjxs.txt", 349, 325}}) {
    const Text bank = ReadBank(c.name);
    ASSERT_FALSE(bank.empty()) << c.name;
    RegexObject matcher;
    ResultListRows list;
    SearchContext byPattern;
    byPattern.literalWithoutPattern = false;
    const std::optional<SearchResult> run = RunQuerySearch(matcher, bank, "", byPattern);
    ASSERT_TRUE(run) << c.name;
    EXPECT_EQ(matcher.MatchCount(), c.matches) << c.name;
    EXPECT_EQ(run->matches, c.matches) << c.name;
    const std::optional<SearchResult> settled = RunQuerySearch(matcher, bank, "");
    ASSERT_TRUE(settled) << c.name;
    EXPECT_EQ(settled->matches, c.matches) << c.name;
    EXPECT_EQ(settled->label, std::to_string(c.rows) + kRows) << c.name;
    list.ShowRows(settled->rows);
    ASSERT_EQ(list.RowCount(), c.rows) << c.name;
    for (const Row& row : RowsOf(list)) {
      EXPECT_EQ(row.question.back(), '?') << c.name << ": " << row.question;
      EXPECT_EQ(row.answer.back(), '\r') << c.name << ": " << row.question;
    }
    if (std::string_view(c.name) == "sjqy.txt") {
      EXPECT_EQ(list.CellText(list.RowCount() - 1, 0), "71");
    }
  }
}

// A question with a "?" inside lists first; a later question that it begins with is skipped,
// as the list's own FindRow would skip it, while one that merely begins the same is listed.
// The step budget, not the clock, decides when a search has run too long: a query that scans
// far ahead from every line is answered, and one that backtracks without end is invalid, on an
// idle machine and a busy one alike.
TEST(QuerySearch, TheStepBudgetDecidesLongSearches) {
  RegexObject matcher;
  ResultListRows list;
  const Text farAhead = FromUtf16WithPrivateUse(u"[\\s\\S]*?\u6d52");  // ...浒
  EXPECT_EQ(RunQuerySearch(matcher, ReadBank("kjxs.txt"), farAhead, list), "3" + kRows);
  Text hostile = "@@TAG@@\r\n";
  for (int k = 0; k < 2000; ++k) {
    hostile += std::string(18, 'a') + "!?x\r\n";  // each line far below the match limit
  }
  // The word boundary keeps the query from the line rule, which would ask only for [bc].
  EXPECT_FALSE(RunQuerySearch(matcher, hostile, "(a|a)*[bc]\\b", list));
}

TEST(QuerySearch, QuestionThatBeginsAListedOneIsSkipped) {
  const Text bank =
      "Is it A? or B?first\r\n"    // question "Is it A? or B?"
      "Is it A?second\r\n"         // begins the question above: skipped
      "Is it A? or?third\r\n"      // "Is it A? or?" is no prefix of it: listed
      "Is it A? or B?fourth\r\n";  // the same question again: skipped
  RegexObject matcher;
  ResultListRows indexed;
  ResultListRows literal;
  for (const Text query : {"", "A", "it", "or"}) {
    const std::optional<Text> a = RunQuerySearch(matcher, bank, query, indexed);
    const std::optional<Text> b = LiteralSearch(matcher, bank, query, literal);
    ASSERT_EQ(a, b) << query;
    ASSERT_EQ(RowsOf(indexed), RowsOf(literal)) << query;
  }
  ASSERT_TRUE(RunQuerySearch(matcher, bank, "", indexed));
  EXPECT_EQ(RowsOf(indexed), (std::vector<Row>{{"1", "Is it A? or B?", "first\r"},
                                               {"3", "Is it A? or?", "third\r"}}));
}

// A remembered search shows the rows a fresh one gives; changing the list afterwards leaves the
// remembered rows alone; a new bank version forgets; the empty query outlasts the recent ones.
TEST(QuerySearch, RememberedSearchesShowWhatAFreshSearchShows) {
  RegexObject matcher;
  SearchMemory memory;
  ResultListRows remembered;
  ResultListRows fresh;
  const SearchContext first{1, &memory};
  for (const Text query : {"", "Capital", "a", "Capital", "", "(", "a"}) {
    const std::optional<Text> a = RunQuerySearch(matcher, kFixtureBank, query, remembered, first);
    const std::optional<Text> b = RunQuerySearch(matcher, kFixtureBank, query, fresh);
    ASSERT_EQ(a, b) << query;
    ASSERT_EQ(RowsOf(remembered), RowsOf(fresh)) << query;
  }
  // The list's own operations copy rows that the memory holds too.
  ASSERT_TRUE(RunQuerySearch(matcher, kFixtureBank, "Capital", remembered, first));
  remembered.SetCellText(0, 2, "changed");
  remembered.AppendRow();
  ASSERT_TRUE(RunQuerySearch(matcher, kFixtureBank, "Capital", remembered, first));
  EXPECT_EQ(RowsOf(remembered), (std::vector<Row>{{"1", "Capital of France?", "Paris\r"}}));
  // Another bank, another version: nothing of the first is shown.
  const Text other = "Capital of Spain?Madrid\r\n";
  ASSERT_TRUE(RunQuerySearch(matcher, other, "Capital", remembered, {2, &memory}));
  EXPECT_EQ(RowsOf(remembered), (std::vector<Row>{{"1", "Capital of Spain?", "Madrid\r"}}));
  // The empty query is kept however many others come after it.
  ASSERT_TRUE(RunQuerySearch(matcher, other, "", remembered, {2, &memory}));
  for (std::size_t i = 0; i <= SearchMemory::kRecent; ++i) {
    ASSERT_TRUE(RunQuerySearch(matcher, other, std::string(i + 1, 'a'), remembered, {2, &memory}));
  }
  EXPECT_NE(memory.Recall(2, ""), nullptr);
  EXPECT_EQ(memory.Recall(2, "a"), nullptr);  // the oldest of the recent ones is gone
  // More searches than the memory keeps: later ones fill the storage of forgotten ones, and
  // every search still kept shows what a fresh one shows.
  const std::vector<Text> letters = {"a", "e", "h", "i", "l", "o", "r", "s", "t", "w", "c"};
  for (const Text& query : letters) {
    ASSERT_TRUE(RunQuerySearch(matcher, kFixtureBank, query, remembered, {3, &memory}));
  }
  for (std::size_t i = letters.size() - SearchMemory::kRecent; i < letters.size(); ++i) {
    ASSERT_NE(memory.Recall(3, letters[i]), nullptr) << letters[i];
    ASSERT_TRUE(RunQuerySearch(matcher, kFixtureBank, letters[i], remembered, {3, &memory}));
    ASSERT_TRUE(RunQuerySearch(matcher, kFixtureBank, letters[i], fresh));
    EXPECT_EQ(RowsOf(remembered), RowsOf(fresh)) << letters[i];
    EXPECT_GT(fresh.RowCount(), 0) << letters[i];
  }
}

// The indexed duplicate test and the search of the lines that hold the query's literal, against
// the list's own FindRow loop over the whole text, on generated queries over both banks.
TEST(QuerySearch, IndexedDuplicateTestAgreesWithFindRow) {
  const std::vector<Text> fragments = {"",
                                       ".",
                                       "..",
                                       "a|b",
                                       "[0-9]",
                                       "\\d",
                                       "\\s",
                                       "1|2|3",
                                       "(.)\\1",
                                       "[^a-z]",
                                       "\xB5\xC4",
                                       "\xD6\xD0|\xB9\xFA",
                                       "(\xB5\xC4)|(\xCA\xC7)",
                                       "(.)(.)\\2"};
  for (const char* name : {"sjqy.txt", "kjxs.txt"}) {
    const Text bank = ReadBank(name);
    ASSERT_FALSE(bank.empty()) << name;
    QueryGenerator generator(bank, 20150418);
    std::vector<Text> queries = fragments;
    for (int i = 0; i < 80; ++i) {
      queries.push_back(FromUtf16WithPrivateUse(generator.Next(/*withBackReferences=*/true)));
    }
    RegexObject matcher;
    ResultListRows indexed;
    ResultListRows literal;
    for (const Text& query : queries) {
      const std::optional<Text> a = RunQuerySearch(matcher, bank, query, indexed);
      const std::optional<Text> b = LiteralSearch(matcher, bank, query, literal);
      ASSERT_EQ(a, b) << name << " query=" << query;
      ASSERT_EQ(RowsOf(indexed), RowsOf(literal)) << name << " query=" << query;
    }
  }
}

// The same on banks where the question index matters most: copies with the same questions and
// answers of their own, questions with several "?", and a bank whose bytes do not all come back
// from its units (it has no question index, and its rows are converted texts).
TEST(QuerySearch, RepeatedQuestionsAndInexactBanksAgreeWithFindRow) {
  const Text inexact =
      "x\x81\x20y?one\r\n"
      "x\x81\x21y?two\r\n"  // the same question once both invalid bytes read as U+FFFD
      "x\x81\x20y??three\r\n"
      "x\x81\x20y?four\r\n"
      "a?b\xD6\xD0?five\r\n"
      "a?six\r\n";
  const std::vector<std::pair<const char*, Text>> banks = {
      {"repeated kjxs.txt", RepeatedQuestionsBank(ReadBank("kjxs.txt"), 3)},
      {"repeated sjqy.txt", RepeatedQuestionsBank(ReadBank("sjqy.txt"), 5)},
      {"inexact", inexact + inexact}};
  for (const auto& [name, bank] : banks) {
    QueryGenerator generator(bank, 7);
    LiteralQueryGenerator literals(bank, 8);
    std::vector<Text> queries = {"", "\\?", "A", "it", "or", "y", "\\s", "[^z]", "\\n", "."};
    for (int i = 0; i < 30; ++i) {
      queries.push_back(FromUtf16WithPrivateUse(generator.Next(/*withBackReferences=*/true)));
      queries.push_back(FromUtf16WithPrivateUse(literals.Next()));
    }
    RegexObject matcher;
    ResultListRows indexed;
    ResultListRows byText;
    ResultListRows literal;
    SearchContext withoutIndex;
    withoutIndex.questionIndex = false;
    for (const Text& query : queries) {
      const std::optional<Text> a = RunQuerySearch(matcher, bank, query, indexed);
      const std::optional<Text> b = LiteralSearch(matcher, bank, query, literal);
      const std::optional<Text> c = RunQuerySearch(matcher, bank, query, byText, withoutIndex);
      ASSERT_EQ(a, b) << name << " query=" << query;
      ASSERT_EQ(c, b) << name << " query=" << query;
      ASSERT_EQ(RowsOf(indexed), RowsOf(literal)) << name << " query=" << query;
      ASSERT_EQ(RowsOf(byText), RowsOf(literal)) << name << " query=" << query;
    }
  }
}

}  // namespace
}  // namespace quivella

// The regular-expression component: a typed object model with the classic component's
// members (IgnoreCase, Multiline, Global, Pattern, Execute, Replace; a match collection with
// Count and Item; matches with Value, FirstIndex, Length and SubMatches).
//
// It stands in for the platform's automation component. Nothing is thrown across this
// interface: a rejected pattern or an exceeded limit makes Execute give no collection and
// Replace give nothing. Member names keep the component's own spelling.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quivella::regex {

// Enters the component apartment for the calling thread (a per-thread counter).
void ApartmentInitialize();
// Leaves the component apartment once; does nothing when the thread is not in it.
void ApartmentUninitialize();
// How many times the calling thread is in the apartment; for tests.
int ApartmentDepth();

struct MatchData;       // the offsets of every match of one Execute, shared by its views
struct ParsedPattern;   // a syntax tree (regex_syntax.h)
struct CompileOutcome;  // a compiled pattern or the reason it was rejected (regex_compiler.h)
class MatchRegions;     // where a pattern's matches can lie (regex_matcher.h)

// The capturing groups of one match, counted from 0.
class SubMatchCollection {
 public:
  SubMatchCollection(std::shared_ptr<const MatchData> matchData, int index);
  // The number of capturing groups in the pattern.
  int Count() const;
  // The text group index took; empty for a group that took no part; nullopt out of range.
  // The view stays valid while any object of this Execute lives.
  std::optional<std::u16string_view> Item(int index) const;
  // Whether group index took part in the match; false out of range. (Item cannot tell a group
  // that took no part from one that matched the empty string.)
  bool IsSet(int index) const;

 private:
  std::shared_ptr<const MatchData> data;
  int match;
};

// One match of an Execute.
class Match {
 public:
  Match(std::shared_ptr<const MatchData> matchData, int index);
  std::u16string_view Value() const;
  int FirstIndex() const;  // 0-based, in UTF-16 units
  int Length() const;
  SubMatchCollection SubMatches() const;

 private:
  std::shared_ptr<const MatchData> data;
  int match;
};

// The matches of one Execute, counted from 0.
class MatchCollection {
 public:
  explicit MatchCollection(std::shared_ptr<const MatchData> matchData);
  int Count() const;
  // nullopt when index is out of range.
  std::optional<Match> Item(int index) const;
  // The text group (from 0) took in match (from 0), as Item(match)->SubMatches().Item(group)
  // gives it, without making the two views; nullopt when either is out of range.
  std::optional<std::u16string_view> GroupText(int match, int group) const;

 private:
  std::shared_ptr<const MatchData> data;
};

class RegExp {
 public:
  RegExp();
  ~RegExp();
  RegExp(const RegExp&) = delete;
  RegExp& operator=(const RegExp&) = delete;

  bool IgnoreCase() const { return ignoreCase; }
  void SetIgnoreCase(bool value) { ignoreCase = value; }
  bool Multiline() const { return multiline; }
  void SetMultiline(bool value) { multiline = value; }
  bool Global() const { return global; }
  void SetGlobal(bool value) { global = value; }
  const std::u16string& Pattern() const { return pattern; }
  void SetPattern(std::u16string text) {
    pattern = std::move(text);
    built.reset();
  }
  // Sets a pattern that code built as a syntax tree instead of a text to parse. text is what
  // Pattern() gives for it, and names it: two built patterns with the same text must be the same.
  void SetBuiltPattern(std::u16string text, std::shared_ptr<const ParsedPattern> tree) {
    pattern = std::move(text);
    built = std::move(tree);
  }

  // Runs the pattern over the first length units of *subject (all of them by default),
  // keeping a reference to the subject; with regions, only where they say matches can lie
  // (regex_matcher.h). nullopt when the pattern is rejected or a limit was hit.
  std::optional<MatchCollection> Execute(std::shared_ptr<const std::u16string> subject,
                                         std::size_t length = std::u16string::npos,
                                         const MatchRegions* regions = nullptr) const;
  std::optional<MatchCollection> Execute(std::u16string subject) const;

  // Replaces every match (Global) or the first with replacement, which may use $1..$99,
  // $&, $`, $' and $$. nullopt when the pattern is rejected or a limit was hit.
  std::optional<std::u16string> Replace(std::u16string_view subject,
                                        std::u16string_view replacement) const;

 private:
  // Compiles the pattern, or finds it compiled already.
  CompileOutcome Compile() const;

  bool ignoreCase = false;
  bool multiline = false;
  bool global = false;
  std::u16string pattern;
  std::shared_ptr<const ParsedPattern> built;
};

}  // namespace quivella::regex

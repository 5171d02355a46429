// The search pattern of a query, and the lines that hold its literal.
#include "search/search_pattern.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp936.h"
#include "regex/regex_parser.h"

namespace quivella {
namespace {

constexpr std::u16string_view kPatternHead = u"(.*(?:";
constexpr std::u16string_view kPatternTail = u").*\\?)(.*)\\n";

// Returns a node of kind with children.
regex::Node MakeNode(regex::NodeKind kind, std::vector<regex::Node> children = {}) {
  regex::Node node;
  node.kind = kind;
  node.children = std::move(children);
  return node;
}

// Returns .* : any units but a line feed, as many as possible.
regex::Node AnyRun() {
  regex::Node run = MakeNode(regex::NodeKind::kRepeat, {MakeNode(regex::NodeKind::kAnyButNewline)});
  run.min = 0;
  run.max = regex::kUnbounded;
  return run;
}

regex::Node Literal(char16_t unit) {
  regex::Node literal = MakeNode(regex::NodeKind::kLiteral);
  literal.unit = unit;
  return literal;
}

regex::Node Capture(int group, regex::Node body) {
  regex::Node capture = MakeNode(regex::NodeKind::kCapture, {std::move(body)});
  capture.group = group;
  return capture;
}

// Appends query to a sequence as a group of its own. Only an alternation needs the group's
// parentheses; any other node joins the sequence as it stands, which matches the same.
void AppendAsGroup(regex::Node query, std::vector<regex::Node>& sequence) {
  switch (query.kind) {
    case regex::NodeKind::kEmpty:
      return;
    case regex::NodeKind::kConcat:
      for (regex::Node& item : query.children) {
        sequence.push_back(std::move(item));
      }
      return;
    case regex::NodeKind::kAlternation:
      sequence.push_back(MakeNode(regex::NodeKind::kGroup, {std::move(query)}));
      return;
    default:
      sequence.push_back(std::move(query));
      return;
  }
}

// Returns the units of typed query text, a character that had no code page 936 form (written
// as kUnmappableQueryChar) as kUnmappableUnit.
std::u16string QueryUnits(std::string_view queryText) {
  queryText = queryText.substr(0, queryText.find('\0'));
  std::size_t at = FindText(queryText, kUnmappableQueryChar);
  if (at == std::string_view::npos) {
    return ToUtf16Unterminated(queryText);
  }
  std::u16string units;
  std::size_t copied = 0;
  for (; at != std::string_view::npos; at = FindText(queryText, kUnmappableQueryChar, copied)) {
    units += ToUtf16Unterminated(queryText.substr(copied, at - copied));
    units += kUnmappableUnit;
    copied = at + kUnmappableQueryChar.size();
  }
  units += ToUtf16Unterminated(queryText.substr(copied));
  return units;
}

}  // namespace

std::optional<SearchPattern> BuildSearchPattern(const Text& queryText) {
  const std::u16string query = QueryUnits(queryText);
  regex::ParseOutcome parsed = regex::ParsePattern(query);
  if (!parsed.pattern) {
    return std::nullopt;
  }
  const int queryGroups = parsed.pattern->groupCount;
  SearchPattern pattern;
  pattern.withinLine = !regex::CanMatchLineFeed(parsed.pattern->root);
  if (pattern.withinLine) {
    pattern.lineLiteral = regex::RequiredLiteral(parsed.pattern->root, /*ignoreCase=*/true);
    if (!parsed.pattern->hasBackReference) {
      pattern.lineRule = LineRule::Of(parsed.pattern->root);
    }
    if (pattern.lineRule) {
      pattern.plainLiteral = pattern.lineRule->AsLiteral();
    }
  }
  regex::ShiftGroups(parsed.pattern->root, 1);  // behind the question group

  std::vector<regex::Node> question;
  question.push_back(AnyRun());
  AppendAsGroup(std::move(parsed.pattern->root), question);
  question.push_back(AnyRun());
  question.push_back(Literal(u'?'));

  pattern.answerGroup = queryGroups + 2;
  auto tree = std::make_shared<regex::ParsedPattern>();
  tree->root = MakeNode(regex::NodeKind::kConcat,
                        {Capture(1, MakeNode(regex::NodeKind::kConcat, std::move(question))),
                         Capture(pattern.answerGroup, AnyRun()), Literal(u'\n')});
  tree->groupCount = pattern.answerGroup;
  tree->hasBackReference = parsed.pattern->hasBackReference;
  pattern.tree = std::move(tree);
  pattern.text.reserve(kPatternHead.size() + query.size() + kPatternTail.size());
  pattern.text.append(kPatternHead).append(query).append(kPatternTail);
  return pattern;
}

std::optional<LinesHolding::Region> LinesHolding::Next(std::u16string_view subject,
                                                       std::size_t from) const {
  if (!finder || finderSubject.data() != subject.data() || finderSubject.size() != subject.size()) {
    finder.emplace(subject, literal);
    finderSubject = subject;
  }
  const std::size_t at = finder->Find(from);
  if (at == std::u16string_view::npos) {
    return std::nullopt;
  }
  const std::size_t lineFeed = subject.rfind(u'\n', at);
  const std::size_t begin = lineFeed == std::u16string_view::npos ? 0 : lineFeed + 1;
  const std::size_t end = subject.find(u'\n', at);
  return Region{std::max(begin, from), end == std::u16string_view::npos ? subject.size() : end + 1};
}

}  // namespace quivella

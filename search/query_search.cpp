// The query search: the typed text is read as a pattern of its own, set into the search pattern
// as a syntax tree, and run over the whole bank text; every match whose question is new becomes a
// row of the result list.
//
// The duplicate test asks whether a listed question begins with the new question. Reading the
// list back for every match costs the square of the rows; a hash set of the listed questions'
// "?"-ended prefixes answers it with one lookup (ListedQuestions below).
#include "search/query_search.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp936.h"
#include "regex/regex_parser.h"

namespace quivella {
namespace {

constexpr std::u16string_view kPatternHead = u"(.*(?:";
constexpr std::u16string_view kPatternTail = u").*\\?)(.*)\\n";
constexpr std::string_view kRowsSuffix = " \xCC\xF5";  // " 条"

// The listed questions, kept in step with the rows, as a hash set of their "?"-ended prefixes.
// A question q is listed already when a listed question begins with q. Every question of the
// search ends with "?", so that is when q equals the part of a listed question up to one of its
// own "?" bytes: the set holds those parts (one per question in the banks, whose questions hold
// a single "?"), and the test is one lookup. A part is held as its place in the rows' byte
// buffer, so the set stays right when the buffer grows and moves.
class ListedQuestions {
 public:
  explicit ListedQuestions(const std::string& bytes) : bytes_(bytes) {}

  // Tells whether a listed question begins with question, byte for byte.
  bool AnyBeginsWith(std::string_view question) const {
    if (question.empty() || question.back() != '?') {
      return AnyBeginsWithSlowly(question);  // not a question of the search pattern
    }
    return Find(question, Hash(question)) != nullptr;
  }

  // Adds the question at bytes[offset, offset + length).
  void Add(std::size_t offset, std::size_t length) {
    questions_.push_back({offset, length});
    const std::string_view question = std::string_view(bytes_).substr(offset, length);
    for (std::size_t end = question.find('?'); end != std::string_view::npos;
         end = question.find('?', end + 1)) {
      const std::string_view part = question.substr(0, end + 1);
      const std::size_t hash = Hash(part);
      if (Find(part, hash) == nullptr) {
        Insert({hash, offset, end + 1});
      }
    }
  }

 private:
  struct Part {
    std::size_t hash = 0;
    std::size_t offset = 0;
    std::size_t length = 0;  // 0 marks a free slot: a part holds at least its "?"
  };

  static std::size_t Hash(std::string_view text) { return std::hash<std::string_view>{}(text); }

  std::string_view View(const Part& part) const {
    return std::string_view(bytes_).substr(part.offset, part.length);
  }

  const Part* Find(std::string_view text, std::size_t hash) const {
    if (slots_.empty()) {
      return nullptr;
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Part& slot = slots_[i];
      if (slot.length == 0) {
        return nullptr;
      }
      if (slot.hash == hash && View(slot) == text) {
        return &slot;
      }
    }
  }

  void Insert(const Part& part) {
    if (2 * (used_ + 1) > slots_.size()) {
      Grow();
    }
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = part.hash & mask;
    while (slots_[i].length != 0) {
      i = (i + 1) & mask;
    }
    slots_[i] = part;
    ++used_;
  }

  // Doubles the table, keeping it at most half full so probes stay short.
  void Grow() {
    std::vector<Part> old = std::exchange(slots_, std::vector<Part>(std::max<std::size_t>(
                                                        64, slots_.size() * 2)));
    used_ = 0;
    for (const Part& part : old) {
      if (part.length != 0) {
        Insert(part);
      }
    }
  }

  bool AnyBeginsWithSlowly(std::string_view question) const {
    for (const auto& [offset, length] : questions_) {
      if (std::string_view(bytes_).substr(offset, length).starts_with(question)) {
        return true;
      }
    }
    return false;
  }

  const std::string& bytes_;
  std::vector<std::pair<std::size_t, std::size_t>> questions_;  // for the slow test only
  std::vector<Part> slots_;
  std::size_t used_ = 0;
};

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

}  // namespace

std::optional<SearchPattern> BuildSearchPattern(const Text& queryText) {
  const std::u16string query = StandardToUtf16(queryText);
  regex::ParseOutcome parsed = regex::ParsePattern(query);
  if (!parsed.pattern) {
    return std::nullopt;
  }
  const int queryGroups = parsed.pattern->groupCount;
  regex::ShiftGroups(parsed.pattern->root, 1);  // behind the question group

  std::vector<regex::Node> question;
  question.push_back(AnyRun());
  AppendAsGroup(std::move(parsed.pattern->root), question);
  question.push_back(AnyRun());
  question.push_back(Literal(u'?'));

  SearchPattern pattern;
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

void SearchMemory::SwitchTo(std::uint64_t bankVersion) {
  if (bankVersion != bankVersion_) {
    bankVersion_ = bankVersion;
    empty_.reset();
    recent_.clear();
  }
}

const SearchMemory::Search* SearchMemory::Recall(std::uint64_t bankVersion, const Text& query) {
  SwitchTo(bankVersion);
  if (query.empty()) {
    return empty_ ? &*empty_ : nullptr;
  }
  const auto it = std::find_if(recent_.begin(), recent_.end(),
                               [&](const Search& search) { return search.query == query; });
  if (it == recent_.end()) {
    return nullptr;
  }
  std::rotate(recent_.begin(), it, it + 1);
  return &recent_.front();
}

void SearchMemory::Keep(std::uint64_t bankVersion, Search search) {
  SwitchTo(bankVersion);
  if (search.query.empty()) {
    empty_ = std::move(search);
    return;
  }
  std::erase_if(recent_, [&](const Search& kept) { return kept.query == search.query; });
  recent_.insert(recent_.begin(), std::move(search));
  if (recent_.size() > kRecent) {
    recent_.pop_back();
  }
}

std::optional<Text> RunQuerySearch(RegexObject& matcher, const Text& bankText,
                                   const Text& queryText, ResultListModel& list,
                                   const SearchContext& context) {
  SearchMemory* memory = context.bankVersion != 0 ? context.memory : nullptr;
  if (memory != nullptr) {
    if (const SearchMemory::Search* kept = memory->Recall(context.bankVersion, queryText)) {
      list.ShowRows(kept->rows);
      return kept->label;
    }
  }
  const std::optional<SearchPattern> pattern = BuildSearchPattern(queryText);
  if (!pattern ||
      !matcher.CreateBuilt(pattern->text, pattern->tree, bankText, context.bankVersion)) {
    list.DeleteAllRows();
    return std::nullopt;
  }
  const int count = matcher.MatchCount();
  // Each row is written straight into the rows' buffer: number, question, then, once the
  // question has proved new, the answer.
  ResultRows rows = list.TakeSpareRows();
  std::string& bytes = rows.Buffer();
  ListedQuestions listed(bytes);
  char number[16];
  for (int i = 1; i <= count; ++i) {
    rows.BeginRow();
    const auto written = std::to_chars(std::begin(number), std::end(number), i);
    bytes.append(number, written.ptr);
    rows.EndCell();
    matcher.AppendSubMatchText(i, 1, bytes);
    rows.EndCell();
    const std::string_view question = rows.PendingCell(1);
    if (listed.AnyBeginsWith(question)) {
      rows.DropRow();
      continue;
    }
    listed.Add(static_cast<std::size_t>(question.data() - bytes.data()), question.size());
    matcher.AppendSubMatchText(i, pattern->answerGroup, bytes);
    rows.EndCell();
    rows.CommitRow();
  }
  Text label = std::to_string(rows.Size());
  label.append(kRowsSuffix);
  // One reset for the whole list, so a view lays it out and repaints once.
  list.ReplaceAllRows(std::move(rows));
  if (memory != nullptr) {
    memory->Keep(context.bankVersion, {queryText, list.SharedRows(), label});
  }
  return label;
}

}  // namespace quivella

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
#include "regex/regex_matcher.h"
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
  // Makes room for about questions questions, each with one "?". The storage is the thread's,
  // kept from search to search, so a search writes into memory it has used before.
  ListedQuestions(const std::string& bytes, std::size_t questions)
      : bytes_(bytes), store_(ThreadStore()) {
    std::size_t size = 64;  // a power of two, at least twice the questions
    while (size < 2 * questions) {
      size *= 2;
    }
    store_.table.assign(size, 0);
    store_.parts.clear();
    store_.questions.clear();
  }
  ListedQuestions(const ListedQuestions&) = delete;
  ListedQuestions& operator=(const ListedQuestions&) = delete;

  // Tells whether a listed question begins with question, byte for byte.
  bool AnyBeginsWith(std::string_view question) const {
    if (question.empty() || question.back() != '?') {
      return AnyBeginsWithSlowly(question);  // not a question of the search pattern
    }
    return Find(question, Hash(question));
  }

  // Adds the question at bytes[offset, offset + length).
  void Add(std::size_t offset, std::size_t length) {
    store_.questions.push_back({offset, length});
    const std::string_view question = std::string_view(bytes_).substr(offset, length);
    for (std::size_t end = question.find('?'); end != std::string_view::npos;
         end = question.find('?', end + 1)) {
      const std::string_view part = question.substr(0, end + 1);
      const std::uint64_t hash = Hash(part);
      if (!Find(part, hash)) {
        store_.parts.push_back({offset, end + 1});
        Insert(hash, store_.parts.size());
      }
    }
  }

 private:
  struct Part {
    std::size_t offset;
    std::size_t length;
  };
  // A slot is free (0), or holds the upper half of a part's hash and the part's number from 1.
  struct Store {
    std::vector<std::uint64_t> table;
    std::vector<Part> parts;
    std::vector<Part> questions;  // for the slow test only
  };

  static Store& ThreadStore() {
    thread_local Store store;
    return store;
  }

  static std::uint64_t Hash(std::string_view text) {
    return std::hash<std::string_view>{}(text);
  }
  static std::uint64_t Tag(std::uint64_t hash) { return hash >> 32 << 32; }

  std::string_view View(const Part& part) const {
    return std::string_view(bytes_).substr(part.offset, part.length);
  }

  bool Find(std::string_view text, std::uint64_t hash) const {
    const std::size_t mask = store_.table.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const std::uint64_t slot = store_.table[i];
      if (slot == 0) {
        return false;
      }
      if ((slot & ~std::uint64_t{0xFFFFFFFF}) == Tag(hash) &&
          View(store_.parts[(slot & 0xFFFFFFFF) - 1]) == text) {
        return true;
      }
    }
  }

  void Insert(std::uint64_t hash, std::size_t number) {
    if (2 * store_.parts.size() > store_.table.size()) {
      Grow();
    }
    Place(Tag(hash) | number, hash);
  }

  void Place(std::uint64_t slot, std::uint64_t hash) {
    const std::size_t mask = store_.table.size() - 1;
    std::size_t i = hash & mask;
    while (store_.table[i] != 0) {
      i = (i + 1) & mask;
    }
    store_.table[i] = slot;
  }

  // Doubles the table, keeping it at most half full so probes stay short.
  void Grow() {
    store_.table.assign(store_.table.size() * 2, 0);
    for (std::size_t k = 0; k < store_.parts.size(); ++k) {
      const std::uint64_t hash = Hash(View(store_.parts[k]));
      Place(Tag(hash) | (k + 1), hash);
    }
  }

  bool AnyBeginsWithSlowly(std::string_view question) const {
    for (const Part& listed : store_.questions) {
      if (View(listed).starts_with(question)) {
        return true;
      }
    }
    return false;
  }

  const std::string& bytes_;
  Store& store_;
};

// The lines that hold a literal: where the search pattern's matches lie when its query cannot
// take a line feed. Such a match starts at a line start (its .* takes whatever comes before the
// query) and ends with the line's line feed, and every match holds the literal.
class LinesHolding : public regex::MatchRegions {
 public:
  explicit LinesHolding(const regex::Literal& literal) : literal_(literal) {}

  std::optional<Region> Next(std::u16string_view subject, std::size_t from) const override {
    const std::size_t at = regex::FindLiteral(subject, literal_, from);
    if (at == std::u16string_view::npos) {
      return std::nullopt;
    }
    const std::size_t lineFeed = subject.rfind(u'\n', at);
    const std::size_t begin = lineFeed == std::u16string_view::npos ? 0 : lineFeed + 1;
    const std::size_t end = subject.find(u'\n', at);
    return Region{std::max(begin, from), end == std::u16string_view::npos ? subject.size() : end + 1};
  }

 private:
  const regex::Literal& literal_;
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
  const std::u16string query = ToUtf16Unterminated(queryText);
  regex::ParseOutcome parsed = regex::ParsePattern(query);
  if (!parsed.pattern) {
    return std::nullopt;
  }
  const int queryGroups = parsed.pattern->groupCount;
  std::optional<regex::Literal> lineLiteral;
  if (!regex::CanMatchLineFeed(parsed.pattern->root)) {
    lineLiteral = regex::RequiredLiteral(parsed.pattern->root, /*ignoreCase=*/true);
  }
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
  pattern.lineLiteral = std::move(lineLiteral);
  pattern.text.reserve(kPatternHead.size() + query.size() + kPatternTail.size());
  pattern.text.append(kPatternHead).append(query).append(kPatternTail);
  return pattern;
}

void SearchMemory::Forget(Search& search) {
  if (search.rows && search.rows.use_count() == 1) {
    spare_ = std::move(*search.rows);
  }
  search.rows.reset();
}

std::optional<ResultRows> SearchMemory::TakeSpareRows() {
  std::optional<ResultRows> rows = std::exchange(spare_, std::nullopt);
  if (rows) {
    rows->Clear();
  }
  return rows;
}

void SearchMemory::SwitchTo(std::uint64_t bankVersion) {
  if (bankVersion != bankVersion_) {
    bankVersion_ = bankVersion;
    if (empty_) {
      Forget(*empty_);
    }
    empty_.reset();
    for (Search& search : recent_) {
      Forget(search);
    }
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
    if (empty_) {
      Forget(*empty_);
    }
    empty_ = std::move(search);
    return;
  }
  for (Search& kept : recent_) {
    if (kept.query == search.query) {
      Forget(kept);
    }
  }
  std::erase_if(recent_, [](const Search& kept) { return !kept.rows; });
  recent_.insert(recent_.begin(), std::move(search));
  std::size_t bytes = 0;
  std::size_t keep = 0;
  // The most recent one is kept whatever its size; older ones while they fit.
  while (keep < recent_.size() && keep < kRecent &&
         (keep == 0 || bytes + recent_[keep].rows->Footprint() <= kMaxRecentBytes)) {
    bytes += recent_[keep].rows->Footprint();
    ++keep;
  }
  while (recent_.size() > keep) {
    Forget(recent_.back());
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
  std::optional<LinesHolding> lines;
  if (pattern && pattern->lineLiteral && context.skipLinesWithoutLiteral) {
    lines.emplace(*pattern->lineLiteral);
  }
  if (!pattern || !matcher.CreateBuilt(pattern->text, pattern->tree, bankText, context.bankVersion,
                                       lines ? &*lines : nullptr)) {
    list.DeleteAllRows();
    return std::nullopt;
  }
  const int count = matcher.MatchCount();
  // Each row is written straight into the rows' buffer: number, question, then, once the
  // question has proved new, the answer.
  // The storage of a search the memory forgot when there is one, else of the list's last fill.
  std::optional<ResultRows> forgotten;
  if (memory != nullptr) {
    forgotten = memory->TakeSpareRows();
  }
  ResultRows rows = forgotten ? std::move(*forgotten) : list.TakeSpareRows();
  // Matches never overlap, so their texts take at most the bank's bytes; numbers take a few more.
  constexpr std::size_t kNumberBytes = 12;
  rows.Reserve(static_cast<std::size_t>(std::max(count, 0)),
               bankText.size() + kNumberBytes * static_cast<std::size_t>(std::max(count, 0)));
  std::string& bytes = rows.Buffer();
  ListedQuestions listed(bytes, static_cast<std::size_t>(std::max(count, 0)));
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

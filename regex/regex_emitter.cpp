// The PCRE2 emitter.
//
// One function per node kind writes the node's PCRE2 form and says whether that form is a
// single atom; a quantified node that is not one is wrapped in (?:...) first. The forms:
//   literal        \x{hhhh}, or the character itself for ASCII letters and digits
//   .              .   (not [^\n]: PCRE2 anchors a pattern that starts with .* at line
//                       starts, which is what makes the search pattern fast)
//   ^ $            ^ and \z; under Multiline (?<![^\n\r]) and (?![^\n\r])
//   \b \B          lookarounds over [0-9A-Z_a-z]
//   \d \w \s       explicit ASCII classes; under IgnoreCase these and \b \B sit in (?-i:...)
//   class          [\x{..}\x{..}-\x{..}] member by member
//   back-reference \g{n}, n being PCRE2's number of the group
//   lookahead      (?=...|(?!)) (?!...); quantified with a minimum of 0 it never constrains the
//                  match and leaves its groups unset, and so does any atom repeated at most
//                  0 times: both become (?:(?!)...)?, which keeps the groups' numbers; with
//                  a minimum of 1 or more a lookahead is itself
//   repeat         the PCRE2 quantifier, except as below
// Under IgnoreCase the units of regex_case.h are spelled out case-sensitively with the
// members of their dialect case class, and PCRE2 folds the rest.
//
// An iteration that matches nothing. Once a repeated atom has met its minimum count, the
// dialect refuses a further iteration that consumes nothing, and backtracks into the atom for a
// non-empty way through it; PCRE2 instead accepts one such iteration and ends the loop. Where
// that differs (an atom that can match empty, repeated beyond its minimum) the repeat gets
// hidden groups and callouts (regex_emitter.h lists them):
//   X{0,m}  (?:()X(?C'eH')){0,m}    H, the empty group at the iteration's start, lets the
//           callout fail an iteration that ends where it began. PCRE2 restores captures as it
//           backtracks, so a refused iteration leaves those of the last one that consumed.
//   X{n,m}  ()(?:(?|(?C'pS')X{n}()|(?C'pE')(?:X(?C'eE')()){0,m-n})){2}     with n >= 1
//           The first n iterations may be empty and later ones may not, but one PCRE2 loop
//           cannot tell which iteration it is in. PCRE2 runs the branch-reset group twice
//           ({2} copies it, numbers and all): the first time only the first branch may run,
//           since the capture set last is then S, just before the group; the second time only
//           the second, since the first branch ends by setting E. The branch reset gives both
//           copies of X the same group numbers, so a group holds the value of whichever copy
//           set it last, as the dialect's single group would, and back-references see that
//           value. E also marks where each checked iteration starts. And no PCRE2 loop runs the
//           first phase, so an empty first phase cannot end the repeat early.
// Both forms are exact on the JIT and the interpreter; every other repeat is a plain PCRE2
// quantifier and costs nothing more. A repeated bare back-reference needs neither: all its ways
// through have one length, so refusing its empty iterations changes nothing.
//
// Budget callouts (BudgetChecks) go where backtracking can run long without another callout:
//   between the atoms of a long run (every kSparseRun atoms, kDenseRun when dense),
//   before a lookahead and before a back-reference,
//   at the start of each iteration of a repeated group that runs many atoms (or, dense, varies),
//   and, dense only, before each alternative and behind each repeat that varies.
// BudgetCheck is the one place that writes them, and it leaves one out right behind another
// callout, which has just looked (at the start of the pattern, the attempt's), with nothing but
// group openings between: except at the start of a loop's body, which runs again and again
// after it. The emitter keeps that state as it writes (OpenGroup, CalloutWritten,
// LoopEntered); it never reads back what it wrote.
#include "regex/regex_emitter.h"

#include <cassert>
#include <string_view>

#include "regex/regex_case.h"

namespace quivella::regex {
namespace {

constexpr std::u16string_view kWordClass = u"[0-9A-Z_a-z]";
// A budget callout goes into a run of atoms after this many atoms without any callout.
constexpr int kSparseRun = 64;
constexpr int kDenseRun = 16;
// The largest PCRE2 group number a numbered callout may carry: 254 and 255 are taken.
constexpr std::uint32_t kMaxNumberedReference = 253;

// Returns node with its non-capturing groups taken off.
const Node& Unwrapped(const Node& node) {
  const Node* inner = &node;
  while (inner->kind == NodeKind::kGroup && !inner->children.empty()) {
    inner = &inner->children.front();
  }
  return *inner;
}

// Returns how many leaf atoms node holds, stopping early at limit.
int LeafCount(const Node& node, int limit) {
  if (node.children.empty()) {
    return 1;
  }
  int count = 0;
  for (const Node& child : node.children) {
    count += LeafCount(child, limit - count);
    if (count >= limit) {
      break;
    }
  }
  return count;
}

class Emitter {
 public:
  Emitter(const EmitOptions& emitOptions, int groupCount,
          const std::vector<std::uint32_t>* knownGroups)
      : options(emitOptions),
        groups(static_cast<std::size_t>(groupCount) + 1, 0),
        known(knownGroups) {}

  // Emits root; false when the output grew too long.
  bool Run(const Node& root) {
    if (!options.attemptCallout) {
      Emit(root);
      return !tooLong;
    }
    AppendDecimal(u"(?C", static_cast<std::uint64_t>(kAttemptCallout), u")");
    CalloutWritten();
    // Every alternative must start behind the callout.
    const bool alternation = root.kind == NodeKind::kAlternation;
    if (alternation) {
      OpenGroup(u"(?:");
    }
    Emit(root);
    out += alternation ? u")" : u"";
    return !tooLong;
  }

  // Whether a back-reference named a group that had no PCRE2 number yet when it was written.
  bool MissedGroup() const { return missedGroup; }
  std::u16string TakeText() { return std::move(out); }
  std::vector<std::uint32_t> TakeGroups() { return std::move(groups); }

 private:
  bool Dense() const { return options.budgetChecks == BudgetChecks::kDense; }

  // Appends a unit for use outside a class.
  void AppendUnit(char16_t unit) {
    if ((unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z') ||
        (unit >= u'a' && unit <= u'z')) {
      out.push_back(unit);
    } else {
      AppendHex(unit);
    }
  }

  // Appends \x{h} in lower-case hex.
  void AppendHex(char16_t unit) {
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    out += u"\\x{";
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (static_cast<unsigned>(unit) >> static_cast<unsigned>(shift)) & 0xFu;
      if (digit != 0 || started || shift == 0) {
        out.push_back(kDigits[digit]);
        started = true;
      }
    }
    out.push_back(u'}');
  }

  void AppendDecimal(std::u16string_view before, std::uint64_t value, std::u16string_view after) {
    out += before;
    const std::string digits = std::to_string(value);
    out.append(digits.begin(), digits.end());
    out += after;
  }

  // Appends the string callout (?C'kn') for kind k and PCRE2 group n.
  void AppendCallout(char16_t kind, std::uint32_t group) {
    out += u"(?C'";
    out.push_back(kind);
    AppendDecimal(u"", group, u"')");
    CalloutWritten();
  }

  // Notes that a callout was written: the budget is looked at there too.
  void CalloutWritten() {
    sinceCheck = 0;
    calledOutUpTo = out.size();
    loopSinceCallout = false;
  }

  // Notes that what follows is the body of a loop: it runs again and again after the last
  // callout written before it.
  void LoopEntered() { loopSinceCallout = true; }

  // Appends a group's opening ("(", "(?:", "(?=", "(?!", "(?|"). Right behind a callout, the
  // output still continues right behind it: the opening matches nothing by itself.
  void OpenGroup(std::u16string_view opening) {
    const bool justCalledOut = out.size() == calledOutUpTo;
    out += opening;
    if (justCalledOut) {
      calledOutUpTo = out.size();
    }
  }

  // Tells whether a callout has just run wherever the output continues: nothing but group
  // openings since the last callout, none of them a loop's.
  bool JustCalledOut() const { return !loopSinceCallout && out.size() == calledOutUpTo; }

  // Writes a budget callout, unless a callout has just run anyway.
  void BudgetCheck() {
    if (JustCalledOut()) {
      return;
    }
    AppendDecimal(u"(?C", static_cast<std::uint64_t>(kBudgetCallout), u")");
    CalloutWritten();
  }

  // Counts one atom written; a long run of them gets a budget callout.
  void AtomWritten() { ++sinceCheck; }

  // Opens and closes an empty capturing group of the translation's own; returns its number.
  std::uint32_t HiddenGroup() {
    out += u"()";
    return ++nextGroup;
  }

  // Appends [...] or [^...] for set; an empty set gives a form that matches nothing (or,
  // negated, any unit), since PCRE2 has no empty class.
  void AppendClass(const CharSet& set, bool negated) {
    if (set.Empty()) {
      out += negated ? u"[\\x{0}-\\x{ffff}]" : u"(?!)";
      return;
    }
    out += negated ? u"[^" : u"[";
    for (const CharSet::Range& r : set.Ranges()) {
      AppendHex(r.first);
      if (r.second != r.first) {
        if (r.second != r.first + 1) {
          out.push_back(u'-');
        }
        AppendHex(r.second);
      }
    }
    out.push_back(u']');
  }

  // Returns the dialect case classes of the divergent units of set, and the other units in rest.
  static CharSet DialectClosure(const CharSet& set, CharSet& rest) {
    CharSet closure;
    rest = set;
    for (char16_t unit : DivergentUnits()) {
      if (set.Contains(unit)) {
        rest.Remove(unit);
        for (char16_t member : DialectCaseClass(unit)) {
          closure.Add(member);
        }
      }
    }
    return closure;
  }

  // Emits node and tells whether the output is a single atom for a PCRE2 quantifier.
  bool Emit(const Node& node) {
    if (out.size() > kMaxEmittedLength) {
      tooLong = true;
    }
    if (tooLong) {
      return true;
    }
    switch (node.kind) {
      case NodeKind::kEmpty:
        return false;
      case NodeKind::kLiteral:
        AtomWritten();
        return EmitLiteral(node.unit);
      case NodeKind::kAnyButNewline:
        AtomWritten();
        out.push_back(u'.');
        return true;
      case NodeKind::kSet:
        AtomWritten();
        return EmitSet(node);
      case NodeKind::kLineStart:
        AtomWritten();
        out += options.multiline ? u"(?<![^\\n\\r])" : u"^";
        return false;
      case NodeKind::kLineEnd:
        AtomWritten();
        out += options.multiline ? u"(?![^\\n\\r])" : u"\\z";
        return false;
      case NodeKind::kWordBoundary:
      case NodeKind::kNotWordBoundary:
        AtomWritten();
        EmitWordBoundary(node.kind == NodeKind::kWordBoundary);
        return true;
      case NodeKind::kBackReference:
        return EmitBackReference(node.group);
      case NodeKind::kCapture:
        return EmitCapture(node);
      case NodeKind::kGroup:
        OpenGroup(u"(?:");
        Emit(node.children.front());
        out.push_back(u')');
        return true;
      case NodeKind::kLookahead:
        return EmitLookahead(node);
      case NodeKind::kRepeat:
        return EmitRepeat(node);
      case NodeKind::kConcat:
        for (std::size_t i = 0; i < node.children.size(); ++i) {
          if (i > 0 && sinceCheck >= (Dense() ? kDenseRun : kSparseRun)) {
            BudgetCheck();
          }
          Emit(node.children[i]);
        }
        return false;
      case NodeKind::kAlternation:
        for (std::size_t i = 0; i < node.children.size(); ++i) {
          if (i > 0) {
            out.push_back(u'|');
          }
          if (Dense()) {
            BudgetCheck();
          }
          Emit(node.children[i]);
        }
        return false;
    }
    return false;
  }

  // Emits node inside a group the caller has just opened and closes after it. A dialect group's
  // own (?:...) adds nothing there unless it holds alternatives, and PCRE2 caps how deeply
  // non-capturing groups nest (about 375 in 10.46), so nested repeats leave it out.
  void EmitInGroup(const Node& node) {
    const Node& inner = Unwrapped(node);
    Emit(inner.kind == NodeKind::kAlternation ? node : inner);
  }

  // Emits node as one atom for a quantifier, wrapping it in (?:...) when it is not one.
  void EmitAtom(const Node& node) {
    const std::size_t start = out.size();
    if (!Emit(node)) {
      out.insert(start, u"(?:");
      out.push_back(u')');
    }
  }

  bool EmitCapture(const Node& node) {
    const std::uint32_t number = ++nextGroup;
    if (node.group > 0 && static_cast<std::size_t>(node.group) < groups.size()) {
      groups[static_cast<std::size_t>(node.group)] = number;
    }
    OpenGroup(u"(");
    Emit(node.children.front());
    out.push_back(u')');
    return true;
  }

  bool EmitLookahead(const Node& node) {
    BudgetCheck();
    OpenGroup(node.negated ? u"(?!" : u"(?=");
    Emit(node.children.front());
    // PCRE2 10.42 takes a first unit from a leading positive lookahead as if it were
    // consumed: (?=a)c?a then finds nothing in "xa". A failing branch hides the unit.
    out += node.negated ? u")" : u"|(?!))";
    AtomWritten();
    return false;
  }

  bool EmitLiteral(char16_t unit) {
    if (options.ignoreCase && FoldsDifferently(unit)) {
      CharSet set;
      for (char16_t member : DialectCaseClass(unit)) {
        set.Add(member);
      }
      out += u"(?-i:";
      if (set.Ranges().size() == 1 && set.Ranges().front().first == set.Ranges().front().second) {
        AppendHex(unit);
      } else {
        AppendClass(set, false);
      }
      out.push_back(u')');
      return true;
    }
    AppendUnit(unit);
    return true;
  }

  bool EmitSet(const Node& node) {
    if (!options.ignoreCase) {
      AppendClass(node.set, node.negated);
      return !node.set.Empty();
    }
    if (!node.foldCase) {
      out += u"(?-i:";
      AppendClass(node.set, node.negated);
      out.push_back(u')');
      return true;
    }
    // PCRE2 folds the units it agrees on; the divergent ones are matched by their dialect
    // case class, case-sensitively.
    CharSet rest;
    const CharSet closure = DialectClosure(node.set, rest);
    if (closure.Empty()) {
      AppendClass(rest, node.negated);
      return !rest.Empty() || node.negated;
    }
    if (rest.Empty()) {
      out += u"(?-i:";
      AppendClass(closure, node.negated);
      out.push_back(u')');
      return true;
    }
    if (!node.negated) {
      out += u"(?:";
      AppendClass(rest, false);
      out += u"|(?-i:";
      AppendClass(closure, false);
      out += u"))";
      return true;
    }
    // A unit matches [^set] when its dialect class is not in the closure and PCRE2's caseless
    // [^rest] takes it; [^rest] takes every divergent unit, since rest holds none.
    out += u"(?!(?-i:";
    AppendClass(closure, false);
    out += u"))";
    AppendClass(rest, true);
    return false;
  }

  void EmitWordBoundary(bool boundary) {
    out += options.ignoreCase ? u"(?-i:" : u"(?:";
    out += u"(?<=";
    out += kWordClass;
    out += boundary ? u")(?!" : u")(?=";
    out += kWordClass;
    out += u")|(?<!";
    out += kWordClass;
    out += boundary ? u")(?=" : u")(?!";
    out += kWordClass;
    out += u"))";
  }

  bool EmitBackReference(int group) {
    const std::size_t before = out.size();
    BudgetCheck();
    const bool checked = out.size() != before;
    std::uint32_t number = 0;
    if (group > 0 && static_cast<std::size_t>(group) < groups.size()) {
      number = groups[static_cast<std::size_t>(group)];
      if (number == 0 && known != nullptr) {
        number = (*known)[static_cast<std::size_t>(group)];
      }
    }
    if (number == 0) {
      missedGroup = true;  // a tree made by code; the second pass knows the number
      number = static_cast<std::uint32_t>(group);
    }
    AppendDecimal(u"\\g{", number, u"}");
    AtomWritten();
    if (options.ignoreCase) {
      if (number <= kMaxNumberedReference) {
        AppendDecimal(u"(?C", number, u")");
        CalloutWritten();
      } else {
        AppendCallout(u'r', number);
      }
      return false;
    }
    return !checked;
  }

  // Appends the PCRE2 quantifier for min..max.
  void AppendQuantifier(int min, int max, bool greedy) {
    if (min == 0 && max == kUnbounded) {
      out.push_back(u'*');
    } else if (min == 1 && max == kUnbounded) {
      out.push_back(u'+');
    } else if (min == 0 && max == 1) {
      out.push_back(u'?');
    } else if (max == kUnbounded) {
      AppendDecimal(u"{", static_cast<std::uint64_t>(min), u",}");
    } else if (min == max) {
      if (min != 1) {
        AppendDecimal(u"{", static_cast<std::uint64_t>(min), u"}");
      }
    } else {
      AppendDecimal(u"{", static_cast<std::uint64_t>(min), u",");
      AppendDecimal(u"", static_cast<std::uint64_t>(max), u"}");
    }
    if (!greedy && min != max) {
      out.push_back(u'?');
    }
  }

  bool EmitRepeat(const Node& node) {
    const Node& child = node.children.front();
    const bool lookahead = child.kind == NodeKind::kLookahead;
    if (node.max == 0 || (lookahead && node.min == 0)) {
      // The atom never runs, but its groups must keep their numbers. Not "{0}": PCRE2 10.42
      // takes a pattern such as (?:x|^k){0}. for anchored and misses every later match.
      out += u"(?:(?!)";
      Emit(child);
      out += u")?";
      return false;
    }
    if (lookahead) {
      Emit(child);  // repeating a lookahead adds nothing to it
      return false;
    }
    const bool varies = node.min != node.max;
    const NodeKind kind = Unwrapped(child).kind;
    const bool oneUnit =
        kind == NodeKind::kLiteral || kind == NodeKind::kAnyButNewline || kind == NodeKind::kSet;
    if (!oneUnit && node.max != 1) {
      LoopEntered();  // a callout before the repeat runs once, the atom's body again and again
    }
    if (varies && CanMatchEmpty(child) && kind != NodeKind::kBackReference) {
      if (node.min == 0) {
        EmitOptionalIterations(node);
      } else {
        EmitPhases(node);
      }
      ExitCheck();
      return false;
    }
    // An atom of one unit repeats inside PCRE2's own loop; anything else runs its iterations
    // through a group, where a dense budget check can sit at the start of each.
    const int run = Dense() ? kDenseRun : kSparseRun;
    const bool longForced =
        static_cast<long long>(node.min) * LeafCount(child, run) >= static_cast<long long>(run);
    const bool check = longForced || (Dense() && varies);
    if (oneUnit || !check || node.max == 1) {
      if (check) {
        BudgetCheck();
      }
      EmitAtom(child);
    } else {
      OpenGroup(u"(?:");
      BudgetCheck();
      EmitInGroup(child);
      out.push_back(u')');
    }
    AppendQuantifier(node.min, node.max, node.greedy);
    if (varies) {
      ExitCheck();
    }
    return false;  // quantified again (only a tree made by code can ask), it needs a group
  }

  // Writes a dense budget check behind a repeat that can vary: giving its iterations back one
  // by one runs what follows each time, but nothing inside the repeat.
  void ExitCheck() {
    if (Dense()) {
      BudgetCheck();
    }
  }

  // Emits X{0,m} for an atom X that can match empty: (?:()X(?C'eH')){0,m}.
  void EmitOptionalIterations(const Node& node) {
    out += u"(?:";
    const std::uint32_t start = HiddenGroup();
    EmitInGroup(node.children.front());
    AppendCallout(u'e', start);
    out.push_back(u')');
    AppendQuantifier(0, node.max, node.greedy);
  }

  // Emits X{n,m} for n >= 1 and an atom X that can match empty:
  // ()(?:(?|(?C'pS')X{n}()|(?C'pE')(?:X(?C'eE')()){0,m-n})){2}.
  void EmitPhases(const Node& node) {
    const Node& child = node.children.front();
    const std::uint32_t before = HiddenGroup();
    const std::uint32_t base = nextGroup;
    out += u"(?:(?|";
    AppendCallout(u'p', before);
    if (node.min > 1) {
      LoopEntered();
    }
    EmitAtom(child);
    AppendQuantifier(node.min, node.min, true);
    const std::uint32_t end = HiddenGroup();
    out.push_back(u'|');
    [[maybe_unused]] const std::uint32_t afterFirst = nextGroup;
    nextGroup = base;  // the branch reset numbers the second branch from the same place
    AppendCallout(u'p', end);
    out += u"(?:";
    LoopEntered();
    EmitInGroup(child);
    AppendCallout(u'e', end);
    [[maybe_unused]] const std::uint32_t endAgain = HiddenGroup();
    out.push_back(u')');
    const int optional = node.max == kUnbounded ? kUnbounded : node.max - node.min;
    AppendQuantifier(0, optional, node.greedy);
    out += u")){2}";
    // Both copies of X open the same groups, so the branch reset leaves them numbered alike.
    assert(endAgain == end && nextGroup == afterFirst);
  }

  const EmitOptions& options;
  std::u16string out;
  std::vector<std::uint32_t> groups;
  const std::vector<std::uint32_t>* known;
  std::uint32_t nextGroup = 0;  // PCRE2 groups opened so far, in their order
  int sinceCheck = 0;           // atoms written since the last callout
  // The length out had right behind the last callout, or behind group openings that followed
  // it: while out is that long, the callout has just run wherever the output continues.
  std::size_t calledOutUpTo = 0;
  bool loopSinceCallout = true;  // a loop's body opened after the last callout
  bool missedGroup = false;
  bool tooLong = false;
};

}  // namespace

bool CanMatchEmpty(const Node& node) {
  switch (node.kind) {
    case NodeKind::kEmpty:
    case NodeKind::kLineStart:
    case NodeKind::kLineEnd:
    case NodeKind::kWordBoundary:
    case NodeKind::kNotWordBoundary:
    case NodeKind::kBackReference:  // the group may be empty or unset
    case NodeKind::kLookahead:
      return true;
    case NodeKind::kLiteral:
    case NodeKind::kAnyButNewline:
    case NodeKind::kSet:
      return false;
    case NodeKind::kCapture:
    case NodeKind::kGroup:
      return CanMatchEmpty(node.children.front());
    case NodeKind::kRepeat:
      return node.min == 0 || CanMatchEmpty(node.children.front());
    case NodeKind::kConcat:
      for (const Node& child : node.children) {
        if (!CanMatchEmpty(child)) {
          return false;
        }
      }
      return true;
    case NodeKind::kAlternation:
      for (const Node& child : node.children) {
        if (CanMatchEmpty(child)) {
          return true;
        }
      }
      return false;
  }
  return true;
}

std::optional<EmittedPattern> EmitPattern(const ParsedPattern& parsed, const EmitOptions& options) {
  Emitter first(options, parsed.groupCount, nullptr);
  if (!first.Run(parsed.root)) {
    return std::nullopt;
  }
  EmittedPattern emitted;
  if (first.MissedGroup()) {
    // A back-reference came before its group's number was known: write it again with them.
    const std::vector<std::uint32_t> known = first.TakeGroups();
    Emitter second(options, parsed.groupCount, &known);
    if (!second.Run(parsed.root)) {
      return std::nullopt;
    }
    emitted.text = second.TakeText();
    emitted.groups = second.TakeGroups();
  } else {
    emitted.text = first.TakeText();
    emitted.groups = first.TakeGroups();
  }
  return emitted;
}

std::u16string EmitPcre2(const ParsedPattern& parsed, const EmitOptions& options) {
  std::optional<EmittedPattern> emitted = EmitPattern(parsed, options);
  return emitted ? std::move(emitted->text) : std::u16string();
}

}  // namespace quivella::regex

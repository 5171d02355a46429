// RegexObject over the regular-expression component.
#include "search/regex_object.h"

#include "platform/cp936.h"

namespace quivella {
namespace {

// The quote marker "#引号" in code page 936, and what it stands for.
constexpr std::string_view kQuoteMarker = "#\xD2\xFD\xBA\xC5";
constexpr char kDoubleQuote = '"';

// Replaces every quote marker left to right, never starting inside a two-byte character.
Text ReplaceQuoteMarkers(const Text& pattern) {
  // The output reserves the pattern's size because each five-byte marker becomes one quote, so the
  // result is never longer. For example, "ab", the marker, then "c" gives at = 2, copies "ab",
  // adds the quote, moves copied to 7, finds no further marker and appends "c", giving ab"c.
  Text out;
  out.reserve(pattern.size());
  std::size_t copied = 0;
  std::size_t at = FindText(pattern, kQuoteMarker);
  while (at != std::string_view::npos) {
    out.append(pattern, copied, at - copied);
    out.push_back(kDoubleQuote);
    copied = at + kQuoteMarker.size();
    // The next search starts past the marker just replaced, so an inserted quote is never scanned
    // again.
    at = FindText(pattern, kQuoteMarker, copied);
  }
  // Appends the tail after the last marker, or the whole pattern when no marker was found.
  out.append(pattern, copied, std::string::npos);
  return out;
}

}  // namespace

RegexObject::RegexObject() { regex::ApartmentInitialize(); }

RegexObject::~RegexObject() { Destroy(); }

void RegexObject::Destroy() {
  // The flag lets the destructor follow an explicit Destroy without leaving the apartment a second
  // time, keeping it paired with the single entry in the constructor.
  if (destroyed) {
    return;
  }
  destroyed = true;
  // The component and its match collection are dropped while the apartment is still entered.
  regExp.reset();
  matchCollection.reset();
  subjectIndex.reset();
  subject.reset();
  subjectVersion = 0;
  regex::ApartmentUninitialize();
}

regex::RegExp& RegexObject::NewComponent(bool caseSensitive, bool multiLine, bool globalSearch) {
  // The old matches go first because they belong to the component being replaced; a new component
  // starts with no run.
  matchCollection.reset();
  regExp = std::make_unique<regex::RegExp>();
  regExp->SetIgnoreCase(!caseSensitive);
  regExp->SetMultiline(multiLine);
  regExp->SetGlobal(globalSearch);
  return *regExp;
}

void RegexObject::SetSubject(const Text& subjectText, std::uint64_t version) {
  // The UTF-16 form depends only on the subject's bytes, which the version vouches for.
  if (subject && version != 0 && version == subjectVersion) {
    return;
  }
  // Rows of earlier searches may still point into the last subject: it is left to them.
  subjectIndex.reset();
  subject.reset();
  subject = ConvertedText::Make(subjectText);
  subjectVersion = version;
}

bool RegexObject::Execute(const Text& subjectText, std::uint64_t version,
                          const regex::MatchRegions* regions) {
  SetSubject(subjectText, version);
  // The engine runs over the subject's characters; the terminating unit is not part of it.
  // It keeps the units alive with the rest of the subject.
  std::shared_ptr<const std::u16string> units(subject, &subject->units);
  matchCollection = regExp->Execute(std::move(units), subject->Units().size(), regions);
  return matchCollection.has_value();
}

void RegexObject::UseSubject(const Text& subjectText, std::uint64_t version) {
  // Without a component, GetPattern and Replace give empty text and MatchCount gives 0 until the
  // next run.
  regExp.reset();
  matchCollection.reset();
  SetSubject(subjectText, version);
}

std::shared_ptr<const BankIndex> RegexObject::SubjectIndex(bool questions) const {
  // An index is rebuilt only when there is none, or when questions are asked for and the existing
  // one lacks them. An index with questions also serves later calls that do not need them. With no
  // subject, the result stays null.
  if (subject && (!subjectIndex || (questions && !subjectIndex->QuestionsAsked()))) {
    subjectIndex = std::make_shared<const BankIndex>(subject, questions);
  }
  return subjectIndex;
}

bool RegexObject::Create(const Text& pattern, const Text& subjectText, bool caseSensitive,
                         bool multiLine, bool globalSearch, bool quoteMarkers) {
  NewComponent(caseSensitive, multiLine, globalSearch)
      .SetPattern(ToUtf16Unterminated(quoteMarkers ? ReplaceQuoteMarkers(pattern) : pattern));
  // Version 0 means Create always converts the subject again.
  return Execute(subjectText, 0);
}

bool RegexObject::CreateBuilt(std::u16string patternText,
                              std::shared_ptr<const regex::ParsedPattern> built,
                              const Text& subjectText, std::uint64_t version,
                              const regex::MatchRegions* regions) {
  // Built patterns always ignore case and run in multiline and global mode.
  NewComponent(false, true, true).SetBuiltPattern(std::move(patternText), std::move(built));
  return Execute(subjectText, version, regions);
}

Text RegexObject::GetPattern() const {
  return regExp ? FromUtf16WithQuestionMarks(regExp->Pattern()) : Text();
}

Text RegexObject::Replace(const Text& replacement) const {
  if (!regExp) {
    return {};
  }
  const std::u16string_view units = subject ? subject->Units() : std::u16string_view();
  const std::optional<std::u16string> replaced =
      regExp->Replace(units, ToUtf16Unterminated(replacement));
  return replaced ? FromUtf16WithQuestionMarks(*replaced) : Text();
}

int RegexObject::MatchCount() const { return matchCollection ? matchCollection->Count() : 0; }

std::optional<regex::Match> RegexObject::MatchAt(int matchIndex) const {
  if (!matchCollection || matchIndex < 1) {
    return std::nullopt;
  }
  // Callers count from 1, and the collection counts from 0.
  return matchCollection->Item(matchIndex - 1);
}

Text RegexObject::MatchText(int matchIndex) const {
  const std::optional<regex::Match> match = MatchAt(matchIndex);
  return match ? FromUtf16Composed(match->Value()) : Text();
}

Text RegexObject::SubMatchText(int matchIndex, int subMatchIndex) const {
  Text text;
  AppendSubMatchText(matchIndex, subMatchIndex, text);
  return text;
}

void RegexObject::AppendSubMatchText(int matchIndex, int subMatchIndex, Text& out) const {
  if (!matchCollection || matchIndex < 1 || subMatchIndex < 1) {
    return;
  }
  const std::optional<std::u16string_view> group =
      matchCollection->GroupText(matchIndex - 1, subMatchIndex - 1);
  if (!group) {
    return;
  }
  AppendFromUtf16WithQuestionMarks(*group, out);
}

std::optional<UnitSpan> RegexObject::GroupUnits(int matchIndex, int subMatchIndex) const {
  if (!matchCollection || !subject || matchIndex < 1 || subMatchIndex < 1) {
    return std::nullopt;
  }
  const std::optional<std::u16string_view> group =
      matchCollection->GroupText(matchIndex - 1, subMatchIndex - 1);
  if (!group) {
    return std::nullopt;
  }
  // The offset is the distance of the group's first unit from the start of the subject's units.
  const auto begin = static_cast<std::size_t>(group->data() - subject->units.data());
  return UnitSpan{begin, begin + group->size()};
}

int RegexObject::SubMatchCount() const {
  // Only the first match is asked, so the count is 0 when the last run found nothing.
  const std::optional<regex::Match> first = MatchAt(1);
  return first ? first->SubMatches().Count() : 0;
}

}  // namespace quivella

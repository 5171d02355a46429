// RegexObject: the program's regular-expression object over code page 936 text.
//
// It drives the regular-expression component (regex/regex_component.h), converting
// between code page 936 texts and the component's UTF-16 strings so the engine works on whole
// characters, keeps the last run's match collection and subject, and hands out match and group
// texts by 1-based numbers. Nothing is thrown: a failure gives an empty text or 0, and only
// Create reports it, by returning false.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/text.h"
#include "regex/regex_component.h"
#include "search/bank_index.h"
#include "search/converted_text.h"

namespace quivella {

class RegexObject {
 public:
  // Enters the component apartment for the calling thread.
  RegexObject();
  // Destroys the object: see Destroy.
  ~RegexObject();
  RegexObject(const RegexObject&) = delete;
  RegexObject& operator=(const RegexObject&) = delete;

  // Releases the component and the last match collection, clears the subject and leaves the
  // component apartment once. Only the first call has an effect.
  void Destroy();

  // Runs pattern over subjectText with a new component and keeps the result. True when the run
  // gave a match collection, also an empty one. quoteMarkers replaces every "#引号" in the
  // pattern by a double quote.
  bool Create(const Text& pattern, const Text& subjectText, bool caseSensitive = false,
              bool multiLine = true, bool globalSearch = true, bool quoteMarkers = false);

  // Runs a pattern that code built as a syntax tree over subjectText, as Create does with its
  // options omitted; patternText is what GetPattern gives for it, and names it (two built
  // patterns with the same text must be the same tree). A version other than 0 promises
  // that subjectText is byte for byte the text of the last run given the same version, so the
  // 16 MB of a large bank are converted once, not at every keystroke; without one, the subject
  // is converted at every run.
  // With regions, the run looks for matches only where they say matches can lie.
  bool CreateBuilt(std::u16string patternText, std::shared_ptr<const regex::ParsedPattern> built,
                   const Text& subjectText, std::uint64_t version = 0,
                   const regex::MatchRegions* regions = nullptr);

  // Makes subjectText the subject, as a run would (reusing the conversion when the version says
  // so), with no run: for a search that finds its matches without the engine. Forgets the last
  // run's matches and component.
  void UseSubject(const Text& subjectText, std::uint64_t version = 0);
  // The subject of the last run or UseSubject, with its UTF-16 form; null before the first.
  std::shared_ptr<const ConvertedText> Subject() const { return subject; }
  // The lines of the subject and, with questions, its question index, made on the first call
  // after the subject changed that asks for them; null before the first run.
  std::shared_ptr<const BankIndex> SubjectIndex(bool questions = true) const;
  // Where group subMatchIndex of match matchIndex lies in the subject's units (both from 1);
  // nullopt when there is no such match or group.
  std::optional<UnitSpan> GroupUnits(int matchIndex, int subMatchIndex) const;

  // The pattern as the component holds it; "" when there is no component.
  Text GetPattern() const;
  // The last subject with the matches replaced; "" when there is no component or it fails.
  Text Replace(const Text& replacement) const;
  // The number of matches of the last run; 0 when there is no match collection.
  int MatchCount() const;
  // The text of match matchIndex (1 is the first); "" when there is none.
  Text MatchText(int matchIndex) const;
  // The text group subMatchIndex took in match matchIndex (both from 1); "" when there is none
  // or the group took no part.
  Text SubMatchText(int matchIndex, int subMatchIndex) const;
  // Appends what SubMatchText gives to out, without a text of its own.
  void AppendSubMatchText(int matchIndex, int subMatchIndex, Text& out) const;
  // The number of capturing groups the first match reports; 0 when there is no match.
  int SubMatchCount() const;

 private:
  // Makes a new component with the given settings; the caller sets its pattern.
  regex::RegExp& NewComponent(bool caseSensitive, bool multiLine, bool globalSearch);
  // Converts subjectText (reusing the last conversion when the bytes are the same, or the
  // version says so), runs the component over it and keeps the match collection.
  bool Execute(const Text& subjectText, std::uint64_t subjectVersion,
               const regex::MatchRegions* regions = nullptr);
  // Makes subjectText the subject, reusing the conversion when the version says so.
  void SetSubject(const Text& subjectText, std::uint64_t version);
  std::optional<regex::Match> MatchAt(int matchIndex) const;

  std::unique_ptr<regex::RegExp> regExp;
  std::optional<regex::MatchCollection> matchCollection;
  // The last subject in UTF-16; absent before the first Create. Rows of a search may share it.
  // Group texts are the standard conversion of their units.
  std::shared_ptr<const ConvertedText> subject;
  // The subject's lines and question index, once a search has asked for them.
  mutable std::shared_ptr<const BankIndex> subjectIndex;
  // The version the caller gave the subject; 0 when none.
  std::uint64_t subjectVersion = 0;
  bool destroyed = false;
};

}  // namespace quivella

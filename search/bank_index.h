// The lines of a bank text and its question index, made once per bank text.
//
// A line is a run of units ending with a line feed; text after the last line feed is no line,
// since no match can end there. Every line that holds an ASCII "?" has a question: its units up
// to and including its last "?". The question index gives each such question the identity of
// its text, so that the duplicate test of a search ("does a listed question begin with this
// one?") is a look-up in an array instead of a comparison of texts. A listed question begins
// with another exactly when the other is the listed one cut after one of its own "?", so the
// index numbers those cuts too: each "?" of a question ends a part, and parts with the same text
// get the same number.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "search/converted_text.h"

namespace quivella {

// A stretch of units, [begin, end).
struct UnitSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};

class BankIndex {
 public:
  static constexpr std::uint32_t kNoMark = UINT32_MAX;

  // Makes the lines of text and, with numberQuestions, its question index.
  BankIndex(std::shared_ptr<const ConvertedText> text, bool numberQuestions);

  const ConvertedText& Bank() const { return *text; }

  std::size_t LineCount() const { return lineStarts.size() - 1; }
  std::size_t LineStart(std::size_t line) const { return lineStarts[line]; }
  // The line feed that ends line.
  std::size_t LineFeed(std::size_t line) const { return lineStarts[line + 1] - 1; }
  // The last "?" of line, or kNoMark.
  std::uint32_t LastMark(std::size_t line) const { return lastMarks[line]; }
  // The line that holds unit, searching from line from on (a line at or before it); LineCount()
  // when unit lies after the last line feed.
  std::size_t LineAt(std::size_t unit, std::size_t from = 0) const {
    assert(from < lineStarts.size() && lineStarts[from] <= unit);  // the search only goes on
    // Most searches ask for a line at or just after the last one: look there first.
    for (std::size_t line = from; line < from + 4 && line < LineCount(); ++line) {
      if (unit < lineStarts[line + 1]) {
        return line;
      }
    }
    return LineAtFar(unit, from);
  }

  // Whether the question index exists: it was asked for, and the bank's bytes come back
  // unchanged from its units, so questions compare as their units do. Otherwise only the lines
  // are known.
  bool HasQuestions() const { return !partFirst.empty(); }
  // Whether the question index was asked for (a bank without it may still have none).
  bool QuestionsAsked() const { return questionsAsked; }
  // The number of distinct parts; their numbers run from 0 up to it.
  std::size_t PartCount() const { return partCount; }
  // The numbers of the parts of line's question, shortest first: the last is the question's own.
  // Empty for a line without "?".
  std::span<const std::uint32_t> Parts(std::size_t line) const {
    return std::span<const std::uint32_t>(parts).subspan(partFirst[line],
                                                         partFirst[line + 1] - partFirst[line]);
  }

  // Whether no other line's question begins with any part of line's question (the whole, or
  // the question cut after one of its "?"): the duplicate test always lists it, and what it
  // lists decides nothing for another line. false for a line without "?".
  bool IsLoneQuestion(std::size_t line) const {
    return (loneQuestions[line / 64] >> (line % 64) & 1) != 0;
  }

  // The memory the index takes, in bytes.
  std::size_t Footprint() const;

 private:
  // Arrays of one or more entries per line. They live as long as the bank, so they take small
  // pages: each on 2 MiB boundaries would round four arrays of a 16 MB bank up to 8 MiB more.
  using Array = std::vector<std::uint32_t>;

  // LineAt for a unit that lies past the few lines after from.
  std::size_t LineAtFar(std::size_t unit, std::size_t from) const;
  void FindLines(std::u16string_view units);
  void NumberParts();
  void FindLoneQuestions();

  std::shared_ptr<const ConvertedText> text;
  Array lineStarts;                          // one per line, then where the text after them starts
  Array lastMarks;                           // one per line
  Array partFirst;                           // one per line and one more: where its parts start
  Array parts;                               // the part numbers, line after line
  std::vector<std::uint64_t> loneQuestions;  // a bit per line, for IsLoneQuestion
  std::size_t partCount = 0;
  bool questionsAsked = false;
};

}  // namespace quivella

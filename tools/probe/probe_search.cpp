// quivella-probe search BANKFILE QUERY: runs the query search of the window over a bank file,
// without a view, and prints its rows and the count label.
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp936.h"
#include "platform/memory.h"
#include "search/query_search.h"
#include "tools/probe/probe.h"
#include "tools/probe/utf8_text.h"

namespace quivella::probe {
namespace {

// Reads the whole file at path; nullopt when it cannot be read.
std::optional<Text> ReadFile(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    return std::nullopt;
  }
  Text bytes;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long length = std::ftell(file);
    if (length > 0) {
      ReserveLarge(bytes, static_cast<std::size_t>(length));
    }
    std::rewind(file);
  }
  // Through a small buffer that stays in the cache: sizing the text first would clear all of it
  // only for the read to write it again.
  std::vector<char> piece(std::size_t{1} << 18);
  for (;;) {
    const std::size_t read = std::fread(piece.data(), 1, piece.size(), file);
    bytes.append(piece.data(), read);
    if (read < piece.size()) {
      break;
    }
  }
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok ? std::optional<Text>(std::move(bytes)) : std::nullopt;
}

// Writes UTF-8 text to standard output a piece at a time, so that no buffer grows with the
// whole output.
class Utf8Writer {
 public:
  ~Utf8Writer() { Flush(); }
  std::string& Pending() { return pending; }
  // Writes what is pending once there is enough of it.
  void MaybeFlush() {
    if (pending.size() >= kPiece) {
      Flush();
    }
  }
  void Flush() {
    std::fwrite(pending.data(), 1, pending.size(), stdout);
    pending.clear();
  }

 private:
  static constexpr std::size_t kPiece = 1 << 16;
  std::string pending;
};

// Appends a cell's units to out as UTF-8, a trailing carriage return as the two characters \r.
void AppendCell(std::u16string_view cell, std::string& out) {
  const bool endsWithCr = !cell.empty() && cell.back() == u'\r';
  AppendUtf8(endsWithCr ? cell.substr(0, cell.size() - 1) : cell, out);
  if (endsWithCr) {
    out += "\\r";
  }
}

// Appends a cell's code page 936 text to out as UTF-8, as above.
void AppendCell(std::string_view cell, std::string& out) {
  const std::u16string units = ToUtf16Unterminated(cell);
  AppendCell(std::u16string_view(units), out);
}

}  // namespace

int RunSearch(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: quivella-probe search BANKFILE QUERY\n", stderr);
    return 2;
  }
  std::optional<Text> bank = ReadFile(argv[0]);
  if (!bank) {
    std::fprintf(stderr, "quivella-probe search: cannot open %s\n", argv[0]);
    return 1;
  }
  // The query arrives in UTF-8 and is converted as the window converts typed text.
  const QString typed = QString::fromUtf8(argv[1]);
  const Text query = FromUtf16WithPrivateUse(
      std::u16string_view(reinterpret_cast<const char16_t*>(typed.utf16()),
                          static_cast<std::size_t>(typed.size())));

  RegexObject matcher;
  SearchContext once{/*bankVersion=*/1, nullptr};
  once.questionIndex = false;  // one search: its listed questions are tested by their text
  const std::optional<SearchResult> result = RunQuerySearch(matcher, *bank, query, once);
  if (!result) {
    std::puts("invalid");
    return 0;
  }
  bank.reset();
  const ResultRows& rows = *result->rows;
  Utf8Writer writer;
  std::string& out = writer.Pending();
  Text cell;
  for (int r = 0; r < rows.Size(); ++r) {
    rows.AppendCell(r, 0, out);  // the match number: ASCII digits
    for (int c = 1; c < ResultRows::kColumnCount; ++c) {
      out.push_back('\t');
      if (rows.UnitsRoundTrip()) {
        // The cell's text is the standard conversion of its units: write the units themselves.
        AppendCell(rows.CellUnits(r, c), out);
      } else {
        cell.clear();
        rows.AppendCell(r, c, cell);
        AppendCell(std::string_view(cell), out);
      }
    }
    out.push_back('\n');
    writer.MaybeFlush();
  }
  AppendCell(std::string_view(result->label), out);
  out.push_back('\n');
  return 0;
}

}  // namespace quivella::probe

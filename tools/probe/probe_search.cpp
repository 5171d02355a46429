// quivella-probe search BANKFILE QUERY: runs the query search of the window over a bank file,
// without a view, and prints its rows and the count label.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/cp936.h"
#include "platform/memory.h"
#include "search/query_search.h"
#include "tools/probe/probe.h"
#include "tools/probe/utf8_text.h"

namespace quivella::probe {
namespace {

// Reads the whole of file, which it closes; nullopt when it cannot be read.
std::optional<Text> ReadFile(std::FILE* file) {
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
  // only for the read to write it again. The buffer is not cleared either: a short file touches
  // little of it.
  constexpr std::size_t kPiece = std::size_t{1} << 18;
  const std::unique_ptr<char[]> piece(new char[kPiece]);
  for (;;) {
    const std::size_t read = std::fread(piece.get(), 1, kPiece, file);
    bytes.append(piece.get(), read);
    if (read < kPiece) {
      break;
    }
  }
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok ? std::optional<Text>(std::move(bytes)) : std::nullopt;
}

// Writes UTF-8 to standard output through a buffer of its own, so that no buffer grows with
// the whole output.
class Utf8Writer {
 public:
  Utf8Writer() : buffer(new char[kSize]) {}
  Utf8Writer(const Utf8Writer&) = delete;
  Utf8Writer& operator=(const Utf8Writer&) = delete;
  ~Utf8Writer() { Flush(); }

  void Append(std::string_view ascii) {
    for (std::size_t at = 0; at < ascii.size(); at += kSize) {
      const std::string_view piece = ascii.substr(at, kSize);
      Reserve(piece.size());
      std::memcpy(buffer.get() + used, piece.data(), piece.size());
      used += piece.size();
    }
  }
  void Append(char c) {
    Reserve(1);
    buffer[used++] = c;
  }
  // Appends units as UTF-8, a trailing carriage return as the two characters \r.
  void AppendCell(std::u16string_view units) {
    const bool endsWithCr = !units.empty() && units.back() == u'\r';
    if (endsWithCr) {
      units.remove_suffix(1);
    }
    while (!units.empty()) {
      std::size_t take = std::min(units.size(), kSize / 4);
      if (take < units.size() && units[take - 1] >= 0xD800 && units[take - 1] < 0xDC00) {
        --take;  // a pair stays whole
      }
      Reserve(Utf8Room(take));
      used = static_cast<std::size_t>(EncodeUtf8(units.substr(0, take), buffer.get() + used) -
                                      buffer.get());
      units.remove_prefix(take);
    }
    if (endsWithCr) {
      Append("\\r");
    }
  }
  // Appends a cell's code page 936 text as above.
  void AppendCell(std::string_view text) {
    AppendCell(std::u16string_view(ToUtf16Unterminated(text)));
  }

 private:
  static constexpr std::size_t kSize = std::size_t{1} << 17;

  // Makes room for bytes more bytes (at most kSize).
  void Reserve(std::size_t bytes) {
    if (used + bytes > kSize) {
      Flush();
    }
  }
  void Flush() {
    std::fwrite(buffer.get(), 1, used, stdout);
    used = 0;
  }

  std::unique_ptr<char[]> buffer;
  std::size_t used = 0;
};

}  // namespace

int RunSearch(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: quivella-probe search BANKFILE QUERY\n", stderr);
    return 2;
  }
  // The query arrives in UTF-8 and is read as the window's toolkit reads it.
  return SearchBank(std::fopen(argv[0], "rb"), argv[0], DecodeUtf8(argv[1]));
}

int SearchBank(std::FILE* file, const char* shownPath, std::u16string_view typed) {
  std::optional<Text> bank = ReadFile(file);
  if (!bank) {
    std::fprintf(stderr, "quivella-probe search: cannot open %s\n", shownPath);
    return 1;
  }
  // The typed units are converted as the window converts typed text.
  const Text query = FromUtf16WithPrivateUse(typed);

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
  Text cell;
  for (int r = 0; r < rows.Size(); ++r) {
    cell.clear();
    rows.AppendCell(r, 0, cell);  // the match number: ASCII digits
    writer.Append(cell);
    for (int c = 1; c < ResultRows::kColumnCount; ++c) {
      writer.Append('\t');
      if (rows.UnitsRoundTrip()) {
        // The cell's text is the standard conversion of its units: write the units themselves.
        writer.AppendCell(rows.CellUnits(r, c));
      } else {
        cell.clear();
        rows.AppendCell(r, c, cell);
        writer.AppendCell(std::string_view(cell));
      }
    }
    writer.Append('\n');
  }
  writer.AppendCell(std::string_view(result->label));
  writer.Append('\n');
  return 0;
}

}  // namespace quivella::probe

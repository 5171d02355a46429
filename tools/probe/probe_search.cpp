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

namespace quivella::probe {
namespace {

// Reads the whole file at path; nullopt when it cannot be read.
std::optional<Text> ReadFile(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    return std::nullopt;
  }
  Text bytes;
  std::size_t size = 1 << 16;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long length = std::ftell(file);
    size = length > 0 ? static_cast<std::size_t>(length) + 1 : size;  // one more to see the end
    std::rewind(file);
  }
  ReserveLarge(bytes, size);
  // Straight into the text's own storage, growing it when the file is longer than it said.
  std::size_t got = 0;
  for (;;) {
    bytes.resize(std::max(bytes.capacity(), got + 1));
    const std::size_t read = std::fread(bytes.data() + got, 1, bytes.size() - got, file);
    got += read;
    if (read == 0 || got < bytes.size()) {
      break;
    }
  }
  bytes.resize(got);
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok ? std::optional<Text>(std::move(bytes)) : std::nullopt;
}

// Appends a cell, code page 936 bytes or UTF-16 units, a trailing carriage return as the two
// characters \r.
template <typename Char>
void AppendCell(std::basic_string_view<Char> cell, std::basic_string<Char>& out) {
  const bool endsWithCr = !cell.empty() && cell.back() == Char{'\r'};
  if (endsWithCr) {
    cell.remove_suffix(1);
  }
  out.append(cell);
  if (endsWithCr) {
    out.push_back(Char{'\\'});
    out.push_back(Char{'r'});
  }
}

void AppendCell(const Text& cell, Text& out) { AppendCell(std::string_view(cell), out); }

// Writes UTF-16 units to standard output as UTF-8, a piece at a time.
class UnitWriter {
 public:
  ~UnitWriter() { Flush(); }
  std::u16string& Pending() { return pending; }
  // Writes what is pending once there is enough of it; the pending text must end between rows.
  void MaybeFlush() {
    if (pending.size() >= kPiece) {
      Flush();
    }
  }
  void Flush() {
    const QByteArray utf8 = QStringView(pending.data(), static_cast<qsizetype>(pending.size())).toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), stdout);
    pending.clear();
  }

 private:
  static constexpr std::size_t kPiece = 1 << 16;
  std::u16string pending;
};

// Writes code page 936 text to standard output as UTF-8, a piece at a time, so that no buffer
// grows with the whole output.
class Utf8Writer {
 public:
  ~Utf8Writer() { Flush(); }
  Text& Pending() { return pending_; }
  // Writes what is pending once there is enough of it; the pending text must end between rows.
  void MaybeFlush() {
    if (pending_.size() >= kPiece) {
      Flush();
    }
  }
  void Flush() {
    if (pending_.empty()) {
      return;
    }
    const std::u16string units = ToUtf16TerminatedChecked(pending_).units;
    // The last unit is the terminator.
    const QByteArray utf8 = QString(reinterpret_cast<const QChar*>(units.data()),
                                    static_cast<qsizetype>(units.empty() ? 0 : units.size() - 1))
                                .toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), stdout);
    pending_.clear();
  }

 private:
  static constexpr std::size_t kPiece = 1 << 16;
  Text pending_;
};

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
  if (rows.UnitsRoundTrip()) {
    // The cells' texts are the standard conversion of their units: write the units themselves.
    UnitWriter writer;
    std::u16string& out = writer.Pending();
    for (int r = 0; r < rows.Size(); ++r) {
      const Text number = rows.Cell(r, 0);
      out.append(number.begin(), number.end());
      for (int c = 1; c < ResultRows::kColumnCount; ++c) {
        out.push_back(u'\t');
        AppendCell(rows.CellUnits(r, c), out);
      }
      out.push_back(u'\n');
      writer.MaybeFlush();
    }
  } else {
    Utf8Writer writer;
    Text& out = writer.Pending();
    for (int r = 0; r < rows.Size(); ++r) {
      for (int c = 0; c < ResultRows::kColumnCount; ++c) {
        if (c > 0) {
          out.push_back('\t');
        }
        AppendCell(rows.Cell(r, c), out);
      }
      out.push_back('\n');
      writer.MaybeFlush();
    }
  }
  Utf8Writer writer;
  AppendCell(result->label, writer.Pending());
  writer.Pending().push_back('\n');
  return 0;
}

}  // namespace quivella::probe

// quivella-probe search BANKFILE QUERY: runs the query search of the window over a bank file,
// without a view, and prints its rows and the count label.
#include <QString>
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
  char chunk[1 << 16];
  std::size_t got = 0;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    ReserveLarge(bytes, size > 0 ? static_cast<std::size_t>(size) : 0);
    std::rewind(file);
  }
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.append(chunk, got);
  }
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok ? std::optional<Text>(std::move(bytes)) : std::nullopt;
}

// Appends a code page 936 cell, a trailing carriage return as the two characters \r.
void AppendCell(std::string_view cell, Text& out) {
  const bool endsWithCr = !cell.empty() && cell.back() == '\r';
  if (endsWithCr) {
    cell.remove_suffix(1);
  }
  out.append(cell);
  if (endsWithCr) {
    out.append("\\r");
  }
}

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
    bool roundTrips = false;
    const std::u16string units = ToUtf16Mapped(pending_, roundTrips, nullptr);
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
  const Text query = QueryTextFromUtf16(
      std::u16string_view(reinterpret_cast<const char16_t*>(typed.utf16()),
                          static_cast<std::size_t>(typed.size())));

  RegexObject matcher;
  // The matcher keeps the bank's bytes anyway: hand them over rather than copy 16 MB.
  constexpr std::uint64_t kBankVersion = 1;
  const Text& subject = matcher.AdoptSubject(std::move(*bank), kBankVersion);
  const std::optional<SearchResult> result =
      RunQuerySearch(matcher, subject, query, SearchContext{kBankVersion, nullptr});
  if (!result) {
    std::puts("invalid");
    return 0;
  }
  const std::shared_ptr<const ResultRows>& rows = result->rows;
  Utf8Writer writer;
  Text& out = writer.Pending();
  for (int r = 0; r < rows->Size(); ++r) {
    for (int c = 0; c < ResultRows::kColumnCount; ++c) {
      if (c > 0) {
        out.push_back('\t');
      }
      AppendCell(rows->Cell(r, c), out);
    }
    out.push_back('\n');
    writer.MaybeFlush();
  }
  AppendCell(result->label, out);
  out.push_back('\n');
  return 0;
}

}  // namespace quivella::probe

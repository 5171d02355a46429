// quivella-probe's entry point on Windows: the arguments arrive as UTF-16 (wmain), and standard
// input and output carry bytes unchanged (no CR LF translation), so that the probe writes the
// bytes the Linux probe writes. The search's bank file is opened by its UTF-16 name and its query
// is taken as the typed units themselves; every other argument is handed on as UTF-8.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "tools/probe/probe.h"
#include "tools/probe/utf8_text.h"

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 arguments");

std::u16string_view Units(const wchar_t* argument) {
  return {reinterpret_cast<const char16_t*>(argument), std::wcslen(argument)};
}

std::string Utf8(const wchar_t* argument) {
  const std::u16string_view units = Units(argument);
  std::string bytes(quivella::probe::Utf8Room(units.size()), '\0');
  bytes.resize(
      static_cast<std::size_t>(quivella::probe::EncodeUtf8(units, bytes.data()) - bytes.data()));
  return bytes;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  if (argc == 4 && std::wcscmp(argv[1], L"search") == 0) {
    const std::string shown = Utf8(argv[2]);
    return quivella::probe::SearchBank(_wfopen(argv[2], L"rb"), shown.c_str(), Units(argv[3]));
  }
  std::vector<std::string> arguments;
  std::vector<char*> pointers;
  for (int i = 0; i < argc; ++i) {
    arguments.push_back(Utf8(argv[i]));
  }
  for (std::string& argument : arguments) {
    pointers.push_back(argument.data());
  }
  pointers.push_back(nullptr);
  return quivella::probe::RunProbe(argc, pointers.data());
}

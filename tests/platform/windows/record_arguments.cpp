// A stand-in for a browser in the desktop tests: started as "record_arguments.exe FILE ADDRESS",
// it writes ADDRESS (UTF-8) into FILE, so a test sees which program was started with what.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    return 2;
  }
  const std::wstring address = argv[2];
  const int size = ::WideCharToMultiByte(
      CP_UTF8, 0, address.c_str(), static_cast<int>(address.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, address.c_str(), static_cast<int>(address.size()), bytes.data(),
                        size, nullptr, nullptr);
  // Written under another name and renamed, so the test never reads half of it.
  const std::wstring done = argv[1];
  const std::wstring partial = done + L".partial";
  const HANDLE file = ::CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return 1;
  }
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
  return ::MoveFileExW(partial.c_str(), done.c_str(), MOVEFILE_REPLACE_EXISTING) != 0 ? 0 : 1;
}

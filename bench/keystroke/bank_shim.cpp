// The keystroke benchmark's bank switch, preloaded into the program (LD_PRELOAD): every open for
// reading of a file named sjqy.txt or kjxs.txt, in any folder, opens the file that
// QUIVELLA_BENCH_BANK names instead. The program writes both built-in banks into the temporary
// folder at every start and then reads the one in use from there; so it runs unchanged, its
// writes included, and searches the benchmark's bank. Under wine it takes the opens of wine's
// own file layer, which reads the Windows program's files with the same C library calls.
//
//   g++ -shared -fPIC -o bank_shim.so bank_shim.cpp -ldl
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

// Returns the file to open in place of path: the benchmark's bank for a bank file opened for
// reading, path itself otherwise.
const char* Redirected(const char* path, int flags) {
  const char* bank = std::getenv("QUIVELLA_BENCH_BANK");
  if (bank == nullptr || path == nullptr || (flags & O_ACCMODE) != O_RDONLY ||
      (flags & O_CREAT) != 0) {
    return path;
  }
  const char* slash = std::strrchr(path, '/');
  const char* name = slash != nullptr ? slash + 1 : path;
  return std::strcmp(name, "sjqy.txt") == 0 || std::strcmp(name, "kjxs.txt") == 0 ? bank : path;
}

// Returns the next definition of the C library's function name.
template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Reads the mode argument of an open that creates.
#define QUIVELLA_MODE(flags, mode)                      \
  mode_t mode = 0;                                      \
  if (((flags) & (O_CREAT | O_TMPFILE)) != 0) {         \
    va_list arguments;                                  \
    va_start(arguments, flags);                         \
    mode = static_cast<mode_t>(va_arg(arguments, int)); \
    va_end(arguments);                                  \
  }

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);
using FortifiedOpenFunction = int (*)(const char*, int);
using FortifiedOpenAtFunction = int (*)(int, const char*, int);

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  QUIVELLA_MODE(flags, mode)
  static const auto next = Next<OpenFunction>("open");
  return next(Redirected(path, flags), flags, mode);
}

int open64(const char* path, int flags, ...) {
  QUIVELLA_MODE(flags, mode)
  static const auto next = Next<OpenFunction>("open64");
  return next(Redirected(path, flags), flags, mode);
}

int openat(int directory, const char* path, int flags, ...) {
  QUIVELLA_MODE(flags, mode)
  static const auto next = Next<OpenAtFunction>("openat");
  return next(directory, Redirected(path, flags), flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
  QUIVELLA_MODE(flags, mode)
  static const auto next = Next<OpenAtFunction>("openat64");
  return next(directory, Redirected(path, flags), flags, mode);
}

int __open_2(const char* path, int flags) {
  static const auto next = Next<FortifiedOpenFunction>("__open_2");
  return next(Redirected(path, flags), flags);
}

int __open64_2(const char* path, int flags) {
  static const auto next = Next<FortifiedOpenFunction>("__open64_2");
  return next(Redirected(path, flags), flags);
}

int __openat_2(int directory, const char* path, int flags) {
  static const auto next = Next<FortifiedOpenAtFunction>("__openat_2");
  return next(directory, Redirected(path, flags), flags);
}

int __openat64_2(int directory, const char* path, int flags) {
  static const auto next = Next<FortifiedOpenAtFunction>("__openat64_2");
  return next(directory, Redirected(path, flags), flags);
}

}  // extern "C"

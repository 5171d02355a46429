// Opening a web address with the desktop's registered programs, over GIO.
#include "platform/desktop.h"

#include <gio/gio.h>

#include <memory>
#include <string>

namespace quivella {
namespace {

struct GObjectDeleter {
  void operator()(GAppInfo* object) const { g_object_unref(object); }
};
using AppInfoPtr = std::unique_ptr<GAppInfo, GObjectDeleter>;

struct GFreeDeleter {
  void operator()(char* text) const { g_free(text); }
};

// Starts program with address as its one argument; true when the start was made. A program
// missing from the path is passed over by GIO's lookup already. One that is found but cannot
// run (a broken interpreter line) still counts as started: GIO starts it through a small
// launcher of its own, which reports only its own start.
bool Launch(const AppInfoPtr& program, std::string_view address) {
  if (!program) {
    return false;
  }
  std::string text(address);
  GList addresses{};
  addresses.data = text.data();
  GError* error = nullptr;
  const bool started = g_app_info_launch_uris(program.get(), &addresses, nullptr, &error) != 0;
  g_clear_error(&error);
  return started;
}

}  // namespace

bool OpenWithSchemeHandler(std::string_view address) {
  const std::string text(address);
  const std::unique_ptr<char, GFreeDeleter> scheme(g_uri_parse_scheme(text.c_str()));
  if (!scheme) {
    return false;
  }
  return Launch(AppInfoPtr(g_app_info_get_default_for_uri_scheme(scheme.get())), address);
}

bool OpenWithTypeHandler(std::string_view mimeType, std::string_view address) {
  // Ask for a program that takes addresses: a default that only opens local files (%f) would
  // start without the address, and the click would still count as opened.
  const std::string type(mimeType);
  return Launch(AppInfoPtr(g_app_info_get_default_for_type(type.c_str(), TRUE)), address);
}

}  // namespace quivella

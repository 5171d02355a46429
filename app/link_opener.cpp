// Opening the hyperlink's address on the desktop.
//
// GIO's headers come first: they name struct members "signals", which Qt's keywords would
// rewrite.
#include <gio/gio.h>

#include "app/link_opener.h"

#include <QByteArray>
#include <QDesktopServices>
#include <memory>

namespace quivella {
namespace {

constexpr const char* kHtmlType = "text/html";

struct GObjectDeleter {
  void operator()(GAppInfo* object) const { g_object_unref(object); }
};
using AppInfoPtr = std::unique_ptr<GAppInfo, GObjectDeleter>;

}  // namespace

bool OpenLink(LinkOpener& opener, const QUrl& url) {
  return opener.OpenWithDefaultHandler(url) || opener.OpenWithHtmlProgram(url);
}

bool DesktopLinkOpener::OpenWithDefaultHandler(const QUrl& url) {
  return QDesktopServices::openUrl(url);
}

bool DesktopLinkOpener::OpenWithHtmlProgram(const QUrl& url) {
  // Ask for a program that takes addresses: a default that only opens local files (%f) would
  // start without the address, and the click would still count as opened.
  const AppInfoPtr program(g_app_info_get_default_for_type(kHtmlType, TRUE));
  if (!program) {
    return false;
  }
  QByteArray address = url.toEncoded();
  GList addresses{};
  addresses.data = address.data();
  // A program missing from the path is passed over by the lookup. One that is found but cannot
  // run (a broken interpreter line) still counts as started: GIO starts it through a small
  // launcher of its own, which reports only its own start.
  GError* error = nullptr;
  const bool started = g_app_info_launch_uris(program.get(), &addresses, nullptr, &error) != 0;
  g_clear_error(&error);
  return started;
}

}  // namespace quivella

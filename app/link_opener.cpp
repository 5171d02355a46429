// Opening the hyperlink's address on the desktop.
#include "app/link_opener.h"

#include <QByteArray>
#include <cstddef>
#include <string_view>

#include "platform/desktop.h"

namespace quivella {
namespace {

constexpr std::string_view kHtmlType = "text/html";

// Returns encoded as a view: the address as the started program receives it.
std::string_view Address(const QByteArray& encoded) {
  return {encoded.constData(), static_cast<std::size_t>(encoded.size())};
}

}  // namespace

bool OpenLink(LinkOpener& opener, const QUrl& url) {
  return opener.OpenWithDefaultHandler(url) || opener.OpenWithHtmlProgram(url);
}

bool DesktopLinkOpener::OpenWithDefaultHandler(const QUrl& url) {
  return OpenWithSchemeHandler(Address(url.toEncoded()));
}

bool DesktopLinkOpener::OpenWithHtmlProgram(const QUrl& url) {
  return OpenWithTypeHandler(kHtmlType, Address(url.toEncoded()));
}

}  // namespace quivella

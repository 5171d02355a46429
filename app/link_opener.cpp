// Opening the hyperlink's address on the desktop.
#include "app/link_opener.h"

#include "platform/desktop.h"

namespace quivella {
namespace {

// The MIME type whose registered program is the fallback.
constexpr std::string_view kHtmlType = "text/html";

}  // namespace

bool OpenLink(LinkOpener& opener, std::string_view address) {
  // || short-circuits: the HTML program is tried only when the default handler reports false.
  return opener.OpenWithDefaultHandler(address) || opener.OpenWithHtmlProgram(address);
}

bool DesktopLinkOpener::OpenWithDefaultHandler(std::string_view address) {
  return OpenWithSchemeHandler(address);
}

bool DesktopLinkOpener::OpenWithHtmlProgram(std::string_view address) {
  return OpenWithTypeHandler(kHtmlType, address);
}

}  // namespace quivella

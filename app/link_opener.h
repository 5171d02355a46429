// Opening a web address for the hyperlink: the desktop's default handler for the address's
// scheme first, then the program the desktop has registered for HTML documents. Each counts
// only when its program was started (platform/desktop.h).
#pragma once

#include <string_view>

namespace quivella {

// The two ways of opening an address. Tests replace them so no browser is ever started.
class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  // Starts the desktop's default handler for address's scheme with it; true when it started.
  virtual bool OpenWithDefaultHandler(std::string_view address) = 0;
  // Starts the program registered for HTML documents with address; true when it started.
  virtual bool OpenWithHtmlProgram(std::string_view address) = 0;
};

// Opens address with the default handler, falling back to the HTML program; true when either
// succeeded.
bool OpenLink(LinkOpener& opener, std::string_view address);

// The opener of the running desktop.
class DesktopLinkOpener : public LinkOpener {
 public:
  bool OpenWithDefaultHandler(std::string_view address) override;
  bool OpenWithHtmlProgram(std::string_view address) override;
};

}  // namespace quivella

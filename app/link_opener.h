// Opening a web address for the hyperlink: the desktop's default handler for the address's
// scheme first, then the program the desktop has registered for HTML documents. Each counts
// only when its program was started (platform/desktop.h).
#pragma once

#include <QUrl>

namespace quivella {

// The two ways of opening an address. Tests replace them so no browser is ever started.
class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  // Starts the desktop's default handler for url's scheme with url; true when it started.
  virtual bool OpenWithDefaultHandler(const QUrl& url) = 0;
  // Starts the program registered for HTML documents with url; true when it started.
  virtual bool OpenWithHtmlProgram(const QUrl& url) = 0;
};

// Opens url with the default handler, falling back to the HTML program; true when either
// succeeded.
bool OpenLink(LinkOpener& opener, const QUrl& url);

// The opener of the running desktop.
class DesktopLinkOpener : public LinkOpener {
 public:
  bool OpenWithDefaultHandler(const QUrl& url) override;
  bool OpenWithHtmlProgram(const QUrl& url) override;
};

}  // namespace quivella

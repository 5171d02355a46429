// Opening a web address for the hyperlink: the desktop's default handler first, then the
// program the desktop has registered for HTML documents.
//
// The registered program is the desktop's own answer: GIO looks it up in the mimeapps.list
// files and the desktop entries of the XDG directories, and starts it from its desktop entry.
#pragma once

#include <QUrl>

namespace quivella {

// The two ways of opening an address. Tests replace them so no browser is ever started.
class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  // Asks the desktop to open url with its default handler; true when it reports success.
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

// The hyperlink's behaviour, free of any toolkit: its hover and visited states, the colour they
// give its caption, and what a press does. The front end draws the caption, shows the pointing
// hand, takes the mouse capture while hovered and releases it when the pointer leaves (or when
// the capture is taken away), and calls Press on a left-button press inside the link.
#pragma once

#include <memory>
#include <string>

#include "app/link_opener.h"
#include "app/window_description.h"

namespace quivella {

class HyperlinkState {
 public:
  // Opens address through the desktop's opener (app/link_opener.h).
  explicit HyperlinkState(std::string address);
  HyperlinkState(std::string address, std::unique_ptr<LinkOpener> desktop);

  // Replaces the opener, so tests never start a browser.
  void SetOpener(std::unique_ptr<LinkOpener> replacement);

  const std::string& Target() const { return target; }
  bool IsHovered() const { return hovered; }
  bool IsVisited() const { return visited; }

  // Sets whether the pointer is over the link; returns whether that changed, in which case the
  // front end takes (true) or releases (false) the mouse capture and redraws the link.
  bool SetHovered(bool value);

  // Opens the target, as a left press on the link does: the default handler first, then the
  // HTML program. The link is visited when either was started, else not. Returns whether the
  // visited state changed; the front end redraws the link either way.
  bool Press();

  // Red while hovered; else dark red when the last press opened the target, green otherwise.
  Colour TextColour() const;

 private:
  std::string target;
  std::unique_ptr<LinkOpener> opener;
  bool hovered = false;
  bool visited = false;
};

}  // namespace quivella

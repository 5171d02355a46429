// The hyperlink's states and what a press does.
#include "app/hyperlink_state.h"

#include <utility>

namespace quivella {

HyperlinkState::HyperlinkState(std::string address)
    : HyperlinkState(std::move(address), std::make_unique<DesktopLinkOpener>()) {}

HyperlinkState::HyperlinkState(std::string address, std::unique_ptr<LinkOpener> desktop)
    : target(std::move(address)), opener(std::move(desktop)) {}

void HyperlinkState::SetOpener(std::unique_ptr<LinkOpener> replacement) {
  opener = std::move(replacement);
}

// std::exchange stores value and returns the old state, so the result is true only on a flip: from
// false, SetHovered(true) returns true and a repeat returns false.
bool HyperlinkState::SetHovered(bool value) { return std::exchange(hovered, value) != value; }

bool HyperlinkState::Press() {
  const bool wasVisited = visited;
  // A null opener or a failed open clears visited, so a failed later press turns a visited link
  // green again.
  visited = opener != nullptr && OpenLink(*opener, target);
  return visited != wasVisited;
}

Colour HyperlinkState::TextColour() const {
  if (hovered) {
    return kRed;
  }
  return visited ? kDarkRed : kGreen;
}

}  // namespace quivella

// The shared fakes of the window tests: an opener for the hyperlink that starts nothing and
// records what it was asked, in order.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/link_opener.h"

namespace quivella::test {

// Answers with preset outcomes and records each call as "default ADDRESS" or "html ADDRESS".
// The outcomes may be changed while a link owns the opener.
struct FakeOpener : LinkOpener {
  FakeOpener() = default;
  FakeOpener(bool defaultOpens, bool htmlOpens)
      : defaultWorks(defaultOpens), htmlWorks(htmlOpens) {}

  bool OpenWithDefaultHandler(std::string_view address) override {
    calls.push_back("default " + std::string(address));
    return defaultWorks;
  }
  bool OpenWithHtmlProgram(std::string_view address) override {
    calls.push_back("html " + std::string(address));
    return htmlWorks;
  }

  int DefaultCalls() const { return Count("default "); }
  int HtmlCalls() const { return Count("html "); }

  bool defaultWorks = false;
  bool htmlWorks = false;
  std::vector<std::string> calls;

 private:
  int Count(std::string_view kind) const {
    return static_cast<int>(std::count_if(
        calls.begin(), calls.end(),
        [kind](const std::string& call) { return call.compare(0, kind.size(), kind) == 0; }));
  }
};

}  // namespace quivella::test

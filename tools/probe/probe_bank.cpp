// quivella-probe bank URL: runs the start-up extraction into the temporary directory and the
// selection with the time page at URL, and prints the bank in use, the length of its text and
// whether the text came from the bank file or from the copy built into the program:
//   bank=NAME bytes=N from=file|embedded
#include <cstdio>

#include "banks/bank_selection.h"
#include "banks/bank_state.h"
#include "banks/extraction.h"
#include "tools/probe/probe.h"

namespace quivella::probe {

int RunBank(int argc, char** argv) {
  if (argc != 1) {
    std::fputs("usage: quivella-probe bank URL\n", stderr);
    return 2;
  }
  SelectionClock.url = argv[0];
  ExtractBanks();
  const std::string_view bank = LastSelection.bankName;
  std::printf("bank=%.*s bytes=%zu from=%s\n", static_cast<int>(bank.size()), bank.data(),
              BankText.size(), LastSelection.bankSource == BankSource::File ? "file" : "embedded");
  return 0;
}

}  // namespace quivella::probe

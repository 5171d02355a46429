// Writes a synthetic bank (copies times the entry lines of kjxs.txt, bench_banks.h) to a file, so
// that the probe and other search tools can be timed on the same bytes.
//   bench_write_bank COPIES FILE
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "bench/bench_banks.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[1]) < 1) {
    std::fputs("usage: bench_write_bank COPIES FILE\n", stderr);
    return 2;
  }
  const quivella::Text bank = quivella::bench::SyntheticBank(std::atoi(argv[1]));
  std::ofstream out(argv[2], std::ios::binary);
  out.write(bank.data(), static_cast<std::streamsize>(bank.size()));
  return out ? 0 : 1;
}

// Quivella for Windows: the program's entry point, a window program without a console.
#include "app/program.h"

int main() {
  quivella::StartProgram();
  return 0;
}

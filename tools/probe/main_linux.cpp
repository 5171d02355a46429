// quivella-probe's entry point on Linux: the arguments are the system's UTF-8 bytes as they are.
#include "tools/probe/probe.h"

int main(int argc, char** argv) { return quivella::probe::RunProbe(argc, argv); }

// The segcheck program's entry.
#include "chkio/platform.h"
#include "segcheck/segcheck.h"

int main(int argc, char** argv) {
  chkio::InstallSignalHandlers();
  segcheck::RunSegcheck(argc, argv);
}

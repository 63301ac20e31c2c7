// The codecheck program's entry.
#include "chkio/platform.h"
#include "codecheck/codecheck.h"

// Reaching the end gives exit status 0.
int main() {
  chkio::InstallSignalHandlers();
  codecheck::RunCodecheck();
}

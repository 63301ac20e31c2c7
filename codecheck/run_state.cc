// The one reset of a codecheck run's state.
#include "codecheck/run_state.h"

#include "chkio/failure.h"
#include "codecheck/error_lines.h"
#include "codecheck/search.h"
#include "codecheck/watch.h"
#include "codecheck/work_file.h"

namespace codecheck {

void ResetRun(chkio::TextReader& reader) {
  chkio::StartProgram();
  ResetWorkFile();
  reader.Reset();
  StartWatch(0);
  ErrorCount = 0;
}

}  // namespace codecheck

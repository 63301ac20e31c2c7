// What codecheck keeps from the start of a run to its end, apart from the
// locals of RunCodecheck, and the one reset that puts all of it in its
// start state. Each part, and the thread that owns it:
//
// - chkio's pending failure and report (failure.h, report_writer.h): the
//   reading thread.
// - The reader of input.txt and output.txt (RunCodecheck's Reader): the
//   reading thread.
// - The work file (work_file.cc, WorkFileState): the reading thread; while
//   its blocks are written behind, the writing thread writes them through
//   the handle it was given and touches nothing else.
// - The threads' ring (write_behind.cc, Behind's chkio::BlockRing): its
//   counts under its mutex; each block belongs to the thread the counts
//   give it to.
// - The watch (watch.cc, WatchState): the reading thread, except while the
//   work file is written behind: then the watching thread, from the first
//   block handed over to FinishWriteBehind; and the writing thread while it
//   makes room on a full disk (GiveWayToWorkFile), which it does only
//   while the watching thread waits for a block under the ring's mutex.
// - The search's buffers (search.cc) and ErrorCount (error_lines.cc): the
//   reading thread.
#pragma once

#include "chkio/text_reader.h"

namespace codecheck {

/// Puts everything above in its start state, in the order that needs:
/// the library first (no failure pending, the report on standard output),
/// then the work file, which first waits for threads a run before may have
/// left, so that nothing runs beside the resets after it; then `reader`,
/// the watch and the error count. Touches no file a run before left open.
void ResetRun(chkio::TextReader& reader);

}  // namespace codecheck

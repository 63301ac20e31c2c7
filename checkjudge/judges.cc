// The rows of every judge, as each judge's own code calls its checker and
// reads what it hands back.
#include "checkjudge/judges.h"

#include <iterator>

namespace checkjudge {
namespace {

// Exit codes, budgets and channels as each judge reads them. Where a judge
// has no word for a checker that cannot judge, the row's note says what the
// judge makes of the exit code chosen for it.
constexpr JudgeRow kJudges[] = {
    {"testlib", "judges of testlib's convention", Protocol::kTestlib, 0, 1, 2, 3, 30000,
     Measure::kBytes, kTestlibWords | kJuryChannel | kCompilesChecker,
     "testlib's words on standard error, or in the result file when one is passed"},
    {"polygon", "Polygon, Codeforces", Protocol::kTestlib, 0, 1, 2, 3, 30000, Measure::kBytes,
     kTestlibWords | kJuryChannel | kCompilesChecker, "as testlib"},
    {"pcms2", "PCMS2", Protocol::kTestlib, 0, 1, 2, 3, 30000, Measure::kBytes,
     kTestlibWords | kJuryChannel | kCompilesChecker,
     "as testlib, with the XML result file of -appes"},
    {"contester", "Contester", Protocol::kTestlib, 0xAC, 0xAB, 0xAA, 0xA3, 30000, Measure::kBytes,
     kTestlibWords | kJuryChannel | kCompilesChecker, "as testlib built for Contester"},
    {"hydro", "Hydro (checker_type testlib)", Protocol::kTestlib, 0, 1, 2, 3, 1024,
     Measure::kUtf16Units, kTestlibWords | kQuietJudgeError | kCompilesChecker,
     "reads testlib's words, not the exit code; a judge error exits 3 with standard error "
     "empty: Hydro's System Error"},
    {"libreoj", "LibreOJ (testlib interface)", Protocol::kTestlib, 0, 1, 2, 3, 256, Measure::kBytes,
     kTestlibWords | kCompilesChecker,
     "reads testlib's words, not the exit code; FAIL is its Judgement Failed"},
    {"uoj", "UOJ", Protocol::kTestlib, 0, 1, 2, 3, 100, Measure::kCharacters,
     kTestlibWords | kQuietJudgeError | kCompilesChecker,
     "reads the first word; a judge error leaves standard error empty: UOJ's Judgement Failed"},
    {"dmoj", "DMOJ (bridged, type testlib)", Protocol::kTestlib, 0, 1, 2, 3, 30000, Measure::kBytes,
     kTestlibWords | kFeedbackLine | kJuryChannel | kCompilesChecker,
     "the feedback is one line on standard output; a judge error is DMOJ's Internal Error"},
    {"qduoj", "QDUOJ", Protocol::kQduoj, 0, 1, 1, 2, 30000, Measure::kBytes,
     kJuryChannel | kCompilesChecker,
     "no answer file; a sandbox that allows no file written, no thread and no signal handler; "
     "QDUOJ reads no message; a presentation error is Wrong Answer, a judge error System Error"},
    {"hustoj", "HUSTOJ", Protocol::kHustoj, 0, 1, 2, 3, 16384, Measure::kBytes, kCompilesChecker,
     "standard error goes to its diff.out; HUSTOJ has no judge error: it shows Runtime Error"},
    {"sio2", "SIO2 (sioworkers, oioioi)", Protocol::kSio2, 0, 0, 0, 2, 1019, Measure::kBytes,
     kJuryChannel,
     "OK or WRONG, the headline and the percentage on standard output; a judge error exits 2: "
     "its System Error"},
    {"kattis", "Kattis (problemtools)", Protocol::kKattis, 42, 43, 43, 1, 48000, Measure::kBytes,
     kTeamMessage | kJuryChannel | kCompilesChecker, "judgemessage.txt and teammessage.txt"},
    {"domjudge", "DOMjudge", Protocol::kKattis, 42, 43, 43, 1, 48000, Measure::kBytes,
     kTeamMessage | kJuryChannel | kCompilesChecker,
     "judgemessage.txt for the jury, teammessage.txt for the team; a judge error disables "
     "the validator until the jury mends it"},
    {"pc2", "PC^2 (CLICS validator)", Protocol::kKattis, 42, 43, 43, 1, 48000, Measure::kBytes,
     kTeamMessage | kJudgementDetails | kJuryChannel | kCompilesChecker,
     "judgementdetails.txt for the judges; a judge error goes to a human judge"},
    {"ejudge", "ejudge", Protocol::kEjudge, 0, 5, 4, 6, 60000, Measure::kBytes,
     kJuryChannel | kCompilesChecker, "the message on standard error"},
    {"cms", "CMS (Batch, comparator)", Protocol::kCms, 0, 0, 0, 1, 48000, Measure::kBytes,
     kJuryChannel | kCompilesChecker,
     "the score on standard output, the message on standard error"},
};

}  // namespace

// Walks the table row by row and hands back a pointer into it. kJudges is static, so the pointer
// stays valid for the whole run and the caller must not free it.
const JudgeRow* FindJudge(std::string_view name) {
  for (const JudgeRow& row : kJudges) {
    // The string_view on the left makes this a comparison of characters, not of addresses. Case
    // and length both count: "Hydro" does not find "hydro", and "pc" finds neither "pc2" nor
    // "pcms2".
    if (name == row.name) return &row;
  }
  // An empty name ends here too, as no row has one; callers must test for null before they read a
  // row.
  return nullptr;
}

// `count` is written without a test, so it must not be null. The number comes from the array
// itself, so a new row needs no change here.
const JudgeRow* AllJudges(size_t* count) {
  *count = std::size(kJudges);
  // The pointer is to the first of adjacent rows and carries no length: a caller may index it only
  // below `count`.
  return kJudges;
}

// The text hangs on the protocol, not on the judge: the rows "kattis", "domjudge" and "pc2" all
// get the same line. Square brackets mark what may be left out.
const char* ProtocolArguments(Protocol protocol) {
  switch (protocol) {
    case Protocol::kTestlib:
      // The brackets nest: -appes can only follow a result file.
      return "[--testset S] [--group G] input output answer [result [-appes]]";
    case Protocol::kKattis:
      // The contestant's output comes on standard input here, so it is no argument, and the answer
      // moves up to second place.
      return "input answer feedback_dir [args] < contestant_output";
    case Protocol::kEjudge:
      return "input output [correct [more...]]";
    case Protocol::kCms:
      // The correct answer stands before the contestant's file, the reverse of testlib's order;
      // HUSTOJ's line below does the same.
      return "input correct contestant [more...]";
    case Protocol::kHustoj:
      return "input answer output";
    case Protocol::kQduoj:
      return "input output";
    case Protocol::kSio2:
      return "input output hint [more...]";
  }
  // Reached only by a value that is none of the enumerators, such as a cast integer; the result is
  // then still a string that can be printed, not null.
  return "";
}

// Several judges share one word, so it does not lead back to the row it came from: "pc2" gives
// "kattis", and FindJudge of that finds the Kattis row.
const char* ProtocolWord(Protocol protocol) {
  switch (protocol) {
    case Protocol::kTestlib:
      return "testlib";
    case Protocol::kKattis:
      return "kattis";
    case Protocol::kEjudge:
      return "ejudge";
    case Protocol::kCms:
      return "cms";
    case Protocol::kHustoj:
      return "hustoj";
    case Protocol::kQduoj:
      return "qduoj";
    case Protocol::kSio2:
      return "sio2";
  }
  // As in ProtocolArguments, a value outside the enumeration gives an empty string; a new protocol
  // needs a case in both switches.
  return "";
}

}  // namespace checkjudge

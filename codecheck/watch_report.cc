// The error lines of a search whose coincidences the watch of the reading
// found (watch.h): each meeting names a group and the characters after its
// position; the meetings are put in the order the search would report them,
// and each one's records are looked up in the work file.
#include <algorithm>

#include "chkio/digits.h"
#include "codecheck/error_lines.h"
#include "codecheck/search_parts.h"
#include "codecheck/watch.h"

namespace codecheck {
namespace {

using chkio::kPowersOfTen;

// Where an error line stands in the report, for a coincidence at depth d of
// the records whose key is `key`: the group's first d digits, ended by a
// mark that sorts after every digit (so a group's lines follow those of the
// groups inside it, which extend it), as a number in base 11; then the
// characters after position d + 1.
struct ReportPlace {
  uint64_t group;
  uint64_t after;
  bool operator<(const ReportPlace& other) const {
    return group != other.group ? group < other.group : after < other.after;
  }
  bool operator==(const ReportPlace& other) const {
    return group == other.group && after == other.after;
  }
};

ReportPlace PlaceOf(const Meeting& meeting, int length) {
  uint64_t group = 0;
  for (int place = 0; place <= length; ++place) {
    uint64_t digit = place < meeting.depth    ? meeting.key / kPowersOfTen[length - 1 - place] % 10
                     : place == meeting.depth ? 10
                                              : 0;
    group = group * 11 + digit;
  }
  return {group, meeting.key % kPowersOfTen[length - meeting.depth - 1]};
}

// The lookups take ten keys a meeting, in the window; the order of the
// meetings goes in the table of equal texts.
static_assert(10 * kMostMeetings <= kWindowRecords);

}  // namespace

void ReportMeetingsOf(const SearchRun& run, int32_t count) {
  const int length = run.length;
  const int meetings = MeetingCount();
  // The records each meeting's group may hold with the same characters after
  // the meeting's position: one key for each digit there. They are looked up
  // in the work file all at once, in ascending order.
  auto unit_of = [&](const Meeting& meeting) { return kPowersOfTen[length - meeting.depth - 1]; };
  auto base_of = [&](const Meeting& meeting) {
    uint64_t unit = unit_of(meeting);
    return meeting.key / (unit * 10) * (unit * 10) + meeting.key % unit;
  };
  uint64_t* keys = run.buffers.window;
  int32_t key_count = 0;
  for (int i = 0; i < meetings; ++i) {
    Meeting meeting = MeetingAt(i);
    for (uint64_t digit = 0; digit < 10; ++digit) {
      keys[key_count++] = base_of(meeting) + digit * unit_of(meeting);
    }
  }
  std::sort(keys, keys + key_count);
  key_count = static_cast<int32_t>(std::unique(keys, keys + key_count) - keys);
  uint32_t* found = run.buffers.table;
  FindRecords(length, keys, key_count, count, found);
  auto exists = [&](uint64_t key) {
    return found[std::lower_bound(keys, keys + key_count, key) - keys] != 0;
  };

  // The meetings in report order, sorted through a table of their numbers.
  uint32_t* order = run.buffers.equal_texts;
  for (int i = 0; i < meetings; ++i) order[i] = static_cast<uint32_t>(i);
  std::sort(order, order + meetings, [&](uint32_t a, uint32_t b) {
    return PlaceOf(MeetingAt(static_cast<int>(a)), length) <
           PlaceOf(MeetingAt(static_cast<int>(b)), length);
  });
  bool have_last = false;
  ReportPlace last{};
  for (int i = 0; i < meetings; ++i) {
    Meeting meeting = MeetingAt(static_cast<int>(order[i]));
    ReportPlace place = PlaceOf(meeting, length);
    if (have_last && place == last) continue;  // one more record of the same texts
    have_last = true;
    last = place;
    // The group's records with these characters after position d + 1, by
    // the digit at d + 1: each is paired with the one before it.
    bool have_previous = false;
    uint64_t previous = 0;
    for (uint64_t digit = 0; digit < 10; ++digit) {
      uint64_t key = base_of(meeting) + digit * unit_of(meeting);
      if (!exists(key)) continue;
      if (have_previous) ReportPair(length, previous, key);
      have_previous = true;
      previous = key;
    }
  }
}

}  // namespace codecheck

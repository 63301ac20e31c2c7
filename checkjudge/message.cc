#include "checkjudge/message.h"

#include <cstdint>
#include <cstring>

namespace checkjudge {
namespace {

constexpr char kBell = 7;

// Keeps of a line what makes its message line: its bytes without bells, up
// to one more than a message line holds, since no byte of code page 866
// makes less than one byte of message.
void KeepLineText(std::string* into, std::string_view line) {
  size_t room = kMessageLineLimit + 1 > into->size() ? kMessageLineLimit + 1 - into->size() : 0;
  if (std::memchr(line.data(), kBell, line.size()) == nullptr) {
    into->append(line.data(), line.size() < room ? line.size() : room);
    return;
  }
  for (size_t i = 0; i < line.size() && room > 0; ++i) {
    if (line[i] == kBell) continue;
    into->push_back(line[i]);
    --room;
  }
}

// The sum of the eight bytes of `word`.
size_t SumOfBytes(uint64_t word) {
  uint64_t pairs = (word & 0x00FF00FF00FF00FFu) + (word >> 8 & 0x00FF00FF00FF00FFu);
  return static_cast<size_t>((pairs * 0x0001000100010001u) >> 48);
}

// Counts the CRs of the `size` bytes at `at` into `lines`; false, with the
// count unfinished, at the first run of bytes that holds one from 'a' on.
bool CountQuietLines(const char* at, size_t size, size_t* lines) {
  size_t i = 0;
#if defined(__GNUC__)
  // Sixteen bytes a vector, four vectors a step: GCC and clang compile
  // these vectors to vector instructions (SSE2 on x86-64) whatever the
  // optimisation level. A lane of `counts` adds at most four CRs a step, for
  // at most 63 steps.
  typedef unsigned char Bytes __attribute__((vector_size(16)));
  const Bytes cr = {13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13};
  const Bytes before_a = {96, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96};
  while (i + 64 <= size) {
    Bytes counts = {};
    Bytes high = {};
    size_t steps = (size - i) / 64 < 63 ? (size - i) / 64 : 63;
    for (const char *p = at + i, *stop = p + 64 * steps; p < stop; p += 64) {
      Bytes b0, b1, b2, b3;
      std::memcpy(&b0, p, 16);
      std::memcpy(&b1, p + 16, 16);
      std::memcpy(&b2, p + 32, 16);
      std::memcpy(&b3, p + 48, 16);
      counts -= reinterpret_cast<Bytes>((b0 == cr) + (b1 == cr) + (b2 == cr) + (b3 == cr));
      high |= reinterpret_cast<Bytes>((b0 > before_a) | (b1 > before_a) | (b2 > before_a) |
                                      (b3 > before_a));
    }
    i += 64 * steps;
    uint64_t words[4];
    std::memcpy(words, &counts, 16);
    std::memcpy(words + 2, &high, 16);
    if ((words[2] | words[3]) != 0) return false;
    *lines += SumOfBytes(words[0]) + SumOfBytes(words[1]);
  }
#else
  // Eight bytes a word: a byte's low seven bits plus 0x7F carry into its
  // top bit unless they are 0, and a byte below 0x80 plus 0x1F reaches it
  // from 'a' on; a byte of `counts` adds a CR of its place in at most 255
  // words.
  constexpr uint64_t kSevenBits = 0x7F7F7F7F7F7F7F7Fu;
  constexpr uint64_t kTopBits = 0x8080808080808080u;
  while (i + 8 <= size) {
    uint64_t counts = 0;
    uint64_t high = 0;
    for (int run = 0; run < 255 && i + 8 <= size; ++run, i += 8) {
      uint64_t word;
      std::memcpy(&word, at + i, 8);
      uint64_t x = word ^ 0x0D0D0D0D0D0D0D0Du;
      counts += (~(((x & kSevenBits) + kSevenBits) | x) & kTopBits) >> 7;
      high |= word | (word + 0x1F1F1F1F1F1F1F1Fu);
    }
    if ((high & kTopBits) != 0) return false;
    *lines += SumOfBytes(counts);
  }
#endif
  for (; i < size; ++i) {
    auto c = static_cast<unsigned char>(at[i]);
    if (c >= 'a') return false;
    *lines += c == '\r';
  }
  return true;
}

}  // namespace

size_t PlainCost(std::string_view line) { return line.size() + 1; }

std::string MessageLines(std::string_view cp866) {
  std::string lines;
  for (size_t at = 0; at < cp866.size();) {
    size_t end = cp866.find('\r', at);
    if (end == std::string_view::npos) end = cp866.size();
    lines += ReportLine(cp866.substr(at, end - at), kMessageLineLimit) + "\n";
    at = end + 1;
    if (at < cp866.size() && cp866[at] == '\n') ++at;
  }
  return lines;
}

MessageBuilder::MessageBuilder(size_t budget, LineCost cost) : budget_(budget), cost_(cost) {}

void MessageBuilder::Write(const char* bytes, size_t size) {
  const char* at = bytes;
  const char* end = bytes + size;
  if (skip_lf_ && at < end) {
    // The line that ended with the last block's CR, and its LF if here.
    skip_lf_ = false;
    if (*at == '\n') {
      ++at;
      ++partial_raw_;
    }
    EndPartial();
  }
  // Lines that need only be counted are taken at once, tried once a block:
  // the rest of a block that holds a line that matters goes line by line.
  bool tried = false;
  while (at < end) {
    if (!tried && partial_raw_ == 0 && head_closed_ && !facts_.WantsPlainLines()) {
      tried = true;
      at = TakeQuietLines(at, end);
      if (at == end) return;
    }
    const char* cr = static_cast<const char*>(std::memchr(at, '\r', static_cast<size_t>(end - at)));
    if (cr != nullptr && cr + 1 < end && partial_raw_ == 0) {
      // The common case: the line and its end both in this block.
      std::string_view line(at, static_cast<size_t>(cr - at));
      const char* next = cr + 1 + (cr[1] == '\n');
      TakeLine(line, line.substr(0, ReportFacts::kLineStart), next - at);
      at = next;
      continue;
    }
    // A line that began in an earlier block or goes on in the next: what
    // it keeps is bounded, and the same as a whole line's.
    const char* stop = cr == nullptr ? end : cr;
    std::string_view part(at, static_cast<size_t>(stop - at));
    KeepLineText(&partial_text_, part);
    if (partial_start_.size() < ReportFacts::kLineStart) {
      partial_start_.append(part.substr(0, ReportFacts::kLineStart - partial_start_.size()));
    }
    partial_raw_ += static_cast<int64_t>(part.size());
    if (cr == nullptr) return;
    partial_raw_ += 1;
    at = cr + 1;
    if (at == end) {
      skip_lf_ = true;  // its LF may open the next block
      return;
    }
    if (*at == '\n') {
      ++at;
      ++partial_raw_;
    }
    EndPartial();
  }
}

const char* MessageBuilder::TakeQuietLines(const char* at, const char* end) {
  // The lines up to the last CR that has a byte after it in the block (an
  // LF in the next one would belong to its line end).
  size_t size = static_cast<size_t>(end - at);
  size_t cr = size < 2 ? 0 : size - 1;
  while (cr > 0 && at[cr - 1] != '\r') --cr;
  if (cr == 0) return at;
  const char* last = at + cr + (at[cr] == '\n');
  // One pass: the lines, and whether any byte could make a line matter
  // (every line the facts look for has a small letter or a letter of code
  // page 866), which ends the pass early.
  size_t lines = 0;
  if (!CountQuietLines(at, static_cast<size_t>(last - at), &lines)) return at;
  // The lines short of the last few are only counted; the last go through
  // TakeLine as any line would. They begin after the line end before them.
  size_t taken = lines < kTailLines ? lines : kTailLines;
  const char* from = at;
  size_t seen = 0;
  for (size_t i = static_cast<size_t>(last - at); i-- > 0;) {
    if (at[i] == '\r' && ++seen == taken + 1) {
      from = at + i + 1 + (at[i + 1] == '\n');
      break;
    }
  }
  int64_t counted = static_cast<int64_t>(lines - taken);
  facts_.Count(counted);
  after_head_lines_ += counted;
  after_head_raw_ += from - at;
  while (from < last) {
    const char* line_end =
        static_cast<const char*>(std::memchr(from, '\r', static_cast<size_t>(last - from)));
    std::string_view line(from, static_cast<size_t>(line_end - from));
    const char* next = line_end + 1 + (line_end + 1 < last && line_end[1] == '\n');
    TakeLine(line, line.substr(0, ReportFacts::kLineStart), next - from);
    from = next;
  }
  return last;
}

void MessageBuilder::EndPartial() {
  TakeLine(partial_text_, partial_start_, partial_raw_);
  partial_text_.clear();
  partial_start_.clear();
  partial_raw_ = 0;
}

void MessageBuilder::Finish() {
  if (skip_lf_ || partial_raw_ > 0) EndPartial();
  skip_lf_ = false;
}

void MessageBuilder::TakeLine(std::string_view text, std::string_view start, int64_t raw) {
  facts_.Take(start);
  if (!head_closed_) {
    std::string line = ReportLine(text, kMessageLineLimit);
    size_t cost = cost_(line);
    if (head_cost_ + cost <= budget_) {
      AddToHead(line, cost, raw);
      return;
    }
    head_closed_ = true;
  }
  AddToTail(text, raw);
}

void MessageBuilder::AddToHead(const std::string& line, size_t cost, int64_t raw) {
  head_window_.push_back({head_size_, head_cost_, raw});
  // The head grows a chunk at a time once it is large, so that it is
  // never copied whole to grow.
  if (head_.empty() || (head_.back().size() >= kHeadChunk / 2 &&
                        head_.back().size() + line.size() + 1 > head_.back().capacity())) {
    head_.emplace_back();
    if (head_.size() > 1) head_.back().reserve(kHeadChunk);
  }
  head_.back() += line;
  head_.back() += '\n';
  head_size_ += line.size() + 1;
  head_cost_ += cost;
  ++head_lines_;
  head_raw_ += raw;
  while (head_window_.size() > 1 && head_cost_ - head_window_[1].begin_cost >= kHeadWindowCost) {
    head_window_.pop_front();
  }
}

void MessageBuilder::AddToTail(std::string_view text, int64_t raw) {
  // Past the head only the last few lines are kept, in a ring.
  ++after_head_lines_;
  after_head_raw_ += raw;
  if (tail_count_ == kTailLines) {
    tail_first_ = (tail_first_ + 1) % kTailLines;
    --tail_count_;
  }
  TailLine& slot = tail_[(tail_first_ + tail_count_) % kTailLines];
  slot.text.clear();
  KeepLineText(&slot.text, text);
  slot.raw = raw;
  ++tail_count_;
}

std::string MessageBuilder::Compose(const std::string& headline, const std::string& after) {
  // The pieces, as lines, with their costs; then the ones that fit.
  std::string tail[kTailLines];
  int64_t tail_raw = 0;
  for (size_t i = 0; i < tail_count_; ++i) {
    const TailLine& line = tail_[(tail_first_ + i) % kTailLines];
    tail[i] = ReportLine(line.text, kMessageLineLimit);
    tail_raw += line.raw;
  }
  std::deque<std::string> extra;
  for (size_t at = 0; at < after.size();) {
    size_t end = after.find('\n', at);
    if (end == std::string::npos) end = after.size();
    extra.push_back(FitLine(after.substr(at, end - at), kMessageLineLimit));
    at = end + 1;
  }
  // What is shown: the head up to `head_end` (its first lines, whose cost
  // is head_cost), the last lines from tail_from, and extra_count of extra.
  size_t window = head_window_.size();  // of its last lines, those shown
  size_t head_end = head_size_;
  size_t head_cost = head_cost_;
  int64_t head_lines_out = 0;
  int64_t head_raw_out = 0;
  size_t tail_from = 0;
  int64_t tail_raw_out = 0;
  size_t extra_count = extra.size();
  auto notice = [&] {
    int64_t lines =
        after_head_lines_ - static_cast<int64_t>(tail_count_ - tail_from) + head_lines_out;
    int64_t bytes = after_head_raw_ - tail_raw + tail_raw_out + head_raw_out;
    if (lines == 0) return std::string();
    return "[" + std::to_string(lines) + " lines of the report (" + std::to_string(bytes) +
           " bytes) not shown]";
  };
  auto total = [&] {
    size_t sum = cost_(headline) + head_cost;
    std::string skip = notice();
    if (!skip.empty()) sum += cost_(skip);
    for (size_t i = tail_from; i < tail_count_; ++i) sum += cost_(tail[i]);
    for (size_t i = 0; i < extra_count; ++i) sum += cost_(extra[i]);
    return sum;
  };
  // Lines leave from the end of the head; a head line costs at least one
  // byte, so this ends. Past the window the rest of the head goes at once.
  size_t sum = total();
  while (sum > budget_ && head_lines_out < head_lines_) {
    if (window > 0) {
      const HeadLine& line = head_window_[--window];
      head_end = line.begin;
      head_cost = line.begin_cost;
      head_lines_out += 1;
      head_raw_out += line.raw;
    } else {
      head_end = 0;
      head_cost = 0;
      head_lines_out = head_lines_;
      head_raw_out = head_raw_;
    }
    sum = total();
  }
  while (sum > budget_ && tail_from < tail_count_) {
    tail_raw_out += tail_[(tail_first_ + tail_from) % kTailLines].raw;
    ++tail_from;
    sum = total();
  }
  while (sum > budget_ && extra_count > 0) {
    --extra_count;
    sum = total();
  }
  // The notice too goes when not even it fits beside the headline.
  std::string skip = sum > budget_ ? "" : notice();
  // The head becomes the message: where it is when it is one chunk, else
  // a chunk at a time, each freed once copied.
  size_t size = headline.size() + 1 + head_end + (skip.empty() ? 0 : skip.size() + 1);
  for (size_t i = tail_from; i < tail_count_; ++i) size += tail[i].size() + 1;
  for (size_t i = 0; i < extra_count; ++i) size += extra[i].size() + 1;
  std::string text;
  if (head_.size() == 1) {
    text = std::move(head_.front());
    text.resize(head_end);
    if (text.capacity() < size) text.reserve(size);
    text.insert(0, headline + "\n");
  } else {
    text.reserve(size);
    text += headline + "\n";
    for (std::string& chunk : head_) {
      size_t part = chunk.size() < head_end ? chunk.size() : head_end;
      text.append(chunk, 0, part);
      head_end -= part;
      std::string().swap(chunk);
    }
  }
  head_.clear();
  if (!skip.empty()) text += skip + "\n";
  for (size_t i = tail_from; i < tail_count_; ++i) text += tail[i] + "\n";
  for (size_t i = 0; i < extra_count; ++i) text += extra[i] + "\n";
  return text;
}

}  // namespace checkjudge

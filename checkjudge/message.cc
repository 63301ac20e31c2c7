#include "checkjudge/message.h"

#include <cstring>

namespace checkjudge {
namespace {

// A report line as a message line: UTF-8, printable, not too long.
std::string MessageLine(std::string_view cp866) {
  std::string line = Printable(Cp866ToUtf8(cp866));
  return std::string(CutUtf8(line, kMessageLineLimit));
}

}  // namespace

size_t PlainCost(std::string_view line) { return line.size() + 1; }

MessageBuilder::MessageBuilder(size_t budget, LineCost cost) : budget_(budget), cost_(cost) {}

void MessageBuilder::Write(const char* bytes, size_t size) {
  const char* at = bytes;
  const char* end = bytes + size;
  if (skip_lf_ && at < end) {
    // The line that ended with the last block's CR, and its LF if here.
    skip_lf_ = false;
    at = EndPartial(at);
  }
  while (at < end) {
    const char* cr = static_cast<const char*>(std::memchr(at, '\r', static_cast<size_t>(end - at)));
    const char* stop = cr == nullptr ? end : cr;
    bool whole = cr != nullptr && cr + 1 < end && partial_raw_ == 0;
    if (whole) {
      // The common case: the line and its end both in this block.
      int64_t raw = static_cast<int64_t>(cr - at) + 1;
      const char* next = cr + 1;
      if (*next == '\n') {
        ++next;
        ++raw;
      }
      TakeLine(std::string_view(at, static_cast<size_t>(cr - at)), raw);
      at = next;
      continue;
    }
    // A line that began in an earlier block or goes on in the next: what
    // it keeps is bounded.
    size_t part = static_cast<size_t>(stop - at);
    size_t room = kMessageLineLimit > partial_.size() ? kMessageLineLimit - partial_.size() : 0;
    partial_.append(at, part < room ? part : room);
    partial_raw_ += static_cast<int64_t>(part);
    if (cr == nullptr) return;
    partial_raw_ += 1;
    at = cr + 1;
    if (at == end) {
      skip_lf_ = true;  // its LF may open the next block
      return;
    }
    at = EndPartial(at);
  }
}

const char* MessageBuilder::EndPartial(const char* at) {
  if (at != nullptr && *at == '\n') {
    ++at;
    ++partial_raw_;
  }
  TakeLine(partial_, partial_raw_);
  partial_.clear();
  partial_raw_ = 0;
  return at;
}

void MessageBuilder::Finish() {
  if (skip_lf_ || partial_raw_ > 0) EndPartial(nullptr);
  skip_lf_ = false;
}

void MessageBuilder::TakeLine(std::string_view line, int64_t raw) {
  facts_.Take(line);
  if (!head_closed_) {
    std::string text = MessageLine(line);
    size_t cost = cost_(text);
    if (head_cost_ + cost <= budget_) {
      head_ += text;
      head_ += '\n';
      head_cost_ += cost;
      head_lines_.push_back({head_.size(), head_cost_, raw});
      return;
    }
    head_closed_ = true;
  }
  // Past the head only the last few lines are kept, in a ring.
  if (tail_count_ == kTailLines) {
    dropped_lines_ += 1;
    dropped_bytes_ += tail_[tail_first_].raw;
    tail_first_ = (tail_first_ + 1) % kTailLines;
    --tail_count_;
  }
  TailLine& slot = tail_[(tail_first_ + tail_count_) % kTailLines];
  slot.size = line.size() < sizeof slot.bytes ? line.size() : sizeof slot.bytes;
  std::memcpy(slot.bytes, line.data(), slot.size);
  slot.raw = raw;
  ++tail_count_;
}

std::string MessageBuilder::Compose(const std::string& headline, const std::string& after) const {
  // The pieces, as lines, with their costs; then the ones that fit.
  std::vector<std::string> tail;
  for (size_t i = 0; i < tail_count_; ++i) {
    const TailLine& line = tail_[(tail_first_ + i) % kTailLines];
    tail.push_back(MessageLine(std::string_view(line.bytes, line.size)));
  }
  std::vector<std::string> extra;
  for (size_t at = 0; at < after.size();) {
    size_t end = after.find('\n', at);
    if (end == std::string::npos) end = after.size();
    extra.emplace_back(CutUtf8(std::string_view(after).substr(at, end - at), kMessageLineLimit));
    at = end + 1;
  }
  size_t head_count = head_lines_.size();
  size_t tail_from = 0;
  size_t extra_count = extra.size();
  auto head_cost = [&] { return head_count == 0 ? 0 : head_lines_[head_count - 1].cost; };
  auto dropped = [&](int64_t* lines, int64_t* bytes) {
    *lines = dropped_lines_ + static_cast<int64_t>(head_lines_.size() - head_count + tail_from);
    *bytes = dropped_bytes_;
    for (size_t i = head_count; i < head_lines_.size(); ++i) *bytes += head_lines_[i].raw;
    for (size_t i = 0; i < tail_from; ++i) *bytes += tail_[(tail_first_ + i) % kTailLines].raw;
  };
  auto notice = [&] {
    int64_t lines = 0, bytes = 0;
    dropped(&lines, &bytes);
    if (lines == 0) return std::string();
    return "[" + std::to_string(lines) + " lines of the report (" + std::to_string(bytes) +
           " bytes) not shown]";
  };
  auto total = [&] {
    size_t sum = cost_(headline) + head_cost();
    std::string skip = notice();
    if (!skip.empty()) sum += cost_(skip);
    for (size_t i = tail_from; i < tail.size(); ++i) sum += cost_(tail[i]);
    for (size_t i = 0; i < extra_count; ++i) sum += cost_(extra[i]);
    return sum;
  };
  // Lines leave from the end of the head; a head line costs at least one
  // byte, so this ends.
  size_t sum = total();
  while (sum > budget_ && head_count > 0) {
    --head_count;
    sum = total();
  }
  while (sum > budget_ && tail_from < tail.size()) {
    ++tail_from;
    sum = total();
  }
  while (sum > budget_ && extra_count > 0) {
    --extra_count;
    sum = total();
  }
  std::string text = headline + "\n";
  text.append(head_, 0, head_count == 0 ? 0 : head_lines_[head_count - 1].end);
  // The notice too goes when not even it fits beside the headline.
  std::string skip = sum > budget_ ? "" : notice();
  if (!skip.empty()) text += skip + "\n";
  for (size_t i = tail_from; i < tail.size(); ++i) text += tail[i] + "\n";
  for (size_t i = 0; i < extra_count; ++i) text += extra[i] + "\n";
  return text;
}

}  // namespace checkjudge

// The checker a judge would otherwise write for codecheck's task, for the
// benchmarks to measure codecheck against: it reads the whole answer into
// memory and finds the numbers that differ in one digit with one bitmap a
// digit position. It writes the same "res.txt" as codecheck on the answers
// bench/run generates (non-negative numbers, one a line, CR LF); it does not
// follow codecheck's rules for other inputs and writes no work file.
//
//   memory_check        (in the directory of input.txt and output.txt)
#include <algorithm>
#include <array>
#include <utility>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "chkio/cp866.h"

namespace {

// The numbers of a file, one a line; bytes other than digits end a number.
// The file is read in blocks; only the numbers are kept.
std::vector<uint32_t> Numbers(const char* name) {
  std::vector<uint32_t> numbers;
  FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return numbers;
  static char block[1 << 16];
  uint64_t value = 0;
  bool in_number = false;
  for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) {
    for (size_t i = 0; i < n; ++i) {
      unsigned digit = static_cast<unsigned char>(block[i]) - '0';
      if (digit < 10) {
        value = value * 10 + digit;
        in_number = true;
      } else if (in_number) {
        numbers.push_back(static_cast<uint32_t>(value));
        value = 0;
        in_number = false;
      }
    }
  }
  if (in_number) numbers.push_back(static_cast<uint32_t>(value));
  std::fclose(file);
  return numbers;
}

int Digits(int64_t value) { return static_cast<int>(std::to_string(value).size()); }

int32_t Hundredths() {
  std::time_t now = std::time(nullptr);
  std::tm local;
  localtime_r(&now, &local);
  auto since = std::chrono::system_clock::now().time_since_epoch();
  int hundredths = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000 / 10);
  return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100 + hundredths;
}

std::string Padded(uint64_t value, int length) {
  std::string text = std::to_string(value);
  return std::string(static_cast<size_t>(length) - text.size(), '0') + text;
}

constexpr uint64_t kPower[11] = {1,         10,         100,         1000,
                                 10000,     100000,     1000000,     10000000,
                                 100000000, 1000000000, 10000000000};

// The number without the digit of place value 10^E.
template <int E>
uint64_t Without(uint32_t key) {
  return key / kPower[E + 1] * kPower[E] + key % kPower[E];
}

// Marks in `seen` each number without that digit; a mark met again goes
// into `twice`. Gives whether any was met again.
template <int E>
bool MarkPass(const std::vector<uint32_t>& keys, std::vector<uint64_t>& seen,
              std::vector<uint64_t>& twice) {
  bool found = false;
  for (uint32_t key : keys) {
    uint64_t rest = Without<E>(key);
    uint64_t bit = uint64_t{1} << (rest % 64);
    uint64_t& word = seen[rest / 64];
    if (word & bit) {
      if (!found) std::fill(twice.begin(), twice.end(), 0);
      found = true;
      twice[rest / 64] |= bit;
    }
    word |= bit;
  }
  return found;
}

template <int... E>
constexpr auto MarkPasses(std::integer_sequence<int, E...>) {
  return std::array{&MarkPass<E>...};
}
constexpr auto kMarkPass = MarkPasses(std::make_integer_sequence<int, 10>());

// One error line: where it stands in the report, and its two numbers.
struct ErrorLine {
  uint64_t node;    // the shared leading digits, then a mark that puts a
                    // node after its sub-nodes, in base 11
  uint64_t suffix;  // the digits after the differing one
  uint32_t first, second;
  bool operator<(const ErrorLine& other) const {
    if (node != other.node) return node < other.node;
    if (suffix != other.suffix) return suffix < other.suffix;
    return first < other.first;
  }
};

}  // namespace

int main() {
  int32_t start = Hundredths();
  std::string report;
  auto line = [&](std::string_view text) { report.append(text).append("\r\n"); };
  auto finish = [&] {
    FILE* file = std::fopen("res.txt", "wb");
    std::fwrite(report.data(), 1, report.size(), file);
    std::fclose(file);
    return 0;
  };
  std::vector<uint32_t> input = Numbers("input.txt");
  int64_t count = input.empty() ? 0 : input[0];
  std::vector<uint32_t> keys = Numbers("output.txt");
  if (static_cast<int64_t>(keys.size()) != count) {
    line(chkio::Cp866(u8"Число строк файла отлично от требуемого! Тест не пройден."));
    return finish();
  }
  line(chkio::Cp866(u8"Число строк файла совпадает с требуемым."));
  for (size_t i = 1; i < keys.size(); ++i) {
    if (keys[i - 1] >= keys[i]) {
      line(chkio::Cp866(u8"Условие монотонности нарушено! Тест не пройден."));
      return finish();
    }
  }
  line(chkio::Cp866(u8"Условие монотонности не нарушено."));
  int length = Digits(keys.empty() ? 0 : keys.back());
  if (length != Digits(count - 1) + 1) {
    line(chkio::Cp866(u8"Условие оптимальности нарушено! Тест не пройден."));
    line(std::to_string(length) + " " + std::to_string(count - 1));
    return finish();
  }

  uint64_t power[11] = {1};
  for (int i = 1; i <= 10; ++i) power[i] = power[i - 1] * 10;
  // For each digit position, the numbers without that digit: a second
  // number without it is a coincidence.
  std::vector<uint64_t> seen(power[length - 1] / 64 + 1);
  std::vector<uint64_t> twice(seen.size());
  std::vector<ErrorLine> lines;
  for (int position = 0; position < length; ++position) {
    uint64_t high = power[length - position];  // the digits before it
    uint64_t low = power[length - position - 1];
    std::fill(seen.begin(), seen.end(), 0);
    if (!kMarkPass[length - position - 1](keys, seen, twice)) continue;
    // The coinciding numbers in order of what they share, then the digit.
    std::vector<std::pair<uint64_t, uint32_t>> group;
    for (uint32_t key : keys) {
      uint64_t rest = key / high * low + key % low;
      if (twice[rest / 64] >> (rest % 64) & 1) group.push_back({rest, key});
    }
    std::sort(group.begin(), group.end());
    for (size_t i = 1; i < group.size(); ++i) {
      if (group[i].first != group[i - 1].first) continue;
      uint64_t prefix = group[i].second / high;
      uint64_t node = 0;
      for (int d = 0; d < position; ++d) {
        node = node * 11 + prefix / power[position - 1 - d] % 10;
      }
      node = node * 11 + 10;
      for (int d = position + 1; d <= 10; ++d) node *= 11;
      lines.push_back({node, group[i].second % low, group[i - 1].second, group[i].second});
    }
  }
  std::sort(lines.begin(), lines.end());
  for (const ErrorLine& error : lines) {
    report += " --- ERROR --- " + Padded(error.first, length) + " " +
              Padded(error.second, length) + " \r\n";
  }
  if (!lines.empty()) {
    line(std::string(chkio::Cp866(u8"Обнаружено ")) + std::to_string(lines.size()) +
         std::string(chkio::Cp866(u8" ошибок! Тест не пройден.")));
    return finish();
  }
  line(chkio::Cp866(u8"Совпадений не обнаружено!"));
  int32_t elapsed = Hundredths() - start;
  char text[32];
  std::snprintf(text, sizeof text, "%s%d.%02d", elapsed < 0 ? "-" : "",
                std::abs(elapsed) / 100, std::abs(elapsed) % 100);
  line(text);
  return finish();
}

// The checker a judge would otherwise write for codecheck's task, for the
// benchmarks to measure codecheck against: it reads the whole answer into
// memory, as a bitmap of the numbers it holds, and finds the numbers that
// differ in one digit by comparing the bitmap's rows of each digit position
// a word at a time. It writes the same "res.txt" as codecheck on the answers
// bench/run generates (non-negative numbers, one a line, CR LF); it does not
// follow codecheck's rules for other inputs and writes no work file.
//
//   memory_check        (in the directory of input.txt and output.txt)
//
// The numbers are below 10^L, L the length the answer must have. For a digit
// position of place value 10^E, the numbers of one block (the same digits
// before that position, `high`) lie in 10 rows of the bitmap, one a digit,
// each row 10^E bits long and indexed by the digits after the position
// (`low`). Two numbers differ in that digit alone when their rows both hold
// the same low, so a few word operations over the rows find every
// coincidence of 64 lows at once.
//
// The report lists the coincidences in the order codecheck finds them: a
// block after the blocks inside it (the blocks of the later positions that
// share its leading digits), and within a block by low, then by digit.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chkio/cp866.h"
#include "chkio/digits.h"

namespace {

using chkio::kPowersOfTen;

uint64_t Load(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Hands each number of a file, one a line, to `sink`, and gives the sink
// back; bytes other than digits end a number, and a number is kept modulo
// 2^32. The file is read in large blocks and parsed eight bytes at a time.
template <typename Sink>
Sink ForEachNumber(const char* name, Sink sink) {
  FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return sink;
  std::setvbuf(file, nullptr, _IONBF, 0);  // the blocks are large enough
  constexpr size_t kBlock = size_t{1} << 20;
  static char block[kBlock];
  auto keep = [&](uint64_t number) { sink(static_cast<uint32_t>(number)); };
  uint64_t value = 0;  // the digits so far of a number a block may cut
  bool in_number = false;
  for (size_t n; (n = std::fread(block, 1, kBlock, file)) > 0;) {
    const char* p = block;
    const char* end = block + n;
    while (end - p >= 8) {
      uint64_t digits = chkio::DigitBytes(Load(p));
      uint64_t others = chkio::NotDigitBytes(digits);
      if (others == 0) {
        value = value * kPowersOfTen[8] + chkio::DigitsValue(digits, 8);
        in_number = true;
        p += 8;
        continue;
      }
      int count = chkio::CountTrailingZeros(others) / 8;  // digits before the end
      if (count > 0 || in_number) {
        keep(value * kPowersOfTen[count] + chkio::DigitsValue(digits, count));
        value = 0;
        in_number = false;
      }
      // On to the next digit of these eight bytes, if any: the line end.
      uint64_t next = (~others & 0x8080808080808080u) >> (8 * count);
      p += next == 0 ? 8 : count + chkio::CountTrailingZeros(next) / 8;
    }
    for (; p < end; ++p) {
      unsigned digit = static_cast<unsigned char>(*p) - '0';
      if (digit < 10) {
        value = value * 10 + digit;
        in_number = true;
      } else if (in_number) {
        keep(value);
        value = 0;
        in_number = false;
      }
    }
  }
  if (in_number) keep(value);
  std::fclose(file);
  return sink;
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

// The numbers of the answer as one bit each. calloc's pages come zeroed
// from the system, so a large bitmap costs only the pages the numbers touch.
class Bitmap {
 public:
  explicit Bitmap(uint64_t bits)
      : bits_(bits),
        // Two words more, so that Window may read one word past any bit.
        words_(static_cast<uint64_t*>(std::calloc(bits / 64 + 2, sizeof(uint64_t)))) {
    if (words_ == nullptr) {
      std::fputs("memory_check: out of memory\n", stderr);
      std::exit(1);
    }
  }

  uint64_t bits() const { return bits_; }
  uint64_t* words() { return words_.get(); }

  // The 64 bits from `bit` on, the first one lowest.
  uint64_t Window(uint64_t bit) const {
    uint64_t i = bit / 64;
    unsigned shift = bit % 64;
    return words_[i] >> shift | (words_[i + 1] << 1) << (63 - shift);
  }

 private:
  struct Free {
    void operator()(uint64_t* words) const { std::free(words); }
  };
  uint64_t bits_;
  std::unique_ptr<uint64_t[], Free> words_;
};

// What the checks need of the answer's numbers, gathered as they are read:
// how many, whether they ascend, the last one, and the bitmap of them.
struct Tally {
  uint64_t* words;
  uint64_t bits;  // numbers from here on need none: they fail a check
  int64_t numbers = 0;
  int64_t last = -1;
  bool ordered = true;

  void operator()(uint32_t value) {
    ++numbers;
    ordered &= value > last;
    last = value;
    if (value < bits) words[value / 64] |= uint64_t{1} << (value % 64);
  }
};

// The first number of a file, or -1 when there is none.
struct First {
  int64_t value = -1;
  void operator()(uint32_t number) {
    if (value < 0) value = number;
  }
};

uint64_t LowMask(uint64_t width) {
  return width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
}

// The blocks of position E (E > 1) that hold a coincidence, in order.
std::vector<uint32_t> BlocksWithCoincidences(const Bitmap& bitmap, int length, int e) {
  std::vector<uint32_t> found;
  uint64_t row = kPowersOfTen[e];
  uint64_t blocks = kPowersOfTen[length - 1 - e];
  for (uint64_t high = 0; high < blocks; ++high) {
    uint64_t base = high * 10 * row;
    for (uint64_t low = 0; low < row; low += 64) {
      uint64_t mask = LowMask(row - low);
      uint64_t seen = 0, twice = 0;
      for (int digit = 0; digit < 10; ++digit) {
        uint64_t bits = bitmap.Window(base + digit * row + low) & mask;
        twice |= bits & seen;
        seen |= bits;
      }
      if (twice != 0) {
        found.push_back(static_cast<uint32_t>(high));
        break;
      }
    }
  }
  return found;
}

// The same for the last digit, whose blocks are ten bits each: six blocks
// at a time, each bit marked when an earlier bit of its block is set.
std::vector<uint32_t> LastDigitBlocksWithCoincidences(const Bitmap& bitmap, int length) {
  // from(k) has the bits whose place in their block is at least k, so that
  // a shift by k masked with it moves bits only inside their blocks.
  constexpr uint64_t kBlock = 0x3FF;
  auto from = [](int shift) {
    uint64_t mask = 0;
    for (int block = 0; block < 6; ++block) {
      mask |= (kBlock & ~((uint64_t{1} << shift) - 1)) << (10 * block);
    }
    return mask;
  };
  const uint64_t from1 = from(1), from2 = from(2), from4 = from(4), from8 = from(8);
  std::vector<uint32_t> found;
  uint64_t blocks = kPowersOfTen[length - 1];
  for (uint64_t first = 0; first < blocks; first += 6) {
    uint64_t bits = bitmap.Window(first * 10) & LowMask(60);
    uint64_t before = bits;  // each bit or any set before it in its block
    before |= (before << 1) & from1;
    before |= (before << 2) & from2;
    before |= (before << 4) & from4;
    before |= (before << 8) & from8;
    uint64_t twice = bits & (before << 1) & from1;
    if (twice == 0) continue;
    for (int block = 0; block < 6; ++block) {
      if (twice >> (10 * block) & kBlock) found.push_back(static_cast<uint32_t>(first + block));
    }
  }
  return found;
}

// The same for the tens digit, whose blocks are a hundred bits, ten rows of
// ten: the rows of a block as fields of two words, each field joined with
// those before it by shifts of whole fields.
std::vector<uint32_t> TensBlocksWithCoincidences(const Bitmap& bitmap, int length) {
  constexpr uint64_t kRow = 0x3FF;
  std::vector<uint32_t> found;
  uint64_t blocks = kPowersOfTen[length - 2];
  for (uint64_t high = 0; high < blocks; ++high) {
    uint64_t first = bitmap.Window(high * 100) & LowMask(60);  // rows 0 to 5
    uint64_t rest = bitmap.Window(high * 100 + 60) & LowMask(40);  // rows 6 to 9
    uint64_t before = first;  // each row joined with the rows before it
    before |= before << 10;
    before |= before << 20;
    before |= before << 40;
    uint64_t twice = first & before << 10;
    uint64_t carry = before >> 50 & kRow;  // rows 0 to 5
    uint64_t after = rest | carry;
    after |= after << 10;
    after |= after << 20;
    twice |= rest & (after << 10 | carry);
    if (twice != 0) found.push_back(static_cast<uint32_t>(high));
  }
  return found;
}

// Writes the report through one buffer, flushed to the file when full.
class Report {
 public:
  static constexpr size_t kSize = size_t{1} << 20;
  static constexpr size_t kLongestLine = 64;

  Report() : file_(std::fopen("res.txt", "wb")) {
    if (file_ != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
  }
  ~Report() {
    Flush();
    if (file_ != nullptr) std::fclose(file_);
  }

  void Line(std::string_view text) {
    Put(text);
    Put("\r\n");
  }
  void Put(std::string_view text) {
    if (kSize - used_ < text.size()) Flush();
    std::memcpy(buffer_ + used_, text.data(), text.size());
    used_ += text.size();
  }

  // One error line: the two numbers with `length` digits each.
  void Error(uint32_t first, uint32_t second, int length) {
    if (kSize - used_ < kLongestLine) Flush();
    char* out = buffer_ + used_;
    std::memcpy(out, " --- ERROR --- ", 15);
    out = Number(out + 15, first, length);
    *out++ = ' ';
    out = Number(out, second, length);
    std::memcpy(out, " \r\n", 3);
    used_ = out + 3 - buffer_;
  }

 private:
  // The eight digits of `value` (below 10^8) as ASCII bytes, the first one
  // lowest: halves, quarters and digits split off in parallel lanes, each
  // quotient a multiplication and a shift exact for the lane's range.
  static uint64_t EightDigits(uint32_t value) {
    uint64_t lanes = value / 10000 | uint64_t{value % 10000} << 32;  // 2 x 0..9999
    uint64_t hundreds = (lanes * 10486 >> 20) & 0x0000007F0000007Fu;
    lanes = hundreds | (lanes - hundreds * 100) << 16;  // 4 x 0..99
    uint64_t tens = (lanes * 103 >> 10) & 0x000F000F000F000Fu;
    lanes = tens | (lanes - tens * 10) << 8;  // 8 x 0..9
    return lanes + 0x3030303030303030u;
  }

  // Writes `value` as `length` digits, leading zeros included; may write up
  // to eight bytes beyond them.
  static char* Number(char* out, uint32_t value, int length) {
    if (length > 8) {
      uint32_t head = value / 100000000;
      if (length > 9) *out++ = static_cast<char>('0' + head / 10);
      *out++ = static_cast<char>('0' + head % 10);
      value %= 100000000;
      length = 8;
    }
    uint64_t text = EightDigits(value) >> (8 * (8 - length));
    std::memcpy(out, &text, 8);
    return out + length;
  }

  void Flush() {
    if (used_ > 0 && file_ != nullptr) std::fwrite(buffer_, 1, used_, file_);
    used_ = 0;
  }

  FILE* file_;
  size_t used_ = 0;
  char buffer_[kSize + 16];  // room for Number's extra bytes
};

}  // namespace

int main() {
  int32_t start = Hundredths();
  static Report report;  // static: the buffer is too large for the stack

  int64_t count = std::max<int64_t>(ForEachNumber("input.txt", First{}).value, 0);
  // A correct answer's numbers are below 10^length; larger ones fail a
  // check before the bitmap is read, so they need no bit.
  int length = std::min(Digits(count - 1) + 1, 10);
  Bitmap bitmap(kPowersOfTen[length]);
  Tally answer = ForEachNumber("output.txt", Tally{bitmap.words(), bitmap.bits()});

  if (answer.numbers != count) {
    report.Line(chkio::Cp866(u8"Число строк файла отлично от требуемого! Тест не пройден."));
    return 0;
  }
  report.Line(chkio::Cp866(u8"Число строк файла совпадает с требуемым."));
  if (!answer.ordered) {
    report.Line(chkio::Cp866(u8"Условие монотонности нарушено! Тест не пройден."));
    return 0;
  }
  report.Line(chkio::Cp866(u8"Условие монотонности не нарушено."));
  int last_length = Digits(answer.last < 0 ? 0 : answer.last);
  if (last_length != Digits(count - 1) + 1) {
    report.Line(chkio::Cp866(u8"Условие оптимальности нарушено! Тест не пройден."));
    report.Line(std::to_string(last_length) + " " + std::to_string(count - 1));
    return 0;
  }

  // The blocks with coincidences of each position, by place value.
  std::vector<std::vector<uint32_t>> blocks(length);
  bool any = false;
  for (int e = 0; e < length; ++e) {
    blocks[e] = e == 0   ? LastDigitBlocksWithCoincidences(bitmap, length)
                : e == 1 ? TensBlocksWithCoincidences(bitmap, length)
                         : BlocksWithCoincidences(bitmap, length, e);
    any |= !blocks[e].empty();
  }
  if (any) {
    // The blocks in the report's order: by the last block of the last
    // digit they cover, and of the blocks that end together the inner one
    // first.
    std::vector<size_t> next(length, 0);
    uint64_t errors = 0;
    for (;;) {
      int e = -1;
      uint64_t end = 0;
      for (int i = 0; i < length; ++i) {
        if (next[i] == blocks[i].size()) continue;
        uint64_t its_end = (uint64_t{blocks[i][next[i]]} + 1) * kPowersOfTen[i] - 1;
        if (e < 0 || its_end < end) e = i, end = its_end;
      }
      if (e < 0) break;
      uint64_t high = blocks[e][next[e]++];
      uint64_t row = kPowersOfTen[e];
      uint64_t base = high * 10 * row;
      // By low, then by digit: each pair of digits in turn that hold a low.
      for (uint64_t low = 0; low < row; low += 64) {
        uint64_t mask = LowMask(row - low);
        uint64_t rows[10];
        uint64_t seen = 0, twice = 0;
        for (int digit = 0; digit < 10; ++digit) {
          rows[digit] = bitmap.Window(base + digit * row + low) & mask;
          twice |= rows[digit] & seen;
          seen |= rows[digit];
        }
        for (; twice != 0; twice &= twice - 1) {
          int bit = chkio::CountTrailingZeros(twice);
          int before = -1;
          for (int digit = 0; digit < 10; ++digit) {
            if (!(rows[digit] >> bit & 1)) continue;
            if (before >= 0) {
              report.Error(static_cast<uint32_t>(base + before * row + low + bit),
                           static_cast<uint32_t>(base + digit * row + low + bit), length);
              ++errors;
            }
            before = digit;
          }
        }
      }
    }
    report.Line(std::string(chkio::Cp866(u8"Обнаружено ")) + std::to_string(errors) +
                std::string(chkio::Cp866(u8" ошибок! Тест не пройден.")));
    return 0;
  }
  report.Line(chkio::Cp866(u8"Совпадений не обнаружено!"));
  int32_t elapsed = Hundredths() - start;
  char text[32];
  std::snprintf(text, sizeof text, "%s%d.%02d", elapsed < 0 ? "-" : "",
                std::abs(elapsed) / 100, std::abs(elapsed) % 100);
  report.Line(text);
  return 0;
}

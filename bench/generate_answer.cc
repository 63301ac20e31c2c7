// Writes a codecheck test directory's "input.txt" and "output.txt".
//
//   generate_answer KIND N DIRECTORY
//
// KIND is one of:
//   correct  the N smallest code words: numbers of k+1 digits (k the length
//            of N-1) whose digit sum is 0 mod 10, so no two differ in one digit
//   few      the correct answer with about 1000 words moved by one, each
//            meeting a few code words that differ from it in one digit
//   many     N consecutive numbers from 10^k: every number has neighbours
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int DigitSum(unsigned long long n) {
  int sum = 0;
  for (; n > 0; n /= 10) sum += static_cast<int>(n % 10);
  return sum;
}

int Usage() {
  std::fprintf(stderr, "usage: generate_answer correct|few|many N DIRECTORY\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  std::string kind = argv[1];
  unsigned long long count = std::strtoull(argv[2], nullptr, 10);
  std::string directory = argv[3];
  if (count == 0 || (kind != "correct" && kind != "few" && kind != "many")) {
    return Usage();
  }
  unsigned long long k = std::to_string(count - 1).size();
  unsigned long long first_many = 1;
  for (unsigned long long i = 0; i < k; ++i) first_many *= 10;

  FILE* input = std::fopen((directory + "/input.txt").c_str(), "wb");
  FILE* output = std::fopen((directory + "/output.txt").c_str(), "wb");
  if (input == nullptr || output == nullptr) {
    std::perror(directory.c_str());
    return 1;
  }
  std::fprintf(input, "%llu\r\n", count);
  std::fclose(input);
  static char buffer[1 << 20];
  std::setvbuf(output, buffer, _IOFBF, sizeof buffer);

  // For "few": move every `stride`-th word up by one where that keeps the
  // order, about 1000 / (k + 1) words in all.
  unsigned long long moves = 1000 / (k + 1) + 1;
  unsigned long long stride = count / moves > 2 ? count / moves : 2;
  unsigned long long pending = 0;
  bool have_pending = false;
  for (unsigned long long i = 0; i < count; ++i) {
    unsigned long long value;
    if (kind == "many") {
      value = first_many + i;
    } else {
      // The code word whose first k digits are i: its last digit brings
      // the digit sum to 0 mod 10.
      value = i * 10 + static_cast<unsigned long long>((10 - DigitSum(i) % 10) % 10);
    }
    // Hold each value back one step, so a move can look at the next one.
    if (have_pending) {
      unsigned long long shown = pending;
      if (kind == "few" && (i - 1) % stride == stride / 2 &&
          pending % 10 != 9 && pending + 1 < value) {
        ++shown;
      }
      std::fprintf(output, "%llu\r\n", shown);
    }
    pending = value;
    have_pending = true;
  }
  std::fprintf(output, "%llu\r\n", pending);
  return std::fclose(output) == 0 ? 0 : 1;
}

// The floor that codecheck is measured against: plain sequential I/O of the
// same amount. Reads "output.txt" three times in 64 KiB blocks (PASSES
// times, given) and writes 11 bytes for each of the N lines that
// "input.txt" announces to "floor.out".
//
//   io_floor [PASSES]
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  int passes = argc > 1 ? std::atoi(argv[1]) : 3;
  static char block[64 * 1024];
  long long lines = 0;
  FILE* input = std::fopen("input.txt", "rb");
  if (input == nullptr || std::fscanf(input, "%lld", &lines) != 1) {
    std::perror("input.txt");
    return 1;
  }
  std::fclose(input);
  for (int pass = 0; pass < passes; ++pass) {
    int fd = open("output.txt", O_RDONLY);
    if (fd < 0) {
      std::perror("output.txt");
      return 1;
    }
    while (read(fd, block, sizeof block) > 0) {
    }
    close(fd);
  }
  int out = open("floor.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) {
    std::perror("floor.out");
    return 1;
  }
  std::memset(block, '0', sizeof block);
  long long remaining = lines * 11;
  while (remaining > 0) {
    size_t part = remaining < static_cast<long long>(sizeof block)
                      ? static_cast<size_t>(remaining)
                      : sizeof block;
    if (write(out, block, part) != static_cast<ssize_t>(part)) return 1;
    remaining -= static_cast<long long>(part);
  }
  return close(out) == 0 ? 0 : 1;
}

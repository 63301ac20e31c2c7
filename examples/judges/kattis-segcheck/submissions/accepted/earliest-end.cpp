// An accepted solution: take the segments by their right end, each one
// that begins after the last taken one ends (touching ends intersect).
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

int main() {
  int k = 0;
  if (std::scanf("%d", &k) != 1 || k < 1) return 1;
  std::vector<std::pair<int, int>> segments(k);  // (right, left)
  for (auto& segment : segments) {
    if (std::scanf("%d %d", &segment.second, &segment.first) != 2) return 1;
  }
  std::sort(segments.begin(), segments.end());
  std::vector<std::pair<int, int>> taken;
  for (const auto& segment : segments) {
    if (taken.empty() || segment.second > taken.back().first) taken.push_back(segment);
  }
  std::printf("%zu\n", taken.size());
  for (const auto& segment : taken) std::printf("%d %d\n", segment.second, segment.first);
  return 0;
}

// A source with private helpers, for the test of check_private_names.cmake.
namespace checkjudge {
namespace {

constexpr int kLimit = 10;

int Helper(int value) { return value + kLimit; }

}  // namespace

static int Counted = 0;

int First(int value) { return Helper(value) + Counted; }

}  // namespace checkjudge

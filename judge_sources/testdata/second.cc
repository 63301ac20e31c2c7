// The same private names as first.cc, one overloaded: in one file they
// would collide, or quietly take each other's calls.
#include <string>

namespace checkjudge {
namespace {

[[maybe_unused]] std::string Helper(const std::string& text) { return text; }

}  // namespace

static int Counted = 1;

using Text = std::string;

}  // namespace checkjudge

namespace segcheck {
namespace {

// Another namespace: no collision.
constexpr int kLimit = 20;

}  // namespace
}  // namespace segcheck

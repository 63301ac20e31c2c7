#include "checkjudge/preview.h"

#include <gtest/gtest.h>

namespace checkjudge {
namespace {

TEST(PreviewTest, Placeholder) { EXPECT_TRUE(KnownJudge("hydro")); }

}  // namespace
}  // namespace checkjudge

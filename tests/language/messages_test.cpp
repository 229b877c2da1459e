#include "language/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velm {
namespace {

TEST(FillMessage, PutsTheValuesInOrderOrWhereTheTranslationNumbersThem) {
  struct Case {
    std::string message;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"invalid month '%s' (1-12)", "invalid month 'x' (1-12)"},
      {"%s months from %s", "x months from y"},
      {"von %2$s an %1$s Monate", "von y an x Monate"},
      {"100%% of %s", "100% of x"},
      {"%s %s %s", "x y "},  // a value too few: nothing
      {"%d stays, as does a lone %", "%d stays, as does a lone %"},
      {"%3$s", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(FillMessage(c.message, {"x", "y"}), c.want);
  }
}

}  // namespace
}  // namespace velm

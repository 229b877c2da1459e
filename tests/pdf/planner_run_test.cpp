// The planner's creation date from SOURCE_DATE_EPOCH: the moments below are
// GNU date's (date -u -d @N +%FT%TZ); values that are not a whole number of
// seconds up to the end of 9999 leave the moment of drawing.
#include "pdf/planner_run.h"

#include <gtest/gtest.h>

namespace velm::pdf {
namespace {

TEST(CreationDate, SecondsSince1970AreTheirUtcMoment) {
  const struct {
    const char* value;
    const char* date;
  } kCases[] = {
      {"0", "1970-01-01T00:00:00Z"},
      {"951825599", "2000-02-29T11:59:59Z"},
      {"4107542400", "2100-03-01T00:00:00Z"},  // no 29 February in 2100
      {"253402300799", "9999-12-31T23:59:59Z"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CreationDateOf(c.value), c.date);
  }
}

TEST(CreationDate, AnythingButDigitsToTheYear9999IsPassedOver) {
  EXPECT_EQ(CreationDateOf(nullptr), "");
  EXPECT_EQ(CreationDateOf(""), "");
  for (const char* value :
       {"253402300800", "-1", "+5", " 5", "5 ", "1e9", "0x10", "12.5", "99999999999999999999999"}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(CreationDateOf(value), "");
  }
}

}  // namespace
}  // namespace velm::pdf

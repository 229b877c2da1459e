/*
 * Pins the message texts for some known and unknown error codes, and checks that a raised error
 * can be caught with its code, site and text intact.
 */
#include "errors/errors.h"

#include <gtest/gtest.h>

namespace velm {
namespace {

TEST(ErrorMessageTable, KnownCodesHaveTheirTexts) {
  EXPECT_EQ(ErrorMessageTable(5), "Illegal function call");
  EXPECT_EQ(ErrorMessageTable(52), "Bad file name or number");
  EXPECT_EQ(ErrorMessageTable(72), "Disk-media error");
  EXPECT_EQ(ErrorMessageTable(75), "Path/File access error");
}

TEST(ErrorMessageTable, UnknownCodesAreUnprintable) {
  // Zero, negative and unassigned codes such as 153 share one fallback text.
  for (int c : {0, 1, 7, 53 + 100, 255, -1}) {
    EXPECT_EQ(ErrorMessageTable(c), "Unprintable error") << c;
  }
}

TEST(RunTimeError, CarriesCodeAndSite) {
  try {
    RaiseRunTimeError(code::kDiskFull, 0x0512);
    FAIL() << "no throw";
  } catch (const RunTimeError& e) {
    // The literal 61 makes a renumbered kDiskFull fail here.
    EXPECT_EQ(e.code(), 61);
    EXPECT_EQ(e.site(), 0x0512);
    EXPECT_STREQ(e.what(), "Disk full");
  }
}

}  // namespace
}  // namespace velm

#include "language/names.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "language/utf8.h"
#include "support/locales.h"

namespace velm {
namespace {

TEST(NamesTest, VelmsNamesAndEnglishOnes) {
  EXPECT_EQ(TextNames().month[1], "Febuary");
  EXPECT_EQ(EnglishNames().month[1], "February");
  EXPECT_EQ(EnglishNames().month_abbreviation[8], "Sep");
  EXPECT_EQ(TextNames().header[1], "M");
  EXPECT_EQ(TextNames().short_day[1], "Mo");
  EXPECT_EQ(EnglishNames().header[4], "Th");
  EXPECT_EQ(EnglishNames().day[3], "Wednesday");
  EXPECT_EQ(EnglishNames().day_abbreviation[0], "Sun");
}

struct LocaleCase {
  const char* locale;
  int month;  // 0-based
  const char* standalone;
  const char* in_date;
  const char* abbreviation;
  int weekday;  // 0 = Sunday
  const char* day;
  const char* day_abbreviation;
};

// Names read from the installed locale data, in UTF-8: a month with a
// non-ASCII letter, the locale's own abbreviations (not cut from the name).
TEST(NamesTest, NamesOfInstalledLocales) {
  const LocaleCase cases[] = {
      {"de_DE.UTF-8", 2, "März", "März", "Mär", 6, "Samstag", "Sa"},
      {"fr_FR.UTF-8", 1, "février", "février", "févr.", 6, "samedi", "sam."},
      {"fr_FR.UTF-8", 7, "août", "août", "août", 0, "dimanche", "dim."},
  };
  for (const LocaleCase& c : cases) {
    SCOPED_TRACE(c.locale);
    VELM_REQUIRE_LOCALE(c.locale);
    const CalendarNames names = LocaleNames(c.locale);
    const auto m = static_cast<std::size_t>(c.month);
    const auto w = static_cast<std::size_t>(c.weekday);
    EXPECT_EQ(names.month[m], c.standalone);
    EXPECT_EQ(names.month_in_date[m], c.in_date);
    EXPECT_EQ(names.month_abbreviation[m], c.abbreviation);
    EXPECT_EQ(names.day[w], c.day);
    EXPECT_EQ(names.day_abbreviation[w], c.day_abbreviation);
    EXPECT_EQ(names.short_day[w], c.day_abbreviation);
    EXPECT_EQ(names.header[w], c.day_abbreviation);
  }
}

// Without a name the environment chooses: LC_ALL before LC_TIME before LANG.
TEST(NamesTest, TheEnvironmentChoosesWithoutAName) {
  VELM_REQUIRE_LOCALE("de_DE.UTF-8");
  VELM_REQUIRE_LOCALE("fr_FR.UTF-8");
  const auto save = [](const char* variable) {
    const char* value = getenv(variable);
    return value == nullptr ? std::string("\x01") : std::string(value);
  };
  const std::string all = save("LC_ALL"), time = save("LC_TIME"), lang = save("LANG");
  unsetenv("LC_ALL");
  setenv("LC_TIME", "fr_FR.UTF-8", 1);
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(LocaleNames("").month[0], "janvier");
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  EXPECT_EQ(LocaleNames("").month[0], "Januar");
  unsetenv("LC_ALL");
  unsetenv("LC_TIME");
  EXPECT_EQ(LocaleNames("").month[0], "Januar");
  const auto restore = [](const char* variable, const std::string& value) {
    if (value == "\x01") {
      unsetenv(variable);
    } else {
      setenv(variable, value.c_str(), 1);
    }
  };
  restore("LC_ALL", all);
  restore("LC_TIME", time);
  restore("LANG", lang);
}

TEST(NamesTest, ALocaleThatIsNotInstalledIsNamed) {
  try {
    LocaleNames("xx_NOWHERE.UTF-8");
    ADD_FAILURE() << "no error";
  } catch (const LocaleUnavailable& e) {
    EXPECT_EQ(e.name(), "xx_NOWHERE.UTF-8");
    EXPECT_EQ(std::string(e.what()), "locale 'xx_NOWHERE.UTF-8' is not installed");
  }
}

TEST(Utf8Test, DisplayWidths) {
  struct Case {
    std::string text;
    int width;
  };
  const Case cases[] = {
      {"", 0},
      {"Sa", 2},
      {"März", 4},                      // a two-byte letter is one column
      {"e\xCC\x81t\xC3\xA9", 3},        // e + combining acute, t, precomposed e acute
      {"\xE5\x9C\x9F\xE6\x9B\x9C", 4},  // two wide CJK characters
      {"\xF0\x9F\x98\x80", 2},          // an emoji beyond the BMP
      {"a\xFF"
       "b",
       3},                  // a byte that is not UTF-8 counts one
      {"\xC3", 1},          // a cut sequence
      {"\xC0\xAF", 2},      // an over-long form: two stray bytes
      {"\xED\xA0\x80", 3},  // a surrogate: three stray bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DisplayWidth(c.text), c.width);
  }
  EXPECT_EQ(PadLeft("März", 6), "  März");
  EXPECT_EQ(PadLeft("\xE5\x9C\x9F", 3), " \xE5\x9C\x9F");  // a wide character takes two
  EXPECT_EQ(PadLeft("septembre", 4), "septembre");         // never cut
}

// Every character from U+0000 to U+10FFFF (surrogates aside) goes through
// AppendUtf8 and back through NextUtf8Character unchanged.
TEST(Utf8Test, EveryCharacterRoundTrips) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string text;
    AppendUtf8(text, c);
    std::size_t i = 0;
    ASSERT_EQ(NextUtf8Character(text, i), c);
    ASSERT_EQ(i, text.size());
  }
}

}  // namespace
}  // namespace velm

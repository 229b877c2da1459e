#include "language/messages.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "language/utf8.h"
#include "support/locales.h"
#include "support/velm_run.h"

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

namespace velm {
namespace {

using testing::RunShell;
using testing::ShellQuote;

// gettext(1) reading velm's catalogs in the environment: the reference for
// which language the C library picks.
std::string Gettext(const std::string& environment, const std::string& message) {
  const auto outcome = RunShell(
      "/", "env " + environment +
               " TEXTDOMAINDIR=" + ShellQuote(std::string(VELM_BINARY_DIR) + "/share/locale") +
               " gettext -d velm -s -- " + ShellQuote(message));
  std::string text = outcome.out;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TEST(Messages, UsageErrorsAndHelpFollowLanguageAndLcMessages) {
  VELM_REQUIRE_PROGRAM("gettext", "gettext");
  VELM_REQUIRE_LOCALE("de_DE.UTF-8");
  VELM_REQUIRE_LOCALE("fr_FR.UTF-8");
  const std::string velm = ShellQuote(testing::kVelmBinary);
  const std::string usage = "usage: velm [OPTION]... [[MONTH] YEAR]";
  const std::string invalid = "invalid month %s (1-12, a month name or its first three letters)";
  struct Case {
    std::string environment;
    std::string language;  // what the message must be in: de, fr, or empty for English
  };
  const std::vector<Case> cases = {
      {"LANGUAGE=de LC_ALL=de_DE.UTF-8", "de"},
      {"LANGUAGE= LC_ALL= LANG= LC_MESSAGES=fr_FR.UTF-8 LC_CTYPE=C.UTF-8", "fr"},
      {"LANGUAGE=fr:de LC_ALL=de_DE.UTF-8", "fr"},
      {"LANGUAGE=xx:de LC_ALL=fr_FR.UTF-8", "de"},
      // The C locale is English whatever LANGUAGE says, as for every GNU program.
      {"LANGUAGE=de LC_ALL=C", ""},
      {"LANGUAGE= LC_ALL= LC_MESSAGES= LANG=", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    const std::string want_usage = Gettext(c.environment, usage);
    const std::string want_invalid = FillMessage(Gettext(c.environment, invalid), {"'13'"});
    EXPECT_EQ(want_usage == usage, c.language.empty()) << want_usage;
    const auto error = RunShell("/", "env " + c.environment + " " + velm + " 13 2000");
    EXPECT_EQ(error.status, 2);
    EXPECT_EQ(error.err, "velm: " + want_invalid + "\n" + want_usage + "\n");
    const auto help = RunShell("/", "env " + c.environment + " " + velm + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with(want_usage + "\n\n")) << help.out.substr(0, 80);
    // Every line of the help stays within 79 columns.
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(DisplayWidth(line), 79) << line;
    }
  }
}

// The reason the C library gives for a failed file is in the same language.
TEST(Messages, TheHostsReasonIsInTheSameLanguage) {
  VELM_REQUIRE_LOCALE("de_DE.UTF-8");
  const auto outcome =
      RunShell("/", "env LANGUAGE=de LC_ALL=de_DE.UTF-8 " + ShellQuote(testing::kVelmBinary) +
                        " 1 2000 -o /nonexistent/folder/x");
  EXPECT_EQ(outcome.status, 1);
  const locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
  ASSERT_NE(german, nullptr);
  // strerror_l translates through gettext too, which LANGUAGE leads.
  setenv("LANGUAGE", "de", 1);
  const std::string reason = strerror_l(ENOENT, german);
  setenv("LANGUAGE", "C", 1);
  freelocale(german);
  EXPECT_EQ(outcome.err, "velm: /nonexistent/folder/x: " + reason + "\n");
}

}  // namespace
}  // namespace velm

/*
 * Checks the words velm puts on a page for a locale, read from compiled gettext catalogs, and the
 * filling of their placeholder. One test compares each listed language with the C library's
 * dgettext on the same catalogs. Another goes through the cases that end in English, using a
 * catalog it compiles into a scratch folder. The comparison changes the process's locale and
 * LANGUAGE, so it finishes by unsetting LANGUAGE and returning to the C locale.
 */
#include "language/page_words.h"

#include <gtest/gtest.h>
#include <libintl.h>
#include <locale.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "language/catalog.h"
#include "support/locales.h"
#include "support/scratch.h"

namespace velm {
namespace {

const std::vector<std::string> kBuildCatalogs = {std::string(VELM_BINARY_DIR) + "/share/locale"};

// Splits the list at white space, one language a word. A file that cannot be opened gives an empty
// list, which the caller must reject or its loop would check nothing.
std::vector<std::string> Linguas() {
  std::ifstream in(std::string(VELM_SOURCE_DIR) + "/po/LINGUAS");
  std::vector<std::string> languages;
  for (std::string word; in >> word;) languages.push_back(word);
  return languages;
}

// The C library's own gettext, reading the same catalogs through LANGUAGE,
// is the reference for what velm reads by the page's locale.
TEST(LocalePageWords, GiveWhatGettextGivesForEachCatalog) {
  VELM_REQUIRE_LOCALE("C.UTF-8");
  const std::vector<std::string> languages = Linguas();
  ASSERT_FALSE(languages.empty());
  // In the plain C locale gettext ignores LANGUAGE and returns the message itself, so another
  // locale has to be set first.
  setlocale(LC_ALL, "C.UTF-8");
  bindtextdomain("velm", kBuildCatalogs.front().c_str());
  bind_textdomain_codeset("velm", "UTF-8");
  // The default words are the English ones, which also serve as the message ids looked up below.
  const PageWords english;
  for (const std::string& language : languages) {
    SCOPED_TRACE(language);
    setenv("LANGUAGE", language.c_str(), 1);
    textdomain("velm");  // gettext forgets the translations it found before
    // The territory XX is made up: "de" is asked for as "de_XX.UTF-8", so the catalog must be
    // found by its language alone.
    const PageWords words = LocalePageWords(language + "_XX.UTF-8", kBuildCatalogs);
    EXPECT_EQ(words.journal_heading, dgettext("velm", english.journal_heading.c_str()));
    EXPECT_EQ(words.week_line, dgettext("velm", english.week_line.c_str()));
    EXPECT_EQ(words.week_header, dgettext("velm", english.week_header.c_str()));
    // Every language of the list has its words translated.
    EXPECT_NE(words.journal_heading, english.journal_heading);
    EXPECT_NE(words.week_line, english.week_line);
    EXPECT_NE(words.week_header, english.week_header);
  }
  unsetenv("LANGUAGE");
  setlocale(LC_ALL, "C");
}

TEST(LocalePageWords, EnglishWithoutACatalogOrForABrokenTranslation) {
  EXPECT_EQ(LocalePageWords("C", kBuildCatalogs).week_line, "Week %d");
  EXPECT_EQ(LocalePageWords("xx_YY.UTF-8", kBuildCatalogs).week_header, "Wk");
  EXPECT_EQ(LocalePageWords("de_DE.UTF-8", {"/nonexistent"}).journal_heading, "Day by day for %s");

  // msgfmt without --check takes a translation that lost its placeholder
  // or holds another one: velm keeps the English word.
  VELM_REQUIRE_PROGRAM("msgfmt", "gettext");
  velm::testing::ScratchDir scratch;
  const auto folder = scratch.path() / "xx" / "LC_MESSAGES";
  std::filesystem::create_directories(folder);
  // The temporary stream closes at the end of this statement, so msgfmt reads a complete file.
  // "Wk" has no placeholder, and its translation "W%" brings in a stray percent sign.
  std::ofstream(scratch.path() / "xx.po")
      << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
         "msgid \"Week %d\"\nmsgstr \"Woche\"\n\n"
         "msgid \"Day by day for %s\"\nmsgstr \"%d %s\"\n\n"
         "msgid \"Wk\"\nmsgstr \"W%\"\n";
  const std::string command =
      "msgfmt -o " + (folder / "velm.mo").string() + " " + (scratch.path() / "xx.po").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  const PageWords words = LocalePageWords("xx", {scratch.path().string()});
  EXPECT_EQ(words.week_line, "Week %d");
  EXPECT_EQ(words.journal_heading, "Day by day for %s");
  EXPECT_EQ(words.week_header, "Wk");
}

TEST(FillPlaceholder, ReplacesTheOnePlaceholderAndKeepsPercentSigns) {
  EXPECT_EQ(FillPlaceholder("Woche %d", "7"), "Woche 7");
  EXPECT_EQ(FillPlaceholder("%sの日記", "2026年1月"), "2026年1月の日記");
  EXPECT_EQ(FillPlaceholder("100%% %s", "x"), "100% x");
  // Without a placeholder the text stays as it is and the value is dropped.
  EXPECT_EQ(FillPlaceholder("KW", "x"), "KW");
}

}  // namespace
}  // namespace velm

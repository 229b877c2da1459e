#include "language/catalog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/locales.h"
#include "support/scratch.h"

namespace velm {
namespace {

using velm::testing::ReadFile;
using velm::testing::ScratchDir;

// The codeset goes first, then the modifier, then the territory, and the modifier is tried again
// with the bare language: de_DE.UTF-8@euro gives de_DE@euro, de_DE, de@euro, de after itself. The
// C locale's names and an empty name give no languages.
TEST(CatalogLanguages, FromTheMostSpecificToTheLanguageAsGettextTriesThem) {
  struct Case {
    std::string locale;
    std::vector<std::string> languages;
  };
  const std::vector<Case> cases = {
      {"de_DE.UTF-8", {"de_DE.UTF-8", "de_DE", "de"}},
      {"de_DE.UTF-8@euro", {"de_DE.UTF-8@euro", "de_DE@euro", "de_DE", "de@euro", "de"}},
      {"sr_RS@latin", {"sr_RS@latin", "sr_RS", "sr@latin", "sr"}},
      {"fr", {"fr"}},
      {"ja_JP", {"ja_JP", "ja"}},
      {"C", {}},
      {"POSIX", {}},
      {"C.UTF-8", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(CatalogLanguages(c.locale), c.languages);
  }
}

// A catalog msgfmt compiles from a small source: translated messages, one
// left untranslated (absent from the .mo), one in a context.
constexpr std::string_view kSource = R"(msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"

msgid "Week %d"
msgstr "Woche %d"

msgid "Wk"
msgstr "KW"

msgid "untranslated"
msgstr ""

msgctxt "menu"
msgid "Open"
msgstr "Öffnen"
)";

// Returns the path of the compiled file, or an empty string when msgfmt fails. The byte order is
// part of the file name, so both variants can lie in one scratch folder.
std::string Compile(const ScratchDir& scratch, const std::string& endianness) {
  const std::string po = (scratch.path() / "fixture.po").string();
  // The temporary stream is closed at the end of this statement, so the source is complete on disk
  // before msgfmt reads it.
  std::ofstream(po) << kSource;
  const std::string mo = (scratch.path() / ("fixture-" + endianness + ".mo")).string();
  const std::string command = "msgfmt --endianness=" + endianness + " -o " + mo + " " + po;
  if (std::system(command.c_str()) != 0) return {};
  return mo;
}

TEST(Catalog, ReadsMsgfmtsFilesInEitherByteOrder) {
  VELM_REQUIRE_PROGRAM("msgfmt", "gettext");
  ScratchDir scratch;
  // Whatever the host's byte order, one of the two files has the other one.
  for (const std::string endianness : {"little", "big"}) {
    SCOPED_TRACE(endianness);
    const std::string mo = Compile(scratch, endianness);
    ASSERT_FALSE(mo.empty());
    const auto catalog = Catalog::Read(mo);
    ASSERT_TRUE(catalog);
    EXPECT_EQ(catalog->Translation("Week %d"), "Woche %d");
    EXPECT_EQ(catalog->Translation("Wk"), "KW");
    // Gettext stores a message with a context under the context, the byte 4 and the message id.
    // The escape ends before the O, which is no hex digit.
    EXPECT_EQ(catalog->Translation("menu\x04Open"), "Öffnen");
    EXPECT_EQ(catalog->Translation("Open"), "");
    EXPECT_EQ(catalog->Translation("untranslated"), "");
    EXPECT_EQ(catalog->Translation(""), "");  // the header is no message
  }
}

// Every cut of a real catalog, and a catalog whose offsets point past its
// end, are refused without reading outside the file (the sanitizer build
// would see it).
TEST(Catalog, RefusesCutAndDamagedFiles) {
  VELM_REQUIRE_PROGRAM("msgfmt", "gettext");
  ScratchDir scratch;
  const std::string bytes = ReadFile(Compile(scratch, "little"));
  // A .mo header takes 28 bytes; a longer file also keeps the index 12 used below in range.
  ASSERT_GT(bytes.size(), 28u);
  const std::string cut = (scratch.path() / "cut.mo").string();
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    std::ofstream(cut, std::ios::binary | std::ios::trunc) << bytes.substr(0, size);
    const auto catalog = Catalog::Read(cut);
    // A cut that keeps every string (only padding after the last NUL) may
    // still be whole.
    if (catalog) {
      EXPECT_EQ(catalog->Translation("Wk"), "KW") << "cut at " << size;
    }
  }
  std::string damaged = bytes;
  // In a little-endian file this is the low byte of the offset, so 28 would become 255.
  damaged[12] = '\xff';  // the offset of the messages' table
  std::ofstream(cut, std::ios::binary | std::ios::trunc) << damaged;
  EXPECT_FALSE(Catalog::Read(cut));
  // These 40 bytes are more than a header, so their length alone is no ground for refusal.
  std::ofstream(cut, std::ios::binary | std::ios::trunc)
      << "not a catalog, but long enough to be one";
  EXPECT_FALSE(Catalog::Read(cut));
  EXPECT_FALSE(Catalog::Read((scratch.path() / "absent.mo").string()));
}

// The first folder does not exist and must be passed over; in the second, de_AT.UTF-8 and de_AT
// have no catalog, so de is found. French finds nothing, as no other language stands in.
TEST(Catalog, FindsTheFirstLanguageThatHasOne) {
  VELM_REQUIRE_PROGRAM("msgfmt", "gettext");
  ScratchDir scratch;
  const std::string mo = Compile(scratch, "little");
  const auto folder = scratch.path() / "locale";
  std::filesystem::create_directories(folder / "de" / "LC_MESSAGES");
  std::filesystem::copy_file(mo, folder / "de" / "LC_MESSAGES" / "velm.mo");
  const std::vector<std::string> folders = {(scratch.path() / "none").string(), folder.string()};
  const auto found = Catalog::Find(folders, CatalogLanguages("de_AT.UTF-8"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Translation("Wk"), "KW");
  EXPECT_FALSE(Catalog::Find(folders, CatalogLanguages("fr_FR.UTF-8")));
}

TEST(LocaleFolders, BuildTreeFirstThenTheInstalledShareFolder) {
  EXPECT_EQ(LocaleFolders("/usr/bin/velm"),
            (std::vector<std::string>{"/usr/bin/share/locale", "/usr/bin/../share/locale"}));
  // Without velm's own path there is no folder of velm's: never the current
  // one.
  EXPECT_TRUE(LocaleFolders("").empty());
  EXPECT_TRUE(LocaleFolders("velm").empty());
}

}  // namespace
}  // namespace velm

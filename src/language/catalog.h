// velm's message catalogs (the .mo files msgfmt makes of po/*.po, installed
// as share/locale/LANG/LC_MESSAGES/velm.mo), read by the page's locale
// rather than by the environment: a page's words follow --locale, while the
// C library's gettext, which velm's messages go through
// (language/messages.h), follows LANGUAGE and LC_MESSAGES.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velm {

// velm's text domain: the catalogs' file name without ".mo".
inline constexpr std::string_view kTextDomain = "velm";

// Returns the folders velm's catalogs are looked for in, in order, for the
// velm binary at `program`: program's folder/share/locale (a build tree),
// then program's folder/../share/locale (an installed velm); none for an
// empty or relative program path.
std::vector<std::string> LocaleFolders(std::string_view program);

// Returns the languages whose catalogs serve a locale, most specific first,
// as gettext tries them: "de_DE.UTF-8@euro" gives de_DE.UTF-8@euro, de_DE@euro,
// de_DE, de@euro, de. "C", "POSIX" and names starting "C." give none.
std::vector<std::string> CatalogLanguages(std::string_view locale);

// A compiled catalog read whole: its messages and their translations.
class Catalog {
 public:
  // Reads the catalog at path. Returns nullopt when the file cannot be read
  // or is not a well-formed catalog.
  static std::optional<Catalog> Read(const std::string& path);

  // Reads the catalog of the first of the languages found in the first of
  // the folders that holds one (FOLDER/LANG/LC_MESSAGES/velm.mo). Returns
  // nullopt when there is none.
  static std::optional<Catalog> Find(const std::vector<std::string>& folders,
                                     const std::vector<std::string>& languages);

  // Returns the translation of the message, or the empty text when the
  // catalog has none (an untranslated message is not in a .mo file).
  std::string_view Translation(std::string_view message) const;

 private:
  struct Span {
    std::size_t offset = 0;
    std::size_t size = 0;
  };
  struct Entry {
    Span message;
    Span translation;
  };
  std::string_view Text(Span span) const {
    return std::string_view(data_).substr(span.offset, span.size);
  }

  std::string data_;  // the file's bytes
  std::vector<Entry> entries_;
};

}  // namespace velm

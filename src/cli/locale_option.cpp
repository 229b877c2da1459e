#include "cli/locale_option.h"

#include <optional>
#include <string_view>
#include <utility>

#include "cli/quote.h"
#include "language/catalog.h"
#include "language/locale_dates.h"
#include "language/messages.h"
#include "language/names.h"
#include "language/page_words.h"
#include "modules/module.h"

namespace velm {
namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A locale name as glibc's locale sources name them: a language of two or
// three letters, then optionally _TERRITORY (two letters or three digits),
// .CODESET (letters, digits, '-' and '_') and @MODIFIER (letters and digits).
struct LocaleNameParts {
  std::string source;        // language_TERRITORY@MODIFIER: localedef's -i
  std::string_view codeset;  // empty when the name has none
};

std::optional<LocaleNameParts> SplitLocaleName(std::string_view name) {
  std::size_t i = 0;
  while (i < name.size() && IsLetter(name[i])) ++i;
  if (i < 2 || i > 3) return std::nullopt;
  if (i < name.size() && name[i] == '_') {
    const std::size_t start = ++i;
    while (i < name.size() && (IsLetter(name[i]) || IsDigit(name[i]))) ++i;
    if (i - start != 2 && i - start != 3) return std::nullopt;
  }
  const std::size_t territory_end = i;
  std::string_view codeset;
  if (i < name.size() && name[i] == '.') {
    const std::size_t start = ++i;
    while (i < name.size() &&
           (IsLetter(name[i]) || IsDigit(name[i]) || name[i] == '-' || name[i] == '_')) {
      ++i;
    }
    if (i == start) return std::nullopt;
    codeset = name.substr(start, i - start);
  }
  const std::size_t modifier = i;
  if (i < name.size() && name[i] == '@') {
    const std::size_t start = ++i;
    while (i < name.size() && (IsLetter(name[i]) || IsDigit(name[i]))) ++i;
    if (i == start) return std::nullopt;
  }
  if (i != name.size()) return std::nullopt;
  return LocaleNameParts{
      std::string(name.substr(0, territory_end)) + std::string(name.substr(modifier)), codeset};
}

// The charmap localedef makes a codeset from: UTF-8 however it is spelt.
std::string Charmap(std::string_view codeset) {
  std::string folded;
  for (char c : codeset) {
    if (c != '-' && c != '_') folded += IsLetter(c) ? static_cast<char>(c | 0x20) : c;
  }
  return folded == "utf8" ? "UTF-8" : std::string(codeset);
}

// The message for a locale the system lacks: a name that could be one of
// its locales says how to add it (a run-time error: the system lacks it);
// any other name is a usage error.
LocaleFault MissingLocale(const std::string& name) {
  const std::optional<LocaleNameParts> parts = SplitLocaleName(name);
  if (!parts) return {Translate("locale %s is not installed", {Quote(name)}), {}};
  if (parts->codeset.empty()) {
    return {{},
            Translate("locale %s is not installed (add it with 'sudo dpkg-reconfigure locales')",
                      {Quote(name)})};
  }
  const std::string localedef =
      "sudo localedef -i " + parts->source + " -f " + Charmap(parts->codeset) + " " + name;
  return {{},
          Translate("locale %s is not installed (add it with '%s', from the package locales, "
                    "or with 'sudo dpkg-reconfigure locales')",
                    {Quote(name), localedef})};
}

}  // namespace

LocaleFault LoadLocale(Options& options, const std::string& program) {
  if (!options.locale) return {};
  try {
    options.page.names = LocaleNames(*options.locale);
  } catch (const LocaleUnavailable& e) {
    return MissingLocale(e.name());
  }
  const std::string chosen = ChosenTimeLocale(*options.locale);
  LocaleDates::Opened opened = LocaleDates::Open(chosen, ModuleFolders(program));
  if (!opened.dates) return {{}, opened.error};
  options.page.dates = std::move(opened.dates);
  options.page.words = LocalePageWords(chosen, LocaleFolders(program));
  return {};
}

}  // namespace velm

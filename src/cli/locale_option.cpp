#include "cli/locale_option.h"

#include <utility>

#include "cli/quote.h"
#include "language/catalog.h"
#include "language/locale_dates.h"
#include "language/messages.h"
#include "language/names.h"
#include "language/page_words.h"
#include "modules/module.h"

namespace velm {

LocaleFault LoadLocale(Options& options, const std::string& program) {
  if (!options.locale) return {};
  try {
    options.page.names = LocaleNames(*options.locale);
  } catch (const LocaleUnavailable& e) {
    return {Translate("locale %s is not installed", {Quote(e.name())}), {}};
  }
  const std::string chosen = ChosenTimeLocale(*options.locale);
  LocaleDates::Opened opened = LocaleDates::Open(chosen, ModuleFolders(program));
  if (!opened.dates) return {{}, opened.error};
  options.page.dates = std::move(opened.dates);
  options.page.words = LocalePageWords(chosen, LocaleFolders(program));
  return {};
}

}  // namespace velm

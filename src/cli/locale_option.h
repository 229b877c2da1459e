// --locale: the names, page words and date patterns of another locale, read
// before the run.
#pragma once

#include <string>

#include "cli/options.h"

namespace velm {

// What LoadLocale found wrong: a usage error (a name that no locale can
// have), a run-time error (a locale the system lacks, with how to add it;
// the locale date module cannot be loaded, or ICU cannot make the locale's
// formatters), or nothing.
struct LocaleFault {
  std::string usage;  // "locale 'fr\377' is not installed"
  std::string error;  // "locale 'xx_YY.UTF-8' is not installed (add it with ...)"
};

// Reads the names, page words and date patterns of the locale the options
// ask for into options.page (names, words, dates); the words from velm's
// catalogs, the dates through the locale date module, opened here, both
// found beside the velm binary at program (an absolute path). Does nothing
// without --locale. Returns the fault, if any.
LocaleFault LoadLocale(Options& options, const std::string& program);

}  // namespace velm

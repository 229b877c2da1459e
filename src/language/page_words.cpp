#include "language/page_words.h"

#include "language/catalog.h"

namespace velm {
namespace {

// The number of placeholders "%" + kind in the word; -1 when it holds any
// other "%" conversion ("%%" counts as text).
int Placeholders(std::string_view word, char kind) {
  int count = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] != '%') continue;
    if (i + 1 == word.size()) return -1;
    const char c = word[++i];
    if (c == kind) {
      ++count;
    } else if (c != '%') {
      return -1;
    }
  }
  return count;
}

// The catalog's translation of the English word, when it has the word's
// placeholders.
void Translate(const Catalog& catalog, std::string& word, char kind) {
  const std::string_view translation = catalog.Translation(word);
  if (translation.empty()) return;
  if (Placeholders(translation, kind) != Placeholders(word, kind)) return;
  word = translation;
}

}  // namespace

PageWords LocalePageWords(std::string_view locale, const std::vector<std::string>& folders) {
  PageWords words;
  const auto catalog = Catalog::Find(folders, CatalogLanguages(locale));
  if (!catalog) return words;
  Translate(*catalog, words.journal_heading, 's');
  Translate(*catalog, words.week_line, 'd');
  Translate(*catalog, words.week_header, 0);
  Translate(*catalog, words.more_events, 'd');
  return words;
}

std::string FillPlaceholder(std::string_view word, std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '%' && i + 1 < word.size()) {
      ++i;
      if (word[i] == '%') {
        out += '%';
      } else {
        out += value;
      }
      continue;
    }
    out += word[i];
  }
  return out;
}

}  // namespace velm

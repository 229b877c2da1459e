// The readers' reports the tests parse: one row a line, its fields between
// tabs.
#pragma once

#include <string>
#include <vector>

namespace velm::testing {

// Returns the rows of the text's LF-ended lines (a last line without its LF
// is left out), each line's fields split at its tabs.
inline std::vector<std::vector<std::string>> TabRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1) {
      fields.push_back(line.substr(from, tab - from));
    }
    fields.push_back(line.substr(from));
    rows.push_back(std::move(fields));
  }
  return rows;
}

}  // namespace velm::testing

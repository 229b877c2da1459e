/*
 * Derives from kOptionTable both the strings and rows getopt_long reads and the names and faults
 * that messages show. Each function walks the table afresh and nothing is kept between calls, so a
 * new row reaches them all without a change here.
 */
#include "cli/option_table.h"

#include "cli/quote.h"
#include "language/messages.h"

namespace velm {
namespace {

bool IsShort(int code) { return code > 0 && code < 128; }

}  // namespace

std::string ShortOptions() {
  std::string text = "-:";
  for (const OptionRow& row : kOptionTable) {
    // Rows without a letter are left out, since a code such as 256 fits no char; the rest give
    // "-:hVo:n:msw".
    if (!IsShort(row.code)) continue;
    text += static_cast<char>(row.code);
    if (row.has_arg == required_argument) text += ":";
    if (row.has_arg == optional_argument) text += "::";
  }
  return text;
}

std::vector<option> LongOptions() {
  std::vector<option> table;
  for (const OptionRow& row : kOptionTable) {
    // The null flag makes getopt_long return row.code itself.
    table.push_back(option{row.name, row.has_arg, nullptr, row.code});
  }
  table.push_back(option{nullptr, 0, nullptr, 0});
  return table;
}

std::string OptionName(int code) {
  for (const OptionRow& row : kOptionTable) {
    if (row.code == code) {
      return IsShort(code) ? "-" + std::string(1, static_cast<char>(code))
                           : "--" + std::string(row.name);
    }
  }
  return "?";
}

std::string TypedName(int code, std::string_view element) {
  for (const OptionRow& row : kOptionTable) {
    if (row.code == code && (element.starts_with("--") || !IsShort(code))) {
      return "--" + std::string(row.name);
    }
  }
  return OptionName(code);
}

std::string LongOptionError(std::string_view element, bool missing_value) {
  // The element must begin with "--": substr throws on one shorter than two characters.
  std::string_view name = element.substr(2);
  const bool has_value = name.find('=') != std::string_view::npos;
  name = name.substr(0, name.find('='));
  int matches = 0;
  const OptionRow* match = nullptr;
  for (const OptionRow& row : kOptionTable) {
    const std::string_view full = row.name;
    // An exact name wins over longer ones it begins: "--day" also begins "--days-per-page" and
    // "--day-stamps". "--da" matches all three and is ambiguous.
    if (full == name) {
      matches = 1;
      match = &row;
      break;
    }
    if (full.starts_with(name)) {
      ++matches;
      match = &row;
    }
  }
  const std::string quoted = Quote("--" + std::string(name));
  if (matches == 0) return Translate("unrecognized option %s", {Quote(element)});
  if (matches > 1) return Translate("option %s is ambiguous", {quoted});
  const std::string full = "'--" + std::string(match->name) + "'";
  if (missing_value) return Translate("option %s requires an argument", {full});
  if (has_value) return Translate("option %s doesn't allow an argument", {full});
  return Translate("invalid option %s", {quoted});
}

}  // namespace velm

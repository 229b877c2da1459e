// The command-line parser under arbitrary arguments, above all day formats.
//
// The first byte chooses options put before the arguments (bit 0
// --format=markdown, bit 1 --format=org, bit 2 -m, bit 3 -w, bit 4 a body
// line, bit 5 "1 2000" after them); the rest, split at NUL bytes, is the
// arguments, the first of them given as "--day=" and its text.
//
// The checks (each returns the first fault found, or the empty text):
//   - ParseCommandLine returns (it throws nothing but bad_alloc) and gives
//     the same outcome when asked again: it keeps no state between parses;
//   - a usage error is one line and names something;
//   - with a day format accepted, every day of a few months (-999, 0, 2000,
//     9999; February and December) has a line or heading without a line
//     end, and the markdown heading made of it (one line, escaped) holds no
//     blank at either end, no tab and nothing that a reader takes for a
//     line end.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/options.h"
#include "document/markdown_page.h"
#include "document/markup.h"
#include "document/page_writer.h"
#include "fuzz_input.h"

namespace velm::fuzz {

inline std::string CheckCommandLine(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t choice = input.Byte();
  std::vector<std::string> args;
  if (choice & 1) args.emplace_back("--format=markdown");
  if (choice & 2) args.emplace_back("--format=org");
  if (choice & 4) args.emplace_back("-m");
  if (choice & 8) args.emplace_back("-w");
  if (choice & 16) args.emplace_back("--body=- [ ] ");
  const std::string rest = input.Rest();
  std::size_t start = 0;
  for (std::size_t end;; start = end + 1) {
    end = rest.find('\0', start);
    std::string piece = rest.substr(start, end == std::string::npos ? end : end - start);
    args.push_back(
        args.size() == static_cast<std::size_t>(std::popcount(static_cast<unsigned>(choice & 31)))
            ? "--day=" + piece
            : piece);
    if (end == std::string::npos) break;
  }
  if (choice & 32) args.insert(args.end(), {"1", "2000"});

  const ParsedCommandLine first = ParseCommandLine(args);
  const ParsedCommandLine again = ParseCommandLine(args);
  if (first.error != again.error || first.options.action != again.options.action ||
      first.options.page.body != again.options.page.body ||
      first.options.page.day.has_value() != again.options.page.day.has_value()) {
    return "two parses of the same arguments differ: '" + first.error + "' and '" + again.error +
           "'";
  }
  if (!first.error.empty()) {
    if (first.error.find('\n') != std::string::npos) return "a usage error of two lines";
    return {};
  }
  if (!first.options.page.day) return {};  // "--day=..." was another option's value
  PageOptions options = first.options.page;
  if (options.format == PageFormat::kPdf) options.format = PageFormat::kMarkdown;
  for (const int year : {-999, 0, 2000, 9999}) {
    for (const int month : {2, 12}) {
      const MonthPage page =
          BuildPage(static_cast<float>(month), static_cast<float>(year), options);
      for (const PageDay& day : page.days) {
        if (day.heading.find_first_of("\r\n") != std::string::npos) {
          return "a day line with a line end: " + day.heading;
        }
        const std::string heading = EscapeMarkdownText(CollapseBlanks(day.heading));
        if (!heading.empty() && (heading.front() == ' ' || heading.back() == ' ')) {
          return "a heading with a blank at an end: '" + heading + "'";
        }
        if (heading.find_first_of("\t\r\n\f\v") != std::string::npos) {
          return "a heading with a tab or a line end: '" + heading + "'";
        }
      }
    }
  }
  return {};
}

}  // namespace velm::fuzz

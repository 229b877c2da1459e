// The markdown body check under arbitrary bodies.
//
// The input is the body: its lines are the pieces between LF bytes.
//
// The checks (each returns the first fault found, or the empty text):
//   - MarkdownBodyFault returns (the libFuzzer run's time-out catches a
//     check that is not linear);
//   - a body refused for a code block it leaves open is accepted once a
//     line of that fence closes it, and one refused for an HTML block once
//     a line of its closing text follows: the refusal names what is open,
//     and only a block at the top can be;
//   - the same body inside a block quote ("> " before every line) is
//     accepted: every block closes with the quote.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/markdown_body.h"
#include "fuzz_input.h"

namespace velm::fuzz {

inline std::vector<std::string> BodyLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

// Returns the line that closes what a fault names: the fence between the
// parentheses after "code block", or the text after "close with".
inline std::string ClosingLine(const std::string& fault) {
  if (const std::size_t with = fault.find("close with "); with != std::string::npos) {
    const std::size_t from = with + 11;
    return fault.substr(from, fault.find(',', from) - from);
  }
  const std::size_t open = fault.find('(');
  return fault.substr(open + 1, fault.find(')', open) - open - 1);
}

inline std::string CheckMarkdownBody(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::vector<std::string> body = BodyLines(input.Rest());
  const std::string fault = MarkdownBodyFault(body);
  if (!fault.empty()) {
    std::vector<std::string> closed = body;
    closed.push_back(ClosingLine(fault));
    if (const std::string still = MarkdownBodyFault(closed); !still.empty()) {
      return "refused as '" + fault + "', and still refused after '" + closed.back() +
             "': " + still;
    }
  }
  std::vector<std::string> quoted;
  for (const std::string& line : body) quoted.push_back("> " + line);
  if (const std::string in_quote = MarkdownBodyFault(quoted); !in_quote.empty()) {
    return "refused inside a block quote: " + in_quote;
  }
  return {};
}

}  // namespace velm::fuzz

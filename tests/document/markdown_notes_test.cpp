// The front matter's scalars read back by PyYAML as the texts they were:
// words a YAML reader takes for booleans or null, numbers, dates, quotes,
// backslashes, indicators and control characters.
#include "document/markdown_notes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "support/tmux_session.h"

namespace velm {
namespace {

// Two lowercase digits per byte, high half first, as Python's bytes.hex() prints them: "\x01\x7F"
// gives 017f. A text holding a line end or a control character thus stays on one line of the
// report.
std::string Hex(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    // Where char is signed, a byte such as 0xE6 is negative and would index before the digits
    // without the cast.
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
  return out;
}

TEST(MarkdownNotes, EveryYamlScalarReadsBackAsItsText) {
  const std::vector<std::string> texts = {
      "Monday",     "Montag",      "\xE6\x9C\x88\xE6\x9B\x9C\xE6\x97\xA5",
      "yes",        "No",          "ON",
      "off",        "y",           "null",
      "Null",       "~",           "",
      "true",       "1",           "1.5",
      "0x1F",       "2026-01-05",  "0000-01-01",
      "-044-03-15", "2026-W02",    "a: b",
      "- x",        "#x",          "x #y",
      "'q'",        "\"q\"",       "back\\slash",
      "tab\there",  "line\nbreak", "\x01\x7F",
      "@x",         "%x",          "!x",
      "&x",         "*x",          "?",
      "[x]",        "{x}",         "|",
      ">",          " lead",       "trail ",
      "=",          "<<"};
  testing::ScratchDir dir("velm-yaml");
  ASSERT_TRUE(dir.ok());
  {
    // The stream's own scope closes the file, so its text is on disk before Python opens it.
    std::ofstream yaml(dir / "scalars.yaml", std::ios::binary);
    for (const std::string& text : texts) yaml << "- " << YamlScalar(text) << "\n";
  }
  // Status 77 tells a missing module from a failed parse. A scalar taken for another type prints
  // that type: yes left unquoted would give "bool True", not "str 796573".
  const testing::CommandResult read = testing::RunCommand(
      {"/usr/bin/python3", "-c",
       "import sys\n"
       "try:\n  import yaml\nexcept ImportError:\n  sys.exit(77)\n"
       "for v in yaml.safe_load(open(sys.argv[1], encoding='utf-8')):\n"
       "  print(type(v).__name__, v.encode().hex() if isinstance(v, str) else repr(v))\n",
       dir / "scalars.yaml"});
  if (read.status == 77) {
    if (testing::UnderCi()) FAIL() << "PyYAML is not installed";
    GTEST_SKIP() << "PyYAML is not installed (scripts/install-deps test: python3-yaml)";
  }
  ASSERT_EQ(read.status, 0);
  std::string expected;
  // The empty text expects "str " with its trailing blank, since print still writes the separator.
  for (const std::string& text : texts) expected += "str " + Hex(text) + "\n";
  EXPECT_EQ(read.out, expected);
}

TEST(MarkdownNotes, LinkPathsArePercentEncoded) {
  // Slashes and dots stay, while a bare # or ? would end the path.
  EXPECT_EQ(PercentEncodedPath("../weekly/week 2026-W02 (a)#b?.md"),
            "../weekly/week%202026-W02%20%28a%29%23b%3F.md");
  // A non-ASCII letter is encoded per UTF-8 byte, and % itself becomes %25.
  EXPECT_EQ(PercentEncodedPath("n\xC3\xA4he/x%y:z.md"), "n%C3%A4he/x%25y%3Az.md");
}

}  // namespace
}  // namespace velm

// Text pages loaded by LibreOffice Writer, converted headless to PDF and read
// back with poppler's pdftotext -layout: a page is as many lines there as
// the same page written with LF line ends, which Writer cannot misread.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/locales.h"
#include "support/scratch.h"
#include "support/velm_run.h"

namespace velm {
namespace {

using testing::RunVelm;
using testing::ScratchDir;

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
  return n;
}

TEST(LibreOfficeTest, EveryTextPageLoadsSingleSpaced) {
  VELM_REQUIRE_PROGRAM("soffice", "libreoffice-writer-nogui");
  VELM_REQUIRE_PROGRAM("pdftotext", "poppler-utils");
  ScratchDir dir("velm-libreoffice");
  struct Case {
    std::string name;
    std::vector<std::string> args;
    bool ascii;  // the page's bytes are all ASCII: its line ends are those of always
  };
  std::vector<Case> cases = {
      {"english", {"-m", "-w", "3", "2026"}, true},
      {"day", {"--day=%A — %-d", "3", "2026"}, false},
      {"body", {"--body=☐ ", "--body=Notizen:", "3", "2026"}, false},
      // An event's times hold an en dash; its summary here is ASCII.
      {"events", {"--events=one.ics", "--timezone=UTC", "3", "2026"}, false},
  };
  std::ofstream(dir / "one.ics", std::ios::binary)
      << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//velm tests//EN\r\nBEGIN:VEVENT\r\n"
         "UID:one\r\nDTSTART:20260305T093000Z\r\nDTEND:20260305T100000Z\r\n"
         "SUMMARY:Dentist\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  if (testing::LocaleInstalled("de_DE.UTF-8")) {
    cases.push_back({"german", {"--locale=de_DE.UTF-8", "-m", "-w", "3", "2026"}, false});
  } else if (testing::UnderCi()) {
    ADD_FAILURE() << "de_DE.UTF-8 is not installed";
  }
  std::vector<std::string> convert = {
      "soffice",
      "-env:UserInstallation=file://" + dir.path().string() + "/profile",
      "--headless",
      "--convert-to",
      "pdf",
      "--outdir",
      dir.path().string()};
  for (const Case& c : cases) {
    for (const bool lf : {false, true}) {
      std::vector<std::string> args = c.args;
      if (lf) args.push_back("--line-ends=lf");
      args.insert(args.end(), {"-o", c.name + (lf ? "-lf" : "") + ".txt"});
      ASSERT_EQ(RunVelm(dir.path().string(), args).status, 0) << c.name;
      convert.push_back(dir / (c.name + (lf ? "-lf" : "") + ".txt"));
    }
  }
  ASSERT_EQ(testing::RunCommand(convert).status, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.Read(c.name + ".txt");
    EXPECT_EQ(Count(file, "\r\r\n") > 0, c.ascii);
    std::string texts[2];
    for (const bool lf : {false, true}) {
      const std::string base = dir / (c.name + (lf ? "-lf" : ""));
      const testing::CommandResult text =
          testing::RunCommand({"pdftotext", "-layout", base + ".pdf", "-"});
      ASSERT_EQ(text.status, 0);
      texts[lf] = text.out;
    }
    EXPECT_GT(Count(texts[1], "\n"), 40U);
    EXPECT_EQ(Count(texts[0], "\n"), Count(texts[1], "\n"));
    EXPECT_EQ(texts[0], texts[1]);
  }
}

}  // namespace
}  // namespace velm

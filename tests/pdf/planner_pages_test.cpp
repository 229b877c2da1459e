// What the planner's pages show of a calendar, read back as a reader sees
// them: the real velm draws the pages, poppler renders them (pdftoppm) and
// gives each word with its box (pdftotext -bbox), and the pictures of runs
// with and without events are compared pixel by pixel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/locales.h"
#include "support/scratch.h"
#include "support/velm_run.h"

namespace velm {
namespace {

using testing::ShellQuote;
using testing::VelmOutcome;

// A page rendered in grey, a byte a pixel.
struct Picture {
  int width = 0;
  int height = 0;
  std::string pixels;
  bool Dark(int x, int y) const {
    return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y * width + x)]) < 200;
  }
};

Picture ReadPgm(const std::string& bytes) {
  std::istringstream pgm(bytes);
  std::string magic;
  int top = 0;
  Picture picture;
  pgm >> magic >> picture.width >> picture.height >> top;
  pgm.get();
  picture.pixels.assign(std::istreambuf_iterator<char>(pgm), {});
  return picture;
}

// A word of a page and its box, in points from the top left.
struct Word {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// The boxes of the words of a page as pdftotext -bbox gives them, by text
// (the first box of a text that comes more than once).
std::map<std::string, Word> Words(const std::string& html) {
  // <word xMin="..." yMin="..." xMax="..." yMax="...">TEXT</word>, read by
  // hand: std::regex trips g++'s uninitialized-use warning under the
  // sanitizers.
  auto attribute = [](const std::string& tag, const char* name) {
    const std::string key = std::string(name) + "=\"";
    const std::size_t at = tag.find(key);
    return at == std::string::npos ? 0.0 : std::stod(tag.substr(at + key.size()));
  };
  std::map<std::string, Word> words;
  for (std::size_t at = html.find("<word "); at != std::string::npos;
       at = html.find("<word ", at + 1)) {
    const std::size_t tag_end = html.find('>', at);
    const std::size_t close = html.find("</word>", tag_end);
    if (tag_end == std::string::npos || close == std::string::npos) break;
    const std::string tag = html.substr(at, tag_end - at);
    words.emplace(html.substr(tag_end + 1, close - tag_end - 1),
                  Word{attribute(tag, "xMin"), attribute(tag, "yMin"), attribute(tag, "xMax"),
                       attribute(tag, "yMax")});
  }
  return words;
}

std::string Calendar(const std::string& events) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//velm tests//EN\r\n" + events +
         "END:VCALENDAR\r\n";
}

std::string Event(int uid, const std::string& start, const std::string& end,
                  const std::string& summary) {
  return "BEGIN:VEVENT\r\nUID:" + std::to_string(uid) +
         "@test\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" + start + "\r\nDTEND:" + end +
         "\r\nSUMMARY:" + summary + "\r\nEND:VEVENT\r\n";
}

class PlannerPages : public ::testing::Test {
 protected:
  testing::ScratchDir dir_{"velm-pages"};
  VelmOutcome Shell(const std::string& command) const {
    return testing::RunShell(dir_.path().string(), command);
  }
  // Runs velm --format=pdf with the arguments into name.pdf, in UTC.
  void Planner(const std::string& arguments, const std::string& name) const {
    const VelmOutcome run = Shell("TZ=UTC " + ShellQuote(testing::kVelmBinary) +
                                  " --format=pdf " + arguments + " -o " + name + ".pdf");
    ASSERT_EQ(run.status, 0) << run.err;
  }
  Picture Render(const std::string& name, int page) const {
    const std::string n = std::to_string(page);
    const VelmOutcome run = Shell("pdftoppm -gray -r 72 -f " + n + " -l " + n + " -singlefile " +
                                  name + ".pdf " + name + "-" + n);
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadPgm(dir_.Read(name + "-" + n + ".pgm"));
  }
};

// The grid marks the days that have events and no other: a calendar with
// events on Wednesday 11 February 2026 alone changes the grid page inside
// that day's cell only (found from the boxes of its own number, its
// neighbour's and the number below it), and it does change it.
TEST_F(PlannerPages, TheGridMarksOnlyTheDaysWithEvents) {
  VELM_REQUIRE_PROGRAM("pdftoppm", "poppler-utils");
  std::ofstream(dir_ / "cal.ics") << Calendar(
      Event(1, "20260211T090000Z", "20260211T100000Z", "Dentist") +
      Event(2, "20260211T180000Z", "20260211T190000Z", "Choir"));
  Planner("--paper=a4 2 2026", "plain");
  Planner("--paper=a4 --events=cal.ics 2 2026", "busy");
  const VelmOutcome text = Shell("pdftotext -bbox -f 1 -l 1 plain.pdf -");
  ASSERT_EQ(text.status, 0) << text.err;
  const std::map<std::string, Word> words = Words(text.out);
  ASSERT_TRUE(words.contains("11") && words.contains("12") && words.contains("18"));
  const double left = words.at("11").left - 6, right = words.at("12").left - 2;
  const double top = words.at("11").top - 6, bottom = words.at("18").top - 6;

  const Picture plain = Render("plain", 1), busy = Render("busy", 1);
  ASSERT_EQ(plain.pixels.size(), busy.pixels.size());
  int inside = 0, outside = 0;
  for (int y = 0; y < plain.height; ++y) {
    for (int x = 0; x < plain.width; ++x) {
      if (plain.Dark(x, y) == busy.Dark(x, y)) continue;
      const bool in_cell = x >= left && x < right && y >= top && y < bottom;
      (in_cell ? inside : outside) += 1;
    }
  }
  EXPECT_GE(inside, 4) << "the events change nothing in their day's cell";
  EXPECT_EQ(outside, 0) << "the events change another day's cell";
}

}  // namespace
}  // namespace velm

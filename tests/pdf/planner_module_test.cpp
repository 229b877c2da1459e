// The drawing module through its table, as velm opens it: months given as
// data (events and marked days too, which no command-line option gives
// yet), the document read back by poppler, and the failures it reports.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "modules/module.h"
#include "pdf/paper.h"
#include "pdf/planner.h"
#include "support/locales.h"
#include "support/scratch.h"
#include "support/velm_run.h"

namespace velm::pdf {
namespace {

const PlannerTable& Table() {
  static const ModuleResult module = OpenModuleIn({std::string(VELM_BINARY_DIR) + "/lib/velm"},
                                                  "pdf", kPlannerInterfaceVersion, "");
  if (module.table == nullptr) throw std::runtime_error(module.error);
  return *static_cast<const PlannerTable*>(module.table);
}

// February 2026 from Sunday (the 1st stands in the first column), with two
// events on the 14th, marked or not.
PlannerMonth February(bool mark_14th) {
  PlannerMonth month;
  month.title = "February 2026";
  month.header = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  for (int week = 0; week < 4; ++week) {
    GridRow row;
    for (int c = 0; c < 7; ++c) row.cells[static_cast<std::size_t>(c)].day = week * 7 + c + 1;
    month.rows.push_back(row);
  }
  month.rows[1].cells[6].marked = mark_14th;  // Saturday the 14th
  for (int d = 1; d <= 28; ++d) month.days.push_back({.heading = "Day " + std::to_string(d)});
  month.days[13].events = {"09:00-10:00 Breakfast with a friend", "All day: Valentine's Day"};
  return month;
}

// Draws the months into path on A4; returns the results of each call.
std::vector<DrawResult> Draw(const std::string& path, const std::vector<PlannerMonth>& months) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<DrawResult> results(1);
  Planner* planner = Table().begin(
      {.paper = *PaperNamed("a4"), .days_per_page = 0, .language = "", .fd = fd}, results.back());
  for (const PlannerMonth& month : months) {
    results.emplace_back();
    Table().draw_month(*planner, month, results.back());
  }
  results.emplace_back();
  Table().finish(planner, results.back());
  close(fd);
  return results;
}

// The number of dark pixels of each column of the first page at 72 dpi.
std::vector<int> InkByColumn(const testing::ScratchDir& dir, const std::string& pdf) {
  const testing::VelmOutcome run = testing::RunShell(
      dir.path().string(), "pdftoppm -gray -r 72 -f 1 -l 1 -singlefile " + pdf + " page");
  std::istringstream pgm(dir.Read("page.pgm"));
  std::string magic;
  int width = 0, height = 0, top = 0;
  pgm >> magic >> width >> height >> top;
  pgm.get();
  const std::string pixels((std::istreambuf_iterator<char>(pgm)), {});
  std::vector<int> ink(static_cast<std::size_t>(width));
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    ink[i % static_cast<std::size_t>(width)] += static_cast<unsigned char>(pixels[i]) < 128;
  }
  return ink;
}

TEST(PlannerModule, EventsFollowTheirDaysHeadingAndMarkTheirDay) {
  VELM_REQUIRE_PROGRAM("pdftotext", "poppler-utils");
  testing::ScratchDir dir;
  for (const DrawResult& r : Draw(dir / "marked.pdf", {February(true)})) EXPECT_EQ(r.error, "");
  for (const DrawResult& r : Draw(dir / "plain.pdf", {February(false)})) EXPECT_EQ(r.error, "");
  // Day 14 is the second of the fourth journal page: its events come under
  // its heading, before the next day's.
  const testing::VelmOutcome text =
      testing::RunShell(dir.path().string(), "pdftotext -f 5 -l 5 -layout marked.pdf -");
  std::vector<std::string> lines;
  std::stringstream in(text.out);
  for (std::string line; std::getline(in, line);) {
    if (const std::size_t at = line.find_first_not_of(" \f"); at != std::string::npos) {
      lines.push_back(line.substr(at));
    }
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"February 2026", "Day 13", "Day 14",
                                             "09:00-10:00 Breakfast with a friend",
                                             "All day: Valentine's Day", "Day 15", "Day 16"}));
  // The mark adds ink in the Saturday column only (A4's 12.7 mm margins,
  // seven even columns).
  const std::vector<int> marked = InkByColumn(dir, "marked.pdf");
  const std::vector<int> plain = InkByColumn(dir, "plain.pdf");
  ASSERT_EQ(marked.size(), plain.size());
  const double margin = 12.7 * 72 / 25.4;
  const double saturday = margin + 6 * (static_cast<double>(marked.size()) - 2 * margin) / 7;
  int added_on_saturday = 0, changed_elsewhere = 0;
  for (std::size_t x = 0; x < marked.size(); ++x) {
    if (static_cast<double>(x) > saturday) {
      added_on_saturday += marked[x] - plain[x];
    } else {
      changed_elsewhere += std::abs(marked[x] - plain[x]);
    }
  }
  EXPECT_GE(added_on_saturday, 10);
  EXPECT_EQ(changed_elsewhere, 0);
}

TEST(PlannerModule, UnshownTextIsReportedOnceByTheFirstCallThatMeetsIt) {
  testing::ScratchDir dir;
  PlannerMonth month = February(false);
  month.days[2].body = {"\U0010FFFD private"};
  const std::vector<DrawResult> results = Draw(dir / "p.pdf", {February(false), month, month});
  ASSERT_EQ(results.size(), 5u);
  EXPECT_EQ(results[1].unshown_text, "");
  EXPECT_EQ(results[2].unshown_text, "\U0010FFFD private");
  EXPECT_EQ(results[3].unshown_text, "");
}

// cairo takes a sheet of any size, even none, without a fault of its own:
// what fails in practice is the write, whose errno comes back.
TEST(PlannerModule, AFailedWriteComesBackWithItsErrnoOnEveryLaterCall) {
  // A descriptor open for reading only: the write's errno, once the
  // gathered bytes are written, and every later call fails alike.
  const int fd = open("/dev/null", O_RDONLY);
  DrawResult result;
  Planner* planner = Table().begin({.paper = *PaperNamed("a5"), .fd = fd}, result);
  ASSERT_NE(planner, nullptr) << result.error;
  std::vector<PlannerMonth> year(12, February(false));
  int failed_at = -1;
  for (std::size_t m = 0; m < year.size(); ++m) {
    DrawResult drawn;
    Table().draw_month(*planner, year[m], drawn);
    if (failed_at < 0 && !drawn.error.empty()) failed_at = static_cast<int>(m);
    if (failed_at >= 0) {
      EXPECT_EQ(drawn.write_error, EBADF);
      EXPECT_EQ(drawn.error, std::strerror(EBADF));
    }
  }
  EXPECT_GE(failed_at, 0) << "a year of pages is more than one block of output";
  DrawResult finished;
  Table().finish(planner, finished);
  close(fd);
  EXPECT_EQ(finished.write_error, EBADF);
  EXPECT_EQ(finished.error, std::strerror(EBADF));
}

}  // namespace
}  // namespace velm::pdf

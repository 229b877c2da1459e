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
#include <utility>
#include <vector>

#include "modules/module.h"
#include "pdf/paper.h"
#include "pdf/planner.h"
#include "pdf/planner_month.h"
#include "support/locales.h"
#include "support/scratch.h"
#include "support/velm_run.h"

namespace velm::pdf {
namespace {

const PlannerTable& Table() {
  static const OpenedTable<PlannerTable> module = OpenModuleTableIn<PlannerTable>(
      {std::string(VELM_BINARY_DIR) + "/lib/velm"}, "pdf", kPlannerInterfaceVersion, "");
  if (module.table == nullptr) throw std::runtime_error(module.error);
  return *module.table;
}

// February 2026 from Sunday (the 1st stands in the first column), with two
// events on the 14th, marked or not.
MonthPlan February(bool mark_14th) {
  MonthPlan month;
  month.title = "February 2026";
  month.header = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  for (int week = 0; week < 4; ++week) {
    GridRow row;
    for (int c = 0; c < 7; ++c) row.cells[static_cast<std::size_t>(c)].day = week * 7 + c + 1;
    month.rows.push_back(row);
  }
  if (mark_14th) month.rows[1].cells[6].events = {"09:00 Breakfast", "Valentine's Day"};
  for (int d = 1; d <= 28; ++d) month.days.push_back({.heading = "Day " + std::to_string(d)});
  month.days[13].events = {"09:00-10:00 Breakfast with a friend", "All day: Valentine's Day"};
  return month;
}

// What one call reported: its status's error, and the text the sink was
// told no font can show during the call.
struct DrawResult {
  std::string error;
  int write_error = 0;
  std::string unshown_text;
};

struct Sink {
  std::string unshown_text;
  PlannerSink table{.context = this,
                    .unshown_text = [](void* context, const char* text, std::size_t size) {
                      static_cast<Sink*>(context)->unshown_text.assign(text, size);
                    }};
  DrawResult Take(const PlannerStatus& status) {
    return {status.error, status.write_error, std::exchange(unshown_text, {})};
  }
};

PlannerSettings SettingsFor(const char* paper, int fd) {
  return {.sheet = SheetOf(*PaperNamed(paper), 0),
          .language = {},
          .fd = fd,
          .title = {},
          .creation_date = {}};
}

// Draws the months into path on the sheet (A4 by default); returns the
// results of each call.
std::vector<DrawResult> Draw(const std::string& path, const std::vector<MonthPlan>& months,
                             const PlannerSheet* sheet = nullptr) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Sink sink;
  PlannerStatus status;
  PlannerSettings settings = SettingsFor("a4", fd);
  if (sheet != nullptr) settings.sheet = *sheet;
  Planner* planner = Table().begin(&settings, &sink.table, &status);
  std::vector<DrawResult> results{sink.Take(status)};
  for (const MonthPlan& month : months) {
    const MonthView view(month);
    Table().draw_month(planner, &view.month(), &status);
    results.push_back(sink.Take(status));
  }
  Table().finish(planner, &status);
  results.push_back(sink.Take(status));
  close(fd);
  return results;
}

// The first page at 72 dpi in grey, a byte a pixel; its width.
std::pair<std::string, int> Grey(const testing::ScratchDir& dir, const std::string& pdf) {
  const testing::VelmOutcome run = testing::RunShell(
      dir.path().string(), "pdftoppm -gray -r 72 -f 1 -l 1 -singlefile " + pdf + " page");
  std::istringstream pgm(dir.Read("page.pgm"));
  std::string magic;
  int width = 0, height = 0, top = 0;
  pgm >> magic >> width >> height >> top;
  pgm.get();
  return {std::string((std::istreambuf_iterator<char>(pgm)), {}), width};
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
  // The events add ink in the Saturday column only (seven even columns
  // between the sheet's margins); a pixel counts when its grey changes by
  // half the range, not for the antialiasing of other cells' glyphs.
  const auto [marked, width] = Grey(dir, "marked.pdf");
  const std::string plain = Grey(dir, "plain.pdf").first;
  ASSERT_EQ(marked.size(), plain.size());
  const PlannerSheet sheet = SettingsFor("a4", -1).sheet;
  const double saturday =
      sheet.margin_left + 6 * (sheet.width - sheet.margin_left - sheet.margin_right) / 7;
  int added_on_saturday = 0, changed_elsewhere = 0;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    const int change = static_cast<unsigned char>(plain[i]) - static_cast<unsigned char>(marked[i]);
    if (std::abs(change) < 128) continue;
    const double x = static_cast<double>(i % static_cast<std::size_t>(width));
    (x > saturday ? added_on_saturday : changed_elsewhere) += 1;
  }
  EXPECT_GE(added_on_saturday, 10);
  EXPECT_EQ(changed_elsewhere, 0);
}

// On a sheet so flat that a grid cell has no room under its number for a
// line of names, a day with events has a dot beside its number instead,
// and no name is drawn.
TEST(PlannerModule, ACellTooSmallForANameHasADot) {
  VELM_REQUIRE_PROGRAM("pdftotext", "poppler-utils");
  testing::ScratchDir dir;
  const PlannerSheet flat{.width = 595,
                          .height = 190,
                          .margin_left = 28,
                          .margin_right = 28,
                          .margin_top = 28,
                          .margin_bottom = 28,
                          .compact = 1,
                          .days_per_page = 1};
  for (const DrawResult& r : Draw(dir / "marked.pdf", {February(true)}, &flat)) {
    EXPECT_EQ(r.error, "");
  }
  Draw(dir / "plain.pdf", {February(false)}, &flat);
  const testing::VelmOutcome text =
      testing::RunShell(dir.path().string(), "pdftotext -f 1 -l 1 marked.pdf -");
  EXPECT_THAT(text.out, ::testing::HasSubstr("14"));
  EXPECT_THAT(text.out, ::testing::Not(::testing::HasSubstr("Breakfast")));
  const auto [marked, width] = Grey(dir, "marked.pdf");
  const std::string plain = Grey(dir, "plain.pdf").first;
  ASSERT_EQ(marked.size(), plain.size());
  const double saturday = 28 + 6 * (595.0 - 56) / 7;
  int added_on_saturday = 0, changed_elsewhere = 0;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    const int change = static_cast<unsigned char>(plain[i]) - static_cast<unsigned char>(marked[i]);
    if (std::abs(change) < 128) continue;
    const double x = static_cast<double>(i % static_cast<std::size_t>(width));
    (x > saturday && change > 0 ? added_on_saturday : changed_elsewhere) += 1;
  }
  EXPECT_GE(added_on_saturday, 4);
  EXPECT_EQ(changed_elsewhere, 0);
}

TEST(PlannerModule, UnshownTextIsReportedOnceByTheFirstCallThatMeetsIt) {
  testing::ScratchDir dir;
  MonthPlan month = February(false);
  month.days[2].body = {{.text = "\U0010FFFD private"}};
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
  PlannerStatus status;
  const PlannerSettings settings = SettingsFor("a5", fd);
  Planner* planner = Table().begin(&settings, nullptr, &status);
  ASSERT_NE(planner, nullptr) << status.error;
  const MonthPlan february = February(false);
  const MonthView view(february);
  int failed_at = -1;
  for (int m = 0; m < 12; ++m) {
    Table().draw_month(planner, &view.month(), &status);
    if (failed_at < 0 && status.error[0] != '\0') failed_at = m;
    if (failed_at >= 0) {
      EXPECT_EQ(status.write_error, EBADF);
      EXPECT_STREQ(status.error, std::strerror(EBADF));
    }
  }
  EXPECT_GE(failed_at, 0) << "a year of pages is more than one block of output";
  Table().finish(planner, &status);
  close(fd);
  EXPECT_EQ(status.write_error, EBADF);
  EXPECT_STREQ(status.error, std::strerror(EBADF));
}

}  // namespace
}  // namespace velm::pdf

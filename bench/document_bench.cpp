// The document of one month written to a file with no screen, as the
// command-line mode writes it, beside the same with the screen echo.
//
// Every month of the years -999..9999 in turn goes to one file channel under
// /tmp; each iteration is one month page.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "calendar/calendar.h"
#include "document/document.h"
#include "numbers/numbers.h"
#include "output/files.h"

namespace {

void WriteMonths(benchmark::State& state, bool has_screen) {
  char pattern[] = "/tmp/velm-document-bench-XXXXXX";
  const int fd = mkstemp(pattern);
  if (fd < 0) {
    state.SkipWithError("no scratch file");
    return;
  }
  close(fd);
  velm::Runtime rt;
  rt.has_screen = has_screen;
  velm::OpenForOutput(rt, pattern, 1);
  float month = 1, year = -999;
  for (auto _ : state) {
    const std::string name(velm::MonthName(velm::RoundToInteger(velm::Widen(month))));
    const float first = velm::FirstWeekday(month, year);
    const float length = velm::DaysInMonth(month, year);
    velm::WriteMonthGrid(rt, name, first, length, year);
    velm::WriteJournal(rt, name, first, length, year);
    if (++month > 12) {
      month = 1;
      if (++year > 9999) year = -999;
    }
  }
  velm::CloseChannels(rt);
  unlink(pattern);
  state.SetItemsProcessed(state.iterations());
}

void BM_MonthPageWithoutScreen(benchmark::State& state) { WriteMonths(state, false); }
void BM_MonthPageWithScreen(benchmark::State& state) { WriteMonths(state, true); }

}  // namespace

BENCHMARK(BM_MonthPageWithoutScreen);
BENCHMARK(BM_MonthPageWithScreen);

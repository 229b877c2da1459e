// Checks NumberText against the plain reference for every finite single.
//
// Usage: number_text_exhaustive_tool [--stride N] [--offset N] [--threads N]
//                                    [--boundaries-only] [--max-report N]
//
// The positive bit patterns 0x00000000..0x7F7FFFFF are walked (every N-th one
// from the offset); for each, NumberText(v) must equal the reference text and
// NumberText(-v) must be "-" followed by the same digits part, which covers
// the negative half at the cost of one fast call. A fixed list of boundary
// values (powers of ten, 7/8-digit rounding edges, subnormals, the largest
// single, with their neighbours) is always checked first. Exits with status 1
// on any mismatch, 2 on a usage error.
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "number_text_oracle.h"
#include "numbers/numbers.h"

namespace velm {
namespace {

constexpr std::uint32_t kLargestFinite = 0x7F7FFFFF;  // bits of the largest single
constexpr std::uint64_t kChunk = 1 << 16;             // indices handed to a thread at once

struct Options {
  std::uint64_t stride = 1;
  std::uint64_t offset = 0;
  unsigned threads = 0;
  bool boundaries_only = false;
  std::uint64_t max_report = 10;
};

struct Tally {
  std::atomic<std::uint64_t> checked{0};
  std::atomic<std::uint64_t> mismatches{0};
  std::mutex report_mutex;
  std::uint64_t max_report = 10;

  void Report(std::uint32_t bits, const std::string& got, const std::string& want) {
    const std::uint64_t n = mismatches.fetch_add(1) + 1;
    if (n > max_report) return;
    std::lock_guard<std::mutex> lock(report_mutex);
    std::printf("MISMATCH bits=0x%08" PRIX32 " value=%.9g got \"%s\" want \"%s\"\n", bits,
                static_cast<double>(std::bit_cast<float>(bits)), got.c_str(), want.c_str());
    std::fflush(stdout);
  }
};

// Checks the positive value with these bits and its negative.
void CheckOne(std::uint32_t bits, Tally& tally) {
  const float v = std::bit_cast<float>(bits);
  const std::string want = number_text_oracle::NumberText(v);
  const std::string got = NumberText(v);
  if (got != want) tally.Report(bits, got, want);
  std::string want_negative = want;
  if (v != 0) want_negative[0] = '-';
  const std::string got_negative = NumberText(-v);
  if (got_negative != want_negative) tally.Report(bits | 0x80000000u, got_negative, want_negative);
}

// Returns the bits of the single nearest to the decimal text.
std::uint32_t NearestSingle(const char* text) {
  return std::bit_cast<std::uint32_t>(std::strtof(text, nullptr));
}

// Returns the boundary values with up to three neighbours on each side.
std::vector<std::uint32_t> BoundaryValues() {
  std::vector<std::uint32_t> centres = {
      0x00000000,     0x00000001, 0x00000002, 0x00000003,  // zero and the smallest subnormals
      0x007FFFFF,     0x00800000,                          // largest subnormal, smallest normal
      kLargestFinite,
  };
  // Powers of two.
  for (int p = -149; p <= 127; ++p) {
    centres.push_back(std::bit_cast<std::uint32_t>(std::ldexp(1.0f, p)));
  }
  // Powers of ten and the 7/8-digit rounding edges at every decade.
  const char* const mantissas[] = {"1",         "9.9999995", "9.999999",  "9.9999994", "9.99999949",
                                   "1.0000005", "1.0000004", "1.2345675", "1.2345665", "4.9999995",
                                   "9.5",       "1.5",       "3.4028235", "1.4012985"};
  char text[64];
  for (int k = -46; k <= 39; ++k) {
    for (const char* m : mantissas) {
      std::snprintf(text, sizeof text, "%se%d", m, k);
      const std::uint32_t b = NearestSingle(text);
      if (b <= kLargestFinite && b != 0) centres.push_back(b);
    }
  }
  for (const char* t : {"9999999.5", "99999995", "1234566.5", "1234567.5", "12345678", "16777217",
                        "99999.9921875", "1e-7", "1e-8", "1.2e-7", "0.0000012", "0.00000012",
                        "0.01234567", "0.99999999", "1e-6", "9.9999999e-8", "9.999999e-8"}) {
    centres.push_back(NearestSingle(t));
  }
  std::vector<std::uint32_t> values;
  for (const std::uint32_t c : centres) {
    for (int d = -3; d <= 3; ++d) {
      const std::int64_t b = std::int64_t{c} + d;
      if (b >= 0 && b <= kLargestFinite) values.push_back(static_cast<std::uint32_t>(b));
    }
  }
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

bool ParseCount(const char* text, std::uint64_t& out) {
  char* end = nullptr;
  const unsigned long long n = std::strtoull(text, &end, 0);
  if (end == text || *end != '\0') return false;
  out = n;
  return true;
}

int Run(const Options& options) {
  using Clock = std::chrono::steady_clock;
  const auto begin = Clock::now();
  Tally tally;
  tally.max_report = options.max_report;

  const std::vector<std::uint32_t> boundaries = BoundaryValues();
  for (const std::uint32_t b : boundaries) CheckOne(b, tally);
  const std::uint64_t boundary_mismatches = tally.mismatches.load();
  std::printf("boundary values: %zu checked (each with its negative), %" PRIu64 " mismatches\n",
              boundaries.size(), boundary_mismatches);
  std::fflush(stdout);

  std::uint64_t walked = 0;
  unsigned threads = 0;
  if (!options.boundaries_only) {
    const std::uint64_t total = std::uint64_t{kLargestFinite} + 1;
    const std::uint64_t count =
        options.offset < total ? (total - options.offset + options.stride - 1) / options.stride : 0;
    threads =
        options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    std::printf("walking %" PRIu64 " positive values (stride %" PRIu64 ", offset %" PRIu64
                ") on %u threads\n",
                count, options.stride, options.offset, threads);
    std::fflush(stdout);

    std::atomic<std::uint64_t> next{0};
    std::atomic<std::uint64_t> done{0};
    auto worker = [&] {
      for (;;) {
        const std::uint64_t first = next.fetch_add(kChunk);
        if (first >= count) return;
        const std::uint64_t last = std::min(count, first + kChunk);
        for (std::uint64_t j = first; j < last; ++j) {
          CheckOne(static_cast<std::uint32_t>(options.offset + j * options.stride), tally);
        }
        done.fetch_add(last - first);
      }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);

    // Progress about every 30 seconds, with the projected total time.
    auto last_report = Clock::now();
    while (done.load() < count) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const auto now = Clock::now();
      if (now - last_report < std::chrono::seconds(30)) continue;
      last_report = now;
      const double elapsed = std::chrono::duration<double>(now - begin).count();
      const double fraction = static_cast<double>(done.load()) / static_cast<double>(count);
      std::printf("progress: %.1f%% after %.0f s, projected total %.0f s, %" PRIu64
                  " mismatches so far\n",
                  100.0 * fraction, elapsed, fraction > 0 ? elapsed / fraction : 0.0,
                  tally.mismatches.load());
      std::fflush(stdout);
    }
    for (std::thread& t : pool) t.join();
    walked = count;
  }

  const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
  const std::uint64_t mismatches = tally.mismatches.load();
  std::printf("walked %" PRIu64 " positive values and their negatives on %u threads\n", walked,
              threads);
  std::printf("texts compared: %" PRIu64 ", mismatches: %" PRIu64 "\n",
              2 * (walked + boundaries.size()), mismatches);
  std::printf("elapsed %.1f s\n", elapsed);
  std::printf("result: %s\n", mismatches == 0 ? "PASS" : "FAIL");
  return mismatches == 0 ? 0 : 1;
}

}  // namespace
}  // namespace velm

int main(int argc, char** argv) {
  velm::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::uint64_t n = 0;
    const bool has_value = i + 1 < argc && velm::ParseCount(argv[i + 1], n);
    if (arg == "--boundaries-only") {
      options.boundaries_only = true;
    } else if (arg == "--stride" && has_value && n > 0) {
      options.stride = n;
      ++i;
    } else if (arg == "--offset" && has_value) {
      options.offset = n;
      ++i;
    } else if (arg == "--threads" && has_value && n > 0 && n <= 1024) {
      options.threads = static_cast<unsigned>(n);
      ++i;
    } else if (arg == "--max-report" && has_value) {
      options.max_report = n;
      ++i;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--stride N] [--offset N] [--threads N] [--boundaries-only] "
                   "[--max-report N]\n",
                   argv[0]);
      return 2;
    }
  }
  return velm::Run(options);
}

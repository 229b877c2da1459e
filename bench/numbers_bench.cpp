// NumberText and ParseNumber against the standard library's conversions.
//
// Values: a fixed mix of what the program prints (day numbers, years) and of
// singles spread over the whole range (log-uniform magnitudes, both signs,
// some subnormals), so that both the fixed and the exponent forms are timed.
// The yardstick for NumberText is std::to_chars of the float in its shortest
// form; for ParseNumber, std::from_chars of a double on the same texts.
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "numbers/numbers.h"

namespace {

std::vector<float> MixedValues() {
  std::vector<float> values;
  for (int day = 1; day <= 31; ++day) values.push_back(static_cast<float>(day));
  for (int year = 1990; year <= 2030; ++year) values.push_back(static_cast<float>(year));
  std::mt19937 random(20240601);
  std::uniform_real_distribution<float> exponent(-45.0f, 38.5f);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  while (values.size() < 1024) {
    float v = std::pow(10.0f, exponent(random));
    if (!std::isfinite(v)) continue;
    if (unit(random) < 0.25f) v = -v;
    if (unit(random) < 0.25f) v = static_cast<float>(static_cast<int>(v * 1000.0f)) / 1000.0f;
    values.push_back(v);
  }
  return values;
}

const std::vector<float>& Values() {
  static const std::vector<float> values = MixedValues();
  return values;
}

void BM_NumberText(benchmark::State& state) {
  const std::vector<float>& values = Values();
  std::size_t i = 0;
  for (auto _ : state) {
    std::string text = velm::NumberText(values[i]);
    benchmark::DoNotOptimize(text);
    i = (i + 1) % values.size();
  }
}
BENCHMARK(BM_NumberText);

void BM_ToCharsShortestFloat(benchmark::State& state) {
  const std::vector<float>& values = Values();
  std::array<char, 32> buf;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), values[i]);
    benchmark::DoNotOptimize(buf);
    benchmark::DoNotOptimize(result.ptr);
    i = (i + 1) % values.size();
  }
}
BENCHMARK(BM_ToCharsShortestFloat);

// The same, returning a std::string as NumberText does.
void BM_ToCharsShortestFloatToString(benchmark::State& state) {
  const std::vector<float>& values = Values();
  std::array<char, 32> buf;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), values[i]);
    std::string text(buf.data(), result.ptr);
    benchmark::DoNotOptimize(text);
    i = (i + 1) % values.size();
  }
}
BENCHMARK(BM_ToCharsShortestFloatToString);

// Typed texts: what the fields deliver, and longer ones with exponents.
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t = {"1",       "12",     "2000",    "1999", "7",
                                  "-.5",     "3.25",   "0.001",   "5.",   "0012",
                                  "-12.5",   "31",     "1234567", "2024", "0.99999999",
                                  "123.456", "-65536", "4.5e-3",  "1E10", "12345678901234567"};
    for (const float v : Values()) {
      std::array<char, 32> buf;
      const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), v);
      t.emplace_back(buf.data(), result.ptr);
    }
    return t;
  }();
  return texts;
}

void BM_ParseNumber(benchmark::State& state) {
  const std::vector<std::string>& texts = Texts();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(velm::ParseNumber(texts[i]));
    i = (i + 1) % texts.size();
  }
}
BENCHMARK(BM_ParseNumber);

void BM_FromCharsDouble(benchmark::State& state) {
  const std::vector<std::string>& texts = Texts();
  std::size_t i = 0;
  for (auto _ : state) {
    double v = 0;
    const std::string& t = texts[i];
    std::from_chars(t.data(), t.data() + t.size(), v);
    benchmark::DoNotOptimize(v);
    i = (i + 1) % texts.size();
  }
}
BENCHMARK(BM_FromCharsDouble);

}  // namespace

// Storing, rounding, floor and remainder of the number model.
#include <cmath>

#include "errors/errors.h"
#include "numbers/numbers.h"

namespace velm {
namespace {

constexpr Site kSiteToSingle = 0x0110;
constexpr Site kSiteRoundToInteger = 0x0111;
constexpr Site kSiteRoundToLong = 0x0112;
constexpr Site kSiteLongRemainder = 0x0113;

// 2^128 - 2^103: the midpoint between the largest single and 2^128. From here
// on, rounding to nearest would pass the largest finite single.
constexpr long double kSingleOverflowBound = 0x1.ffffffp+127L;

}  // namespace

float ToSingle(long double x) {
  if (!(std::fabs(x) < kSingleOverflowBound)) RaiseRunTimeError(code::kOverflow, kSiteToSingle);
  // The conversion rounds once, from the 64-bit significand, to nearest even.
  return static_cast<float>(x);
}

std::int16_t RoundToInteger(long double x) {
  // rint rounds as nearbyint does (the default mode: nearest, ties to even)
  // without saving and restoring the floating-point environment around it.
  const long double r = std::rint(x);
  if (!(r >= -32768.0L && r <= 32767.0L)) RaiseRunTimeError(code::kOverflow, kSiteRoundToInteger);
  return static_cast<std::int16_t>(r);
}

std::int32_t RoundToLong(long double x) {
  const long double r = std::rint(x);
  if (!(r >= -2147483648.0L && r <= 2147483647.0L)) {
    RaiseRunTimeError(code::kOverflow, kSiteRoundToLong);
  }
  return static_cast<std::int32_t>(r);
}

long double Floor(long double x) { return std::floor(x); }

std::int32_t LongRemainder(std::int32_t a, std::int32_t b) {
  if (b == 0) RaiseRunTimeError(code::kDivisionByZero, kSiteLongRemainder);
  if (b == -1) return 0;  // a % -1 is 0, and INT32_MIN % -1 would trap
  return a % b;
}

}  // namespace velm

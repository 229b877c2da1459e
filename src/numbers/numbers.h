// The number model: every numeric variable is an IEEE 754 single; values
// between two stores carry a 64-bit significand (long double on x86-64) and
// are rounded to a single, nearest with ties to even, when stored.
// Comparisons are exact (plus and minus zero are equal).
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace velm {

static_assert(std::numeric_limits<long double>::digits == 64,
              "velm's intermediate values need a 64-bit significand (x87 extended "
              "long double); this target would compute different results");
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "velm needs IEEE 754 binary32 and binary64");

// Widens a stored single, or a parsed double, to the intermediate precision
// (exact). The operations below take intermediate values; a stored value
// passed to them goes through Widen.
constexpr long double Widen(float v) { return static_cast<long double>(v); }
constexpr long double Widen(double v) { return static_cast<long double>(v); }

// Returns the text form of v: a blank or "-", then at most 7 significant
// digits in fixed form (no 0 before the point) or exponent form. Never fails.
std::string NumberText(float v);

// Returns the value of a typed number text as the nearest double. Blanks,
// tabs, CR and LF are ignored anywhere; text holding no number gives 0.
// Raises error 6 when the value is beyond the largest double.
double ParseNumber(std::string_view text);

// Rounds x to the nearest single, ties to even. Raises error 6 when |x| is at
// or above 2^128 - 2^103, from where rounding would pass the largest single.
float ToSingle(long double x);

// Rounds x to the nearest integer, ties to even. Raises error 6 when the
// result is outside -32768..32767.
std::int16_t RoundToInteger(long double x);

// Rounds x to the nearest integer, ties to even. Raises error 6 when the
// result is outside the signed 32-bit range.
std::int32_t RoundToLong(long double x);

// Returns the largest whole number not above x, taken on the full
// intermediate value. Never fails.
long double Floor(long double x);

// Returns the remainder of a / b truncated toward zero (the sign of a).
// Raises error 11 when b is 0.
std::int32_t LongRemainder(std::int32_t a, std::int32_t b);

}  // namespace velm

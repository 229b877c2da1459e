// The text form of a single: a sign position, then at most 7 significant
// digits in fixed or exponent form.
//
// The digits come from the exact binary value. Every step below is exact
// integer arithmetic, so no value can be misrounded:
//   Step 1: Decode v into m * 2^e (m below 2^24).
//   Step 2: Estimate k = floor(log10 |v|) from the binary exponent; the
//           estimate k0 is k or k - 1.
//   Step 3: T = floor(|v| * 10^(16 - k0)), the first 17 or 18 digits of the
//           exact value, truncated. For 16 - k0 >= 0 this is
//           m * 5^q shifted by q + e bits (5^q held exactly in 192 bits); for
//           a negative power it is (m * 2^(e - p)) / 5^p. One more division by
//           ten when 18 digits came out leaves exactly 17.
//   Step 4: Round half up at the 16th digit: the truncated 17th digit decides,
//           because the exact remainder is half a unit or more exactly when
//           that digit is 5 or more.
//   Step 5: Keep 7 digits, looking at the 8th only, carrying to the left.
//   Step 6: Drop trailing zeros and print in fixed or exponent form.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "numbers/numbers.h"

namespace velm {
namespace {

__extension__ typedef unsigned __int128 Uint128;

// binary32 layout.
constexpr int kFractionBits = 23;
constexpr std::uint32_t kFractionMask = (1u << kFractionBits) - 1;
constexpr std::uint32_t kExponentMask = 0xFF;
constexpr int kExponentBias = 127;

// 5^q for q in [0, kMaxPowerOfFive], exactly, as three 64-bit limbs (low
// first). The largest needed power is 5^61 (for the smallest subnormal),
// about 2^142.
constexpr int kMaxPowerOfFive = 63;
using Limbs = std::array<std::uint64_t, 3>;

constexpr std::array<Limbs, kMaxPowerOfFive + 1> MakePowersOfFive() {
  std::array<Limbs, kMaxPowerOfFive + 1> table{};
  Limbs p = {1, 0, 0};
  for (int q = 0; q <= kMaxPowerOfFive; ++q) {
    table[static_cast<std::size_t>(q)] = p;
    std::uint64_t carry = 0;
    for (std::uint64_t& limb : p) {
      const Uint128 t = static_cast<Uint128>(limb) * 5 + carry;
      limb = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
  }
  return table;
}

constexpr std::array<Limbs, kMaxPowerOfFive + 1> kPowersOfFive = MakePowersOfFive();

constexpr std::uint64_t kTen15 = 1'000'000'000'000'000ull;
constexpr std::uint64_t kTen16 = 10 * kTen15;
constexpr std::uint64_t kTen17 = 10 * kTen16;

// Returns floor(m * 5^q * 2^s) for q >= 0; the result fits in 64 bits.
std::uint64_t ScaleByPowerOfTen(std::uint32_t m, int q, int s) {
  const Limbs& five = kPowersOfFive[static_cast<std::size_t>(q)];
  // m * 5^q below 2^(24 + 143): three limbs, plus a zero limb for the shift.
  std::uint64_t p[4];
  Uint128 t = static_cast<Uint128>(m) * five[0];
  p[0] = static_cast<std::uint64_t>(t);
  t = static_cast<Uint128>(m) * five[1] + static_cast<std::uint64_t>(t >> 64);
  p[1] = static_cast<std::uint64_t>(t);
  t = static_cast<Uint128>(m) * five[2] + static_cast<std::uint64_t>(t >> 64);
  p[2] = static_cast<std::uint64_t>(t);
  p[3] = 0;
  if (s >= 0) return p[0] << s;  // then p is small and the shift stays in 64 bits
  const int shift = -s;
  const int word = shift / 64;
  const int bit = shift % 64;
  const std::uint64_t low = p[word] >> bit;
  return bit == 0 ? low : low | (p[word + 1] << (64 - bit));
}

// Writes the n decimal digits of d (d below 10^n) to out.
void WriteDigits(std::uint32_t d, int n, char* out) {
  for (int i = n - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + d % 10);
    d /= 10;
  }
}

}  // namespace

std::string NumberText(float v) {
  // Step 1: decode.
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t fraction = bits & kFractionMask;
  const std::uint32_t biased = (bits >> kFractionBits) & kExponentMask;
  if (biased == kExponentMask) {
    // Not reachable through a store (ToSingle refuses these); marked plainly.
    if (fraction != 0) return " NAN";
    return negative ? "-INF" : " INF";
  }
  if (biased == 0 && fraction == 0) return " 0";

  std::uint32_t m;
  int e;
  if (biased == 0) {
    m = fraction;
    e = 1 - kExponentBias - kFractionBits;
  } else {
    m = fraction | (1u << kFractionBits);
    e = static_cast<int>(biased) - kExponentBias - kFractionBits;
  }

  // Step 2: b = floor(log2 |v|); k = floor(b * log10 2) by the 78913 / 2^18
  // rule, exact for every b from -160 to 139. As 10^k <= 2^b <= |v|, the first
  // digit of |v| is at 10^k or 10^(k+1).
  const int b = e + (31 - std::countl_zero(m));
  int k = (b * 78913) >> 18;

  // Step 3: T = floor(|v| * 10^(16 - k)), 17 or 18 digits.
  const int q = 16 - k;
  std::uint64_t t;
  if (q >= 0) {
    t = ScaleByPowerOfTen(m, q, q + e);
  } else {
    const int p = -q;  // at most 22; e - p is positive for such large values
    const Uint128 n = static_cast<Uint128>(m) << (e - p);
    const std::uint64_t five = kPowersOfFive[static_cast<std::size_t>(p)][0];  // 5^22 < 2^52
    t = static_cast<std::uint64_t>(n / five);
  }
  if (t >= kTen17) {
    t /= 10;  // floor(floor(y) / 10) is floor(y / 10): still exact
    ++k;
  }

  // Step 4: 16 digits, half up.
  std::uint64_t r16 = t / 10 + (t % 10 >= 5 ? 1 : 0);
  if (r16 == kTen16) {
    r16 = kTen15;
    ++k;
  }

  // Step 5: 7 digits by the 8th.
  constexpr std::uint64_t kTen8 = 100'000'000;
  std::uint32_t d = static_cast<std::uint32_t>(r16 / (10 * kTen8));
  if ((r16 / kTen8) % 10 >= 5) {
    ++d;
    if (d == 10'000'000) {
      d = 1'000'000;
      ++k;
    }
  }

  // Step 6: D has n digits and value D * 10^exponent.
  int n = 7;
  int exponent = k - 6;
  while (d % 10 == 0) {
    d /= 10;
    --n;
    ++exponent;
  }

  char digits[7];
  WriteDigits(d, n, digits);
  char buf[16];
  char* out = buf;
  *out++ = negative ? '-' : ' ';
  const int point = n + exponent;  // digits before the point
  if (exponent >= -7 && point <= 7) {
    if (point <= 0) {
      *out++ = '.';
      out = std::fill_n(out, -point, '0');
      out = std::copy_n(digits, n, out);
    } else if (point < n) {
      out = std::copy_n(digits, point, out);
      *out++ = '.';
      out = std::copy_n(digits + point, n - point, out);
    } else {
      out = std::copy_n(digits, n, out);
      out = std::fill_n(out, exponent, '0');
    }
  } else {
    *out++ = digits[0];
    if (n > 1) {
      *out++ = '.';
      out = std::copy_n(digits + 1, n - 1, out);
    }
    const int x = k;  // exponent + n - 1: the power of ten of the first digit
    *out++ = 'E';
    *out++ = x < 0 ? '-' : '+';
    const int magnitude = x < 0 ? -x : x;
    if (magnitude >= 100) *out++ = static_cast<char>('0' + magnitude / 100);
    *out++ = static_cast<char>('0' + magnitude / 10 % 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
  }
  return std::string(buf, static_cast<std::size_t>(out - buf));
}

}  // namespace velm

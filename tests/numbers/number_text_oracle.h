// A slow, plain reference for NumberText, written apart from the fast one.
//
// It expands the float's exact value into all of its decimal digits with
// base-10^9 big-integer arithmetic (a binary fraction m * 2^-n is
// m * 5^n / 10^n, so its digits are those of m * 5^n), then rounds and formats
// that digit string character by character.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace velm::number_text_oracle {

// A digit string without leading zeros and its power of ten: the value is
// digits * 10^power.
struct Decimal {
  std::string digits;
  int power = 0;
};

// Multiplies the base-10^9 number a (least significant limb first) by f.
inline void MultiplyBy(std::vector<std::uint32_t>& a, std::uint32_t f) {
  constexpr std::uint64_t kBase = 1'000'000'000;
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : a) {
    const std::uint64_t t = std::uint64_t{limb} * f + carry;
    limb = static_cast<std::uint32_t>(t % kBase);
    carry = t / kBase;
  }
  while (carry != 0) {
    a.push_back(static_cast<std::uint32_t>(carry % kBase));
    carry /= kBase;
  }
}

// Returns the exact decimal expansion of a positive finite float.
inline Decimal ExactDecimal(float magnitude) {
  int binary_exponent = 0;
  const double fraction = std::frexp(static_cast<double>(magnitude), &binary_exponent);
  // magnitude = m * 2^e with m a whole number below 2^24.
  const auto m = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
  int e = binary_exponent - 24;

  std::vector<std::uint32_t> big = {m};
  Decimal result;
  if (e >= 0) {
    for (; e >= 16; e -= 16) MultiplyBy(big, 1u << 16);
    MultiplyBy(big, 1u << e);
  } else {
    result.power = e;                   // m * 2^e = m * 5^-e * 10^e
    for (int n = -e; n > 0; n -= 13) {  // 5^13 is the largest power of 5 below 2^32
      std::uint32_t factor = 1;
      for (int i = 0; i < n && i < 13; ++i) factor *= 5;
      MultiplyBy(big, factor);
    }
  }
  while (big.size() > 1 && big.back() == 0) big.pop_back();
  result.digits = std::to_string(big.back());
  for (std::size_t i = big.size() - 1; i-- > 0;) {
    const std::string limb = std::to_string(big[i]);
    result.digits += std::string(9 - limb.size(), '0') + limb;
  }
  return result;
}

inline void RemoveTrailingZeros(Decimal& d) {
  while (d.digits.size() > 1 && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.power;
  }
}

// Keeps `keep` digits, adding one unit to the last kept digit when the first
// dropped digit is 5 to 9, with carry.
inline void RoundAt(Decimal& d, std::size_t keep) {
  if (d.digits.size() <= keep) return;
  const bool up = d.digits[keep] >= '5';
  d.power += static_cast<int>(d.digits.size() - keep);
  d.digits.resize(keep);
  if (!up) return;
  std::size_t i = keep;
  while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
  if (i == 0) {
    d.digits.insert(d.digits.begin(), '1');
  } else {
    ++d.digits[i - 1];
  }
}

// Returns the text form of v.
inline std::string NumberText(float v) {
  if (v == 0) return " 0";
  Decimal d = ExactDecimal(std::fabs(v));
  RoundAt(d, 16);  // the exact value to 16 digits, half up
  RemoveTrailingZeros(d);
  RoundAt(d, 7);  // then 7 digits by the 8th
  RemoveTrailingZeros(d);

  const int n = static_cast<int>(d.digits.size());
  const int e = d.power;
  std::string text(1, v < 0 ? '-' : ' ');
  if (e >= -7 && n + e <= 7) {
    if (n + e <= 0) {
      text += '.';
      text.append(static_cast<std::size_t>(-(n + e)), '0');
      text += d.digits;
    } else if (n + e < n) {
      const auto before = static_cast<std::size_t>(n + e);
      text.append(d.digits, 0, before);
      text += '.';
      text.append(d.digits, before);
    } else {
      text += d.digits;
      text.append(static_cast<std::size_t>(e), '0');
    }
    return text;
  }
  text += d.digits[0];
  if (n > 1) {
    text += '.';
    text.append(d.digits, 1);
  }
  const int x = e + n - 1;
  text += x < 0 ? "E-" : "E+";
  const std::string magnitude = std::to_string(x < 0 ? -x : x);
  if (magnitude.size() < 2) text += '0';
  text += magnitude;
  return text;
}

}  // namespace velm::number_text_oracle

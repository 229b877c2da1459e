// The number rules under arbitrary input: ParseNumber, then ToSingle and
// NumberText, and the rounding helpers.
//
// The first byte chooses what the rest is:
//   0  a raw text for ParseNumber
//   1  a text over the characters a numeric field and an exponent can hold
//      (each byte picks one of "0123456789.-+eEdD", blank, tab, CR, LF)
//   2  an 80-bit long double (10 bytes) for ToSingle, RoundToInteger,
//      RoundToLong and Floor, then two 32-bit integers for LongRemainder
//   3  the 4 bytes of a single for NumberText
//
// The checks (each returns the first fault found, or the empty text):
//   - ParseNumber equals, bit for bit, a reference written here from the
//     typed-number rules (255 examined characters, ignored blanks, one sign,
//     18 significant digits, exponent capped at 32767), whose decimal value
//     strtod rounds to the nearest double; it overflows exactly when the
//     reference's value is beyond the largest double. No other error.
//   - ToSingle of any value equals the hardware's round-to-nearest-even
//     conversion, and raises error 6 exactly from 2^128 - 2^103 up.
//   - NumberText of a finite single v has its form: the sign position ("-"
//     exactly when v < 0, else a blank), then either "0" (only for zero), a
//     fixed form with at most 7 digits before and 7 after the point, at most
//     7 significant digits, no 0 before the point, no trailing zero after
//     it and no point at the end, or an exponent form d[.dddddd]E+xx used
//     only where the fixed form cannot hold the digits; 2 to 13 characters,
//     never a trailing blank.
//   - NumberText parses back: r = ParseNumber(NumberText(v)) satisfies
//     |r - v| <= half a unit in the 7th significant digit of v, plus the
//     16-digit pre-rounding (10^(E-15)) and the double's own rounding
//     (|r| * 2^-53); ToSingle(r) lies within that plus half a single's ulp.
//   - RoundToInteger and RoundToLong are nearest-even within their ranges
//     and raise error 6 outside them; Floor is the floor; LongRemainder is
//     the truncated remainder (INT32_MIN and -1 give 0), error 11 for 0.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "errors/errors.h"
#include "fuzz_input.h"
#include "keys_editor_check.h"  // Hex
#include "numbers/numbers.h"

namespace velm::fuzz {

struct ReferenceNumber {
  bool overflow = false;
  double value = 0;
};

// Returns the value of a typed number text by the typed-number rules, kept
// deliberately plain: filter, then read sign, mantissa and exponent.
inline ReferenceNumber ReferenceParseNumber(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() &&
         (text[start] == ' ' || text[start] == '\t' || text[start] == '\n')) {
    ++start;
  }
  std::string chars;
  for (const char c : text.substr(start, 255)) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') chars += c;
  }
  std::size_t i = 0;
  const auto at = [&chars](std::size_t k) { return k < chars.size() ? chars[k] : '\0'; };
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };

  bool negative = false;
  if (at(i) == '-') {
    negative = true;
    ++i;
  } else if (at(i) == '+') {
    ++i;
  }
  std::string digits;  // significant digits, at most 18
  long scale = 0;      // the value is digits * 10^scale
  bool point = false;
  for (;; ++i) {
    const char c = at(i);
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (!is_digit(c)) break;
    if (digits.empty() && c == '0') {
      if (point) --scale;
    } else if (digits.size() < 18) {
      digits += c;
      if (point) --scale;
    } else if (!point) {
      ++scale;
    }
  }
  long exponent = 0;
  const char letter = at(i);
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    ++i;
    bool exponent_negative = false;
    if (at(i) == '-') {
      exponent_negative = true;
      ++i;
    } else if (at(i) == '+') {
      ++i;
    }
    for (; is_digit(at(i)); ++i) {
      exponent = exponent * 10 + (at(i) - '0');
      if (exponent > 32767) exponent = 32767;
    }
    if (exponent_negative) exponent = -exponent;
  }
  if (digits.empty()) return {};
  const std::string decimal =
      (negative ? "-" : "") + digits + "e" + std::to_string(scale + exponent);
  errno = 0;
  const double v = std::strtod(decimal.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(v)) return {true, 0};
  return {false, v};
}

inline constexpr long double kSingleBound = 0x1.ffffffp+127L;  // 2^128 - 2^103

inline std::string Show(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// Returns the decimal exponent of the leading digit of the exact |v| (v != 0).
inline int DecimalExponent(float v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.30e", std::fabs(static_cast<double>(v)));
  return std::atoi(std::strchr(text, 'e') + 1);
}

// Returns the fault of the form of t = NumberText(v), or the empty text.
inline std::string CheckNumberTextForm(float v, const std::string& t) {
  const std::string where = "NumberText(" + Show(static_cast<double>(v)) + ") = \"" + t + "\": ";
  if (t.size() < 2 || t.size() > 13) return where + "length";
  if (t[0] != (v < 0 ? '-' : ' ')) return where + "sign position";
  if (t.back() == ' ') return where + "trailing blank";
  const std::string body = t.substr(1);
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (body == "0") return v == 0 ? std::string() : where + "0 for a nonzero value";
  if (v == 0) return where + "zero not written as 0";

  const std::size_t e_at = body.find('E');
  if (e_at != std::string::npos) {
    const std::string mantissa = body.substr(0, e_at);
    const std::string power = body.substr(e_at + 1);
    if (mantissa.empty() || mantissa[0] < '1' || mantissa[0] > '9') return where + "mantissa";
    std::size_t n = 1;
    if (mantissa.size() > 1) {
      if (mantissa[1] != '.' || mantissa.size() < 3 || mantissa.back() == '0') {
        return where + "mantissa";
      }
      for (std::size_t k = 2; k < mantissa.size(); ++k) {
        if (!digit(mantissa[k])) return where + "mantissa";
      }
      n = mantissa.size() - 1;
    }
    if (n > 7) return where + "more than 7 digits";
    if (power.size() != 3 || (power[0] != '+' && power[0] != '-') || !digit(power[1]) ||
        !digit(power[2])) {
      return where + "exponent";
    }
    const int x = (power[0] == '-' ? -1 : 1) * std::atoi(power.c_str() + 1);
    const int e = x - static_cast<int>(n) + 1;
    if (e >= -7 && static_cast<int>(n) + e <= 7) return where + "exponent form where fixed fits";
    return {};
  }

  const std::size_t point = body.find('.');
  const std::string whole = body.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : body.substr(point + 1);
  for (const char c : whole + fraction) {
    if (!digit(c)) return where + "character";
  }
  if (point != std::string::npos && (fraction.empty() || fraction.back() == '0')) {
    return where + "point or trailing zero";
  }
  if (!whole.empty() && whole[0] == '0') return where + "0 before the point";
  if (whole.size() > 7 || fraction.size() > 7) return where + "too many places";
  std::string significant = whole + fraction;
  significant.erase(0, significant.find_first_not_of('0'));
  if (fraction.empty()) significant.erase(significant.find_last_not_of('0') + 1);
  if (significant.size() > 7) return where + "more than 7 significant digits";
  return {};
}

// Returns the fault of NumberText(v) for a finite single v: its form, and
// how it parses back.
inline std::string CheckNumberText(float v) {
  const std::string t = NumberText(v);
  std::string fault = CheckNumberTextForm(v, t);
  if (!fault.empty()) return fault;
  double r = 0;
  try {
    r = ParseNumber(t);
  } catch (const RunTimeError& e) {
    return "ParseNumber(\"" + t + "\") raised error " + std::to_string(e.code());
  }
  if (v == 0) return r == 0 ? std::string() : "\"" + t + "\" parses back as " + Show(r);
  const int exponent = DecimalExponent(v);
  const long double bound = 0.5L * std::pow(10.0L, exponent - 6) * (1 + 1e-12L) +
                            std::pow(10.0L, exponent - 15) +
                            std::fabs(static_cast<long double>(r)) * 0x1p-53L;
  const long double miss = std::fabs(static_cast<long double>(r) - static_cast<long double>(v));
  if (!(miss <= bound)) {
    return "\"" + t + "\" parses back as " + Show(r) + ", " + Show(static_cast<double>(miss)) +
           " away from " + Show(static_cast<double>(v));
  }
  float s = 0;
  try {
    s = ToSingle(Widen(r));
  } catch (const RunTimeError&) {
    return "ToSingle of the parsed-back \"" + t + "\" overflows";
  }
  const float next = std::nextafter(std::fabs(s), std::numeric_limits<float>::infinity());
  const long double half_ulp = (Widen(next) - Widen(std::fabs(s))) / 2;
  const long double single_miss =
      std::fabs(static_cast<long double>(s) - static_cast<long double>(v));
  if (!(single_miss <= bound + half_ulp)) {
    return "\"" + t + "\" stores back as " + Show(static_cast<double>(s)) + ", away from " +
           Show(static_cast<double>(v));
  }
  return {};
}

// Returns the fault of ToSingle(x) against the hardware conversion.
inline std::string CheckToSingle(long double x, float& stored, bool& overflowed) {
  overflowed = false;
  const bool expect_overflow = !(std::fabs(x) < kSingleBound);
  try {
    stored = ToSingle(x);
  } catch (const RunTimeError& e) {
    overflowed = true;
    if (e.code() == code::kOverflow && expect_overflow) return {};
    return "ToSingle(" + Show(static_cast<double>(x)) + ") raised error " +
           std::to_string(e.code());
  }
  if (expect_overflow) return "ToSingle(" + Show(static_cast<double>(x)) + ") did not overflow";
  const float expected = static_cast<float>(x);
  if (stored != expected) {
    return "ToSingle(" + Show(static_cast<double>(x)) + ") = " + Show(static_cast<double>(stored)) +
           ", nearest is " + Show(static_cast<double>(expected));
  }
  return {};
}

inline std::string CheckText(std::string_view text) {
  const ReferenceNumber expected = ReferenceParseNumber(text);
  double parsed = 0;
  try {
    parsed = ParseNumber(text);
  } catch (const RunTimeError& e) {
    if (e.code() == code::kOverflow && expected.overflow) return {};
    return "ParseNumber([" + Hex(text) + "]) raised error " + std::to_string(e.code());
  }
  if (expected.overflow) {
    // Just above the largest double the nearest double is still the largest.
    if (std::fabs(parsed) == std::numeric_limits<double>::max()) return {};
    return "ParseNumber([" + Hex(text) + "]) = " + Show(parsed) + ", expected an overflow";
  }
  if (std::bit_cast<std::uint64_t>(parsed) != std::bit_cast<std::uint64_t>(expected.value)) {
    return "ParseNumber([" + Hex(text) + "]) = " + Show(parsed) + ", expected " +
           Show(expected.value);
  }
  float v = 0;
  bool overflowed = false;
  std::string fault = CheckToSingle(Widen(parsed), v, overflowed);
  if (!fault.empty() || overflowed) return fault;
  return CheckNumberText(v);
}

inline std::string CheckRounding(long double x) {
  if (std::isnan(x)) return {};
  float stored = 0;
  bool overflowed = false;
  std::string fault = CheckToSingle(x, stored, overflowed);
  if (!fault.empty()) return fault;
  if (std::isinf(x)) return {};
  const std::string where = "(" + Show(static_cast<double>(x)) + ")";

  const long double nearest = std::nearbyint(x);  // nearest, ties to even
  const bool short_fits = nearest >= -32768.0L && nearest <= 32767.0L;
  try {
    const std::int16_t i = RoundToInteger(x);
    if (!short_fits || static_cast<long double>(i) != nearest) return "RoundToInteger" + where;
  } catch (const RunTimeError& e) {
    if (short_fits || e.code() != code::kOverflow) return "RoundToInteger" + where + " raised";
  }
  const bool long_fits = nearest >= -2147483648.0L && nearest <= 2147483647.0L;
  try {
    const std::int32_t i = RoundToLong(x);
    if (!long_fits || static_cast<long double>(i) != nearest) return "RoundToLong" + where;
  } catch (const RunTimeError& e) {
    if (long_fits || e.code() != code::kOverflow) return "RoundToLong" + where + " raised";
  }
  if (Floor(x) != std::floor(x)) return "Floor" + where;
  return {};
}

inline std::string CheckRemainder(std::int32_t a, std::int32_t b) {
  const std::string where = "LongRemainder(" + std::to_string(a) + ", " + std::to_string(b) + ")";
  try {
    const std::int32_t r = LongRemainder(a, b);
    if (b == 0) return where + " did not raise";
    const std::int64_t expected = static_cast<std::int64_t>(a) % static_cast<std::int64_t>(b);
    if (r != expected) return where + " = " + std::to_string(r);
  } catch (const RunTimeError& e) {
    if (b != 0 || e.code() != code::kDivisionByZero) return where + " raised";
  }
  return {};
}

// Runs one input; returns the first fault found, or the empty text.
inline std::string CheckNumbers(const std::uint8_t* data, std::size_t size) {
  static constexpr std::string_view kNumberCharacters = "0123456789.-+eEdD \t\r\n";
  FuzzInput in(data, size);
  switch (in.Byte() % 4) {
    case 0:
      return CheckText(in.Rest());
    case 1: {
      std::string text = in.Rest();
      for (char& c : text)
        c = kNumberCharacters[static_cast<unsigned char>(c) % kNumberCharacters.size()];
      return CheckText(text);
    }
    case 2: {
      std::array<unsigned char, 16> bits{};
      const std::string bytes = in.Bytes(10);
      std::memcpy(bits.data(), bytes.data(), bytes.size());
      // The x87 format's explicit integer bit: set for every normal value, so
      // no unnormal (which the hardware refuses) is formed.
      const bool normal = (bits[8] | (bits[9] & 0x7F)) != 0;
      bits[7] = static_cast<unsigned char>(normal ? bits[7] | 0x80 : bits[7] & 0x7F);
      std::fill(bits.begin() + 10, bits.end(), static_cast<unsigned char>(0));
      std::string fault = CheckRounding(std::bit_cast<long double>(bits));
      if (!fault.empty()) return fault;
      std::array<unsigned char, 8> ints{};
      const std::string more = in.Bytes(8);
      std::memcpy(ints.data(), more.data(), more.size());
      const auto a = std::bit_cast<std::array<std::int32_t, 2>>(ints);
      return CheckRemainder(a[0], a[1]);
    }
    default: {
      std::array<unsigned char, 4> bits{};
      const std::string bytes = in.Bytes(4);
      std::memcpy(bits.data(), bytes.data(), bytes.size());
      const auto v = std::bit_cast<float>(bits);
      if (!std::isfinite(v)) return {};
      return CheckNumberText(v);
    }
  }
}

}  // namespace velm::fuzz

#include "numbers/numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

#include "errors/errors.h"
#include "number_text_oracle.h"

namespace velm {
namespace {

constexpr int kNoError = -1;

// Returns the code of the run-time error that f raises, or kNoError.
int ErrorCodeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const RunTimeError& e) {
    return e.code();
  }
  return kNoError;
}

std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }
float FromBits(std::uint32_t b) { return std::bit_cast<float>(b); }

// ---------------------------------------------------------------- NumberText

struct TextCase {
  float value;
  const char* text;
};

// Shapes of the text, rounding at the 8th digit, carries, the 7-place limits.
const TextCase kTextCases[] = {
    {1.0f, " 1"},
    {31.0f, " 31"},
    {2000.0f, " 2000"},
    {-5.0f, "-5"},
    {0.5f, " .5"},
    {19.5f, " 19.5"},
    {-0.01f, "-.01"},
    {0.001f, " .001"},
    {0.0f, " 0"},
    {-0.0f, " 0"},
    {1.2f, " 1.2"},  // 1.20000004768...: the 8th digit is 0
    {1.0f / 3.0f, " .3333333"},
    {2.0f / 3.0f, " .6666667"},  // 0.666666686...
    {1000000.0f, " 1000000"},
    {1234567.0f, " 1234567"},
    {12345678.0f, " 1.234568E+07"},  // 8 integer digits force the exponent form
    {10000000.0f, " 1E+07"},
    {1e-5f, " .00001"},
    {1e-7f, " .0000001"},
    {1.2e-7f, " 1.2E-07"},  // would need 8 places
    {0.0000012f, " .0000012"},
    {0.01234567f, " 1.234567E-02"},
    {0.1234567f, " .1234567"},
    {0.099999994f, " 9.999999E-02"},  // 8 places again
    // Halves at the 8th digit round up, not to even.
    {1234566.5f, " 1234567"},
    {1234567.5f, " 1234568"},
    // Carries.
    {4.9999995f, " 5"},              // 4.99999952316...: through every digit
    {99999.9921875f, " 99999.99"},   // 8th digit 2
    {16777217.0f, " 1.677722E+07"},  // stored as 16777216
    {1e38f, " 1E+38"},               // 9.99999968e37: the carry raises the exponent
    {9999998976.0f, " 9.999999E+09"},
    // Negatives: no blank before the minus sign.
    {-1234567.0f, "-1234567"},
    {-12345678.0f, "-1.234568E+07"},
    // Extremes.
    {FromBits(0x00000001), " 1.401298E-45"},  // smallest subnormal
    {FromBits(0x007FFFFF), " 1.175494E-38"},  // largest subnormal
    {FromBits(0x00800000), " 1.175494E-38"},  // smallest normal
    {FLT_MAX, " 3.402823E+38"},
    {-FLT_MAX, "-3.402823E+38"},
};

TEST(NumberText, TableOfShapesRoundingAndCarries) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumberText(c.value), c.text);
  }
}

// The reference used by the exhaustive checker must itself give the texts
// above, or a sweep against it would prove nothing.
TEST(NumberText, ReferenceAgreesWithTheTable) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(number_text_oracle::NumberText(c.value), c.text);
  }
}

TEST(NumberText, MatchesReferenceAcrossEveryBinade) {
  // A few values from each binade, both signs, with the text invariants.
  for (std::uint32_t b = 1; b < 0x7F800000u; b += 0x00012345u) {
    for (const float v : {FromBits(b), -FromBits(b)}) {
      SCOPED_TRACE(testing::Message() << std::hex << Bits(v));
      const std::string text = NumberText(v);
      EXPECT_EQ(text, number_text_oracle::NumberText(v));
      EXPECT_GE(text.size(), 2u);
      EXPECT_LE(text.size(), 13u);
      EXPECT_NE(text.back(), ' ');
    }
  }
}

// ---------------------------------------------------------------- ParseNumber

struct ParseCase {
  const char* text;
  double value;
};

TEST(ParseNumber, TableOfTypedTexts) {
  const ParseCase cases[] = {
      {"", 0.0},
      {"      ", 0.0},
      {"-", 0.0},
      {".", 0.0},
      {"1-2", 1.0},
      {"1.2.3", 1.2},
      {"1 2", 12.0},  // December
      {"1 99", 199.0},
      {" 12", 12.0},
      {"-.5", -0.5},
      {"- 1 2 . 5", -12.5},
      {"\t1\r\n2\r", 12.0},
      {"--5", 0.0},  // the second minus ends the number before any digit
      {"+-5", 0.0},
      {"+5", 5.0},
      {"..5", 0.0},
      {".5.5", 0.5},
      {"0012", 12.0},
      {"5.", 5.0},
      {".000125", 0.000125},
      {"12abc", 12.0},
      {"2000", 2000.0},
      {"0.99999999", 0.99999999},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseNumber(c.text), c.value);
  }
}

TEST(ParseNumber, ExponentLettersSignsAndBlanks) {
  const ParseCase cases[] = {
      {"1E3", 1000.0},
      {"1e3", 1000.0},
      {"1D3", 1000.0},
      {"2d2", 200.0},
      {"1E+2", 100.0},
      {"1d-2", 0.01},
      {"1 E 2", 100.0},
      {"1E- 2", 0.01},
      {"1E", 1.0},
      {"1E-", 1.0},
      {"1e+-2", 1.0},
      {"1E2.5", 100.0},
      {"1.5E1", 15.0},
      {"E5", 0.0},
      {"1.2.E3", 1.2},
      {"-2.5e-1", -0.25},
      {"1E308", 1e308},
      {"1E-400", 0.0},
      {"-1E-400", 0.0},
      {"1E-999999999999", 0.0},
      {"4.9406564584124654E-324", std::numeric_limits<double>::denorm_min()},
      {"1.7976931348623157E308", std::numeric_limits<double>::max()},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseNumber(c.text), c.value);
  }
}

TEST(ParseNumber, NoNonZeroDigitGivesPlusZero) {
  for (const char* text : {"-", "-0", "-0.000", "- 0 . 0", "-.", "-0E5", "", "-x"}) {
    SCOPED_TRACE(text);
    const double v = ParseNumber(text);
    EXPECT_EQ(v, 0.0);
    EXPECT_FALSE(std::signbit(v));
  }
}

TEST(ParseNumber, BeyondTheLargestDoubleIsOverflow) {
  for (const char* text :
       {"1.8E308", "-1.8E308", "1E99999", "1E999999999999999999999", "1.7976931348623159E308"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ErrorCodeOf([&] { ParseNumber(text); }), code::kOverflow);
  }
}

TEST(ParseNumber, EighteenSignificantDigitsThenScaleOrTruncate) {
  // 2^73 + 2^20 + 1: its first 18 digits alone lie below the midpoint
  // 2^73 + 2^20, so it gives 2^73, where all 22 digits would give 2^73 + 2^21.
  EXPECT_EQ(ParseNumber("9444732965739291475969"), std::ldexp(1.0, 73));
  // 2^53 + 1 exactly is a tie and goes to even; the 19th digit after it is
  // dropped, not used to break the tie.
  EXPECT_EQ(ParseNumber("9007199254740993.0000001"), std::ldexp(1.0, 53));
  // Leading zeros are not significant, after the point either: 21 of them
  // still leave room for the digits that follow.
  EXPECT_EQ(ParseNumber("000.0000000000000000000001234"), 1.234e-22);
  EXPECT_EQ(ParseNumber("0000000000000000000000012"), 12.0);
  // Later integer digits multiply by ten whatever they are.
  EXPECT_EQ(ParseNumber("1234567890123456789"), 1234567890123456780.0);
  EXPECT_EQ(ParseNumber("123456789012345678.9"), 123456789012345678.0);
  // 54 nines: about 1E+54, no failure yet.
  EXPECT_EQ(ParseNumber(std::string(54, '9')), 1e54);
}

// Returns the pieces joined (appending, rather than the + of a literal and a
// string, which g++ 12 warns about wrongly at -O3).
std::string Join(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces) text.append(piece);
  return text;
}

TEST(ParseNumber, ExaminesAtMost255CharactersFromTheFirstNonBlank) {
  const std::string zeros(254, '0');
  const std::string digits = Join({"1", zeros});  // 255 characters: 1E+254
  EXPECT_EQ(ParseNumber(digits), 1e254);
  EXPECT_EQ(ParseNumber(Join({digits, "0"})), 1e254);
  EXPECT_EQ(ParseNumber(Join({std::string(300, ' '), "\t\n", digits, "0"})), 1e254);
  // A carriage return is ignored but counts towards the 255.
  EXPECT_EQ(ParseNumber(Join({"\r", digits})), 1e253);
  // Blanks between digits count too.
  EXPECT_EQ(ParseNumber(Join({"1", std::string(254, ' '), "2"})), 1.0);
  EXPECT_EQ(ParseNumber(Join({"1", std::string(253, ' '), "2"})), 12.0);
}

// ---------------------------------------------------------------- ToSingle

TEST(ToSingle, OverflowBoundIsExactOnBothSides) {
  const long double bound = 0x1.ffffffp+127L;  // 2^128 - 2^103
  ASSERT_EQ(bound, std::ldexp(1.0L, 128) - std::ldexp(1.0L, 103));
  const long double below = std::nextafter(bound, 0.0L);
  EXPECT_EQ(Bits(ToSingle(below)), Bits(FLT_MAX));
  EXPECT_EQ(Bits(ToSingle(-below)), Bits(-FLT_MAX));
  EXPECT_EQ(ErrorCodeOf([&] { ToSingle(bound); }), code::kOverflow);
  EXPECT_EQ(ErrorCodeOf([&] { ToSingle(-bound); }), code::kOverflow);
  EXPECT_EQ(ErrorCodeOf([] { ToSingle(std::numeric_limits<long double>::infinity()); }),
            code::kOverflow);
}

TEST(ToSingle, TypedValuesAtTheSingleRange) {
  // 2^128 - 2^103 typed in full: its 18-digit mantissa rounds back to the bound.
  EXPECT_EQ(
      ErrorCodeOf([] { ToSingle(Widen(ParseNumber("340282356779733661637539395458142568448"))); }),
      code::kOverflow);
  EXPECT_EQ(ErrorCodeOf([] { ToSingle(Widen(ParseNumber("3.4028236E+38"))); }), code::kOverflow);
  EXPECT_EQ(ErrorCodeOf([] { ToSingle(Widen(ParseNumber(std::string(39, '9')))); }),
            code::kOverflow);
  EXPECT_EQ(ErrorCodeOf([] { ToSingle(Widen(ParseNumber(std::string(54, '9')))); }),
            code::kOverflow);
  EXPECT_EQ(Bits(ToSingle(Widen(ParseNumber(std::string(38, '9'))))), Bits(1e38f));
  EXPECT_EQ(Bits(ToSingle(Widen(ParseNumber("3.4028235E+38")))), Bits(FLT_MAX));
}

TEST(ToSingle, RoundsOnceToNearestEven) {
  EXPECT_EQ(Bits(ToSingle(Widen(ParseNumber("0.99999999")))), Bits(1.0f));
  EXPECT_EQ(Bits(ToSingle(Widen(ParseNumber("16777217")))), Bits(16777216.0f));  // tie, to even
  EXPECT_EQ(Bits(ToSingle(16777219.0L)), Bits(16777220.0f));                     // tie, to even
  // Just above the tie: rounding through a double first would land on the tie
  // and go down to 1.
  const long double above_tie = 1.0L + std::ldexp(1.0L, -24) + std::ldexp(1.0L, -60);
  EXPECT_EQ(Bits(ToSingle(above_tie)), Bits(1.0f + std::ldexp(1.0f, -23)));
}

TEST(ToSingle, TinyMagnitudesBecomeSubnormalOrZero) {
  const long double tiny = std::ldexp(1.0L, -149);
  EXPECT_EQ(Bits(ToSingle(tiny)), 0x00000001u);
  EXPECT_EQ(Bits(ToSingle(tiny * 0.75L)), 0x00000001u);
  EXPECT_EQ(Bits(ToSingle(tiny * 0.5L)), 0x00000000u);  // tie, to even
  EXPECT_EQ(Bits(ToSingle(tiny * 1.5L)), 0x00000002u);  // tie, to even
  EXPECT_EQ(ToSingle(1e-50L), 0.0f);
  EXPECT_EQ(Bits(ToSingle(Widen(ParseNumber("1E-400")))), 0x00000000u);
}

// ------------------------------------------------- RoundToInteger, RoundToLong

TEST(RoundToInteger, NearestWithTiesToEven) {
  const struct {
    long double x;
    std::int16_t r;
  } cases[] = {{0.5L, 0},         {1.5L, 2},         {2.5L, 2},           {3.5L, 4},
               {-0.5L, 0},        {-1.5L, -2},       {7.5L, 8},           {2.4999L, 2},
               {32767.4L, 32767}, {32766.5L, 32766}, {-32768.5L, -32768}, {-32767.5L, -32768}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.x));
    EXPECT_EQ(RoundToInteger(c.x), c.r);
  }
}

TEST(RoundToInteger, ResultOutside16BitsIsOverflow) {
  for (const long double x : {32767.5L, 32768.0L, -32768.51L, -32769.0L, 1e30L}) {
    SCOPED_TRACE(static_cast<double>(x));
    EXPECT_EQ(ErrorCodeOf([&] { RoundToInteger(x); }), code::kOverflow);
  }
}

TEST(RoundToLong, NearestWithTiesToEvenAndItsRange) {
  EXPECT_EQ(RoundToLong(2000.0L), 2000);
  EXPECT_EQ(RoundToLong(2.5L), 2);
  EXPECT_EQ(RoundToLong(-1.5L), -2);
  EXPECT_EQ(RoundToLong(2147483647.4L), 2147483647);
  EXPECT_EQ(RoundToLong(-2147483648.5L), -2147483647 - 1);
  for (const long double x : {2147483647.5L, 2147483648.0L, -2147483648.51L, -2147483649.0L}) {
    SCOPED_TRACE(static_cast<double>(x));
    EXPECT_EQ(ErrorCodeOf([&] { RoundToLong(x); }), code::kOverflow);
  }
}

// ---------------------------------------------------------------- Floor

TEST(Floor, TakesTheFullIntermediateValue) {
  EXPECT_EQ(Floor(2.75L), 2.0L);
  EXPECT_EQ(Floor(-0.5L), -1.0L);
  EXPECT_EQ(Floor(-3.0L), -3.0L);
  const float nearly_five = 4.9999995f;
  EXPECT_EQ(NumberText(nearly_five), " 5");
  EXPECT_EQ(Floor(static_cast<long double>(nearly_five)), 4.0L);
  // Below 5 by less than a single's unit: rounding to a single first would give 5.
  EXPECT_EQ(Floor(5.0L - std::ldexp(1.0L, -61)), 4.0L);
}

// ---------------------------------------------------------------- LongRemainder

TEST(LongRemainder, TakesTheSignOfTheDividend) {
  const struct {
    std::int32_t a, b, r;
  } cases[] = {{7, 4, 3},          {-7, 4, -3},           {7, -4, 3},          {-1, 4, -1},
               {-8, 4, 0},         {2000, 400, 0},        {1900, 100, 0},      {2023, 4, 3},
               {INT32_MIN, -1, 0}, {INT32_MIN, 400, -48}, {INT32_MAX, 100, 47}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " mod " << c.b);
    EXPECT_EQ(LongRemainder(c.a, c.b), c.r);
  }
}

TEST(LongRemainder, DivisorZeroIsDivisionByZero) {
  EXPECT_EQ(ErrorCodeOf([] { LongRemainder(7, 0); }), code::kDivisionByZero);
  EXPECT_EQ(ErrorCodeOf([] { LongRemainder(0, 0); }), code::kDivisionByZero);
}

}  // namespace
}  // namespace velm

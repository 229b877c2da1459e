// The extended codes of the console's key texts. An ordinary key is a key
// text of one character, its code; an extended key is a key text of two
// characters: code 0, then its extended code, as the PC keyboard numbers it.
// These are all the extended codes the key decoder gives.
#pragma once

#include <string>
#include <string_view>

namespace velm {

enum class ExtendedKey : unsigned char {
  kCtrl2 = 3,  // the NUL byte
  kShiftTab = 15,
  // Alt with a letter, by the rows of the keyboard.
  kAltQ = 16,
  kAltW = 17,
  kAltE = 18,
  kAltR = 19,
  kAltT = 20,
  kAltY = 21,
  kAltU = 22,
  kAltI = 23,
  kAltO = 24,
  kAltP = 25,
  kAltA = 30,
  kAltS = 31,
  kAltD = 32,
  kAltF = 33,
  kAltG = 34,
  kAltH = 35,
  kAltJ = 36,
  kAltK = 37,
  kAltL = 38,
  kAltZ = 44,
  kAltX = 45,
  kAltC = 46,
  kAltV = 47,
  kAltB = 48,
  kAltN = 49,
  kAltM = 50,
  kF1 = 59,
  kF2 = 60,
  kF3 = 61,
  kF4 = 62,
  kF5 = 63,
  kF6 = 64,
  kF7 = 65,
  kF8 = 66,
  kF9 = 67,
  kF10 = 68,
  kHome = 71,
  kUp = 72,
  kPageUp = 73,
  kLeft = 75,
  kRight = 77,
  kEnd = 79,
  kDown = 80,
  kPageDown = 81,
  kInsert = 82,
  kDelete = 83,
  kShiftF1 = 84,
  kShiftF2 = 85,
  kShiftF3 = 86,
  kShiftF4 = 87,
  kShiftF5 = 88,
  kShiftF6 = 89,
  kShiftF7 = 90,
  kShiftF8 = 91,
  kShiftF9 = 92,
  kShiftF10 = 93,
  kCtrlF1 = 94,
  kCtrlF2 = 95,
  kCtrlF3 = 96,
  kCtrlF4 = 97,
  kCtrlF5 = 98,
  kCtrlF6 = 99,
  kCtrlF7 = 100,
  kCtrlF8 = 101,
  kCtrlF9 = 102,
  kCtrlF10 = 103,
  kAltF1 = 104,
  kAltF2 = 105,
  kAltF3 = 106,
  kAltF4 = 107,
  kAltF5 = 108,
  kAltF6 = 109,
  kAltF7 = 110,
  kAltF8 = 111,
  kAltF9 = 112,
  kAltF10 = 113,
  kCtrlLeft = 115,
  kCtrlRight = 116,
  kCtrlEnd = 117,
  kCtrlPageDown = 118,
  kCtrlHome = 119,
  // Alt with a digit of the top row, 1 to 9, then 0.
  kAlt1 = 120,
  kAlt2 = 121,
  kAlt3 = 122,
  kAlt4 = 123,
  kAlt5 = 124,
  kAlt6 = 125,
  kAlt7 = 126,
  kAlt8 = 127,
  kAlt9 = 128,
  kAlt0 = 129,
  kAltMinus = 130,
  kAltEquals = 131,
  kCtrlPageUp = 132,
  kF11 = 133,
  kF12 = 134,
  kShiftF11 = 135,
  kShiftF12 = 136,
  kCtrlF11 = 137,
  kCtrlF12 = 138,
  kAltF11 = 139,
  kAltF12 = 140,
};

// Returns the extended code as a number.
constexpr int CodeOf(ExtendedKey key) { return static_cast<int>(key); }

// Returns the key text of an extended key: code 0, then its extended code.
inline std::string KeyText(ExtendedKey key) { return std::string{'\0', static_cast<char>(key)}; }

// Returns whether the key text is the extended key.
constexpr bool IsKey(std::string_view key_text, ExtendedKey key) {
  return key_text.size() == 2 && key_text[0] == '\0' &&
         static_cast<unsigned char>(key_text[1]) == static_cast<unsigned char>(key);
}

}  // namespace velm

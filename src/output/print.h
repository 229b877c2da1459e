// Print statements and output channels.
//
// A print statement goes to the screen (channel 0) or to an open file
// channel (1..255): its items in order (text, number, tab, formatted number),
// each followed by a separator; the end separator writes the channel's line
// end. An item names its channel (PrintText(rt, Channel::kFile1, ...)); the
// older form without a channel prints on the screen.
//
// A Runtime without a screen (has_screen false) drops every item on the
// screen channel: nothing is written and its print position stays 0.
//
// The screen channel has the console's width of 80 columns and the fit rule
// (a text that does not fit on the rest of the line starts a new line); its
// characters go to ScreenWrite. A file channel has no line width (255): its
// bytes go unchanged into a 512-byte buffer that is written to the host file
// once per full block and once at closing; the first write-out cuts a
// regular file to length 0. Its line end is CR LF.
//
// Every failure is a run-time error (errors/errors.h). The channels
// themselves are opened and closed through output/files.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "output/runtime.h"

namespace velm {

// An output channel: 0 is the screen, 1..255 a file channel; other numbers
// are given with static_cast.
enum class Channel : std::int16_t {
  kScreen = 0,
  kFile1 = 1,
};

enum class Separator {
  kContinue,  // the next item follows directly; nothing is written
  kEnd,       // a line end is written and the statement ends
};

// Items on a named channel; each behaves as its form on the screen below,
// less the fit rule on a file. Naming a file channel that is 0, above 255 or not open raises 52.
void PrintText(Runtime& rt, Channel channel, std::string_view text, Separator separator);
void PrintNumber(Runtime& rt, Channel channel, float value, Separator separator);
void PrintTab(Runtime& rt, Channel channel, std::int16_t column);
void PrintFormatted(Runtime& rt, Channel channel, std::string_view format, float value,
                    Separator separator);
// Returns the print position of the channel.
std::uint64_t PrintPosition(const Runtime& rt, Channel channel);

// Writes the text on the screen, then applies the separator. On the
// screen a line end comes first when the text does not fit on the rest of
// the line (not at print position 0). Raises a file error on a write-out.
void PrintText(Runtime& rt, std::string_view text, Separator separator);

// Writes NumberText of the value and one blank as a text item.
void PrintNumber(Runtime& rt, float value, Separator separator);

// Moves the print position to the column (1-based; below 1 counts as 1,
// modulo the channel's width), starting a new line first when the column is
// left of the print position. Always continues the statement.
void PrintTab(Runtime& rt, std::int16_t column);

// Writes the value through the format, then applies the separator; no fit
// rule. The run of "#" is a field of that many digit positions, every other
// character is written as it stands: "##   " writes 7 as " 7   ". The value
// is rounded to a whole number (ties to even) and written right-aligned, or
// in full after a "%" when it needs more positions ("%100   "). Raises error 5
// for a format without a "#".
void PrintFormatted(Runtime& rt, std::string_view format, float value, Separator separator);

// Returns the one-byte text of the code. Raises error 5 for a code outside
// 0..255.
std::string CharText(std::int16_t code);

// Returns the print position of the screen.
std::uint64_t PrintPosition(const Runtime& rt);

}  // namespace velm

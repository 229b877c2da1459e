// Print statements and output channels.
//
// A print statement goes to the screen (channel 0) or to an open file
// channel (1..255): optionally SelectFileChannel, then its items in order
// (text, number, tab, formatted number), each followed by a separator. The
// end separator writes the channel's line end and returns the current
// channel to the screen; a statement whose last item continues is closed by
// EndStatement.
//
// The screen channel has the console's width of 80 columns and the fit rule
// (a text that does not fit on the rest of the line starts a new line); its
// characters go to ScreenWrite. A file channel has no line width (255): its
// bytes go unchanged into a 512-byte buffer that is written to the host file
// once per full block and once at closing; the first write-out cuts a
// regular file to length 0. Its line end is CR LF.
//
// Every failure is a run-time error (console/errors.h).
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace velm {

inline constexpr std::size_t kFileBufferSize = 512;
inline constexpr std::uint8_t kFileWidth = 255;  // no line width on a file channel
inline constexpr std::int16_t kLastChannel = 255;

enum class Separator {
  kContinue,  // the next item follows directly; nothing is written
  kEnd,       // a line end is written and the statement ends
};

// The host calls behind file channels. Each behaves as its POSIX namesake
// (open, write, ftruncate, close): -1 with errno set on failure. The base
// class makes the real calls; tests derive from it to report faults that a
// real device cannot be made to give (a lock violation, a missing medium).
class FileHost {
 public:
  virtual ~FileHost() = default;
  virtual int Open(const char* path, int flags, mode_t mode);
  virtual ssize_t Write(int fd, const void* data, std::size_t size);
  virtual int Truncate(int fd, off_t length);
  virtual int Close(int fd);
};

// An open file channel.
struct FileChannel {
  std::uint8_t number = 0;  // 1..255
  std::string full_name;    // the resolved path, to refuse the same file on two channels
  int fd = -1;              // the host file, open for writing
  std::array<char, kFileBufferSize> buffer{};
  std::uint16_t fill = 0;           // bytes waiting in buffer
  std::uint8_t print_position = 0;  // CR sets 0; every byte >= 32 adds 1, modulo 256
  std::uint8_t width = kFileWidth;
  bool truncate_pending = true;  // the first write-out cuts the file to length 0
  bool is_regular = false;       // only a regular file is cut; devices and FIFOs are not
};

// All output state of a run: the console, the open file channels and the
// statement in progress.
struct Runtime {
  Console console;
  // files[n] is channel n when open; files[0] is never used (0 is the screen).
  std::array<std::unique_ptr<FileChannel>, kLastChannel + 1> files;
  std::int16_t current = 0;  // channel of the statement in progress; 0 = screen
  // The host calls for file channels; null means the real host.
  FileHost* file_host = nullptr;
};

// Sends the rest of the current statement to file channel n. Raises error 52
// when n is 0, above 255 or not open.
void SelectFileChannel(Runtime& rt, std::int16_t n);

// Writes the text on the current channel, then applies the separator. On the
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

// Ends a statement whose last item continued; writes nothing.
void EndStatement(Runtime& rt);

// Drops the statement in progress without a line end: the next output goes
// to the screen.
void DropStatement(Runtime& rt);

// Returns the one-byte text of the code. Raises error 5 for a code outside
// 0..255.
std::string CharText(std::int16_t code);

// Returns the print position of the current channel.
std::uint64_t PrintPosition(const Runtime& rt);

// Opens the named file for output as channel n, creating it when it does not
// exist; an existing file keeps its content until the first write-out.
// Raises 52 (empty name, n outside 1..255), 55 (n open, or the same file open
// on another channel), 64 (naming rules, too long), 68 (device name,
// unreadable current directory) or the host's refusal (53, 67, 70, 75, 76...).
void OpenForOutput(Runtime& rt, std::string_view name, std::int16_t n);

// Writes out and closes the listed open channels, all open ones when the
// list is empty; numbers that are not open are skipped. Afterwards the
// current channel is the screen. A failure frees the failing channel first,
// then raises (57, 61, 70, 75); the channels not yet closed stay open.
void CloseChannels(Runtime& rt, std::span<const std::int16_t> list = {});

}  // namespace velm

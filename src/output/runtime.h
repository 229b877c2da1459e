// The run-wide state of the dialogue: the console, the table of open file
// channels and the print statement in progress. One Runtime is created where
// the run starts and passed by reference to everything that prints.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/screen.h"

namespace velm {

inline constexpr std::size_t kFileBufferSize = 512;
inline constexpr std::uint8_t kFileWidth = 255;  // no line width on a file channel
inline constexpr std::int16_t kLastChannel = 255;

// The host calls behind file channels. Each behaves as its POSIX namesake
// (openat, write, ftruncate, close): -1 with errno set on failure. The base
// class makes the real calls; tests derive from it to report faults that a
// real device cannot be made to give (a lock violation, a missing medium).
class FileHost {
 public:
  virtual ~FileHost() = default;
  virtual int OpenAt(int folder, const char* name, int flags, mode_t mode);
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
  std::uint64_t bytes_put = 0;      // every byte put on the channel since it opened
  std::uint8_t width = kFileWidth;
  bool truncate_pending = true;  // the first write-out cuts the file to length 0
  bool is_regular = false;       // only a regular file is cut; devices and FIFOs are not
};

// All output state of a run: the console, the open file channels and the
// statement in progress.
struct Runtime {
  // False for a run without a screen (the command-line mode): the console is
  // never touched, and statements on the screen channel write nothing.
  bool has_screen = true;
  Console console;
  // files[n] is channel n when open; files[0] is never used (0 is the screen).
  std::array<std::unique_ptr<FileChannel>, kLastChannel + 1> files;
  // The host calls for file channels; null means the real host.
  FileHost* file_host = nullptr;
  // The files the run reads (the calendars of --events), by device and
  // inode: a channel opened on one of them is refused as a file already
  // open, so that the run never cuts what it reads.
  std::vector<std::pair<dev_t, ino_t>> read_files;
};

}  // namespace velm

// The document's bytes on their way to the descriptor: gathered into blocks
// of 64 KiB, since the PDF surface hands over its output in pieces of a few
// bytes each, and written with the reason of the first failure kept.
#pragma once

#include <cairo.h>

#include <string>

namespace velm::pdf {

class OutputStream {
 public:
  explicit OutputStream(int fd) : fd_(fd) {}

  // The surface's write function; closure is the OutputStream. Returns
  // CAIRO_STATUS_WRITE_ERROR after a failed write, and for every write after
  // it.
  static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length);

  // Writes what is gathered. Returns false after a failure (error() tells
  // which).
  bool Flush();

  // The errno value of the first failed write, 0 when none failed.
  int error() const { return error_; }

 private:
  static constexpr std::size_t kBlock = 64 * 1024;

  int fd_;
  int error_ = 0;
  std::string pending_;
};

}  // namespace velm::pdf

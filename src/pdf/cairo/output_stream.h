// The document's bytes on their way to the descriptor: the PDF surface hands
// over its output in pieces of a few bytes each, which a BlockWriter
// (host/descriptor.h) gathers into blocks of 64 KiB, keeping the reason of
// the first failure.
#pragma once

#include <cairo.h>

#include "host/descriptor.h"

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
  bool Flush() { return blocks_.Flush(fd_); }

  // The errno value of the first failed write, 0 when none failed.
  int error() const { return blocks_.error(); }

 private:
  int fd_;
  BlockWriter blocks_;
};

}  // namespace velm::pdf

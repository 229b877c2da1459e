/*
 * Gathers the surface's bytes and writes them out once 64 KiB have piled up; a smaller remainder
 * waits for the caller's own Flush. After a failure nothing more is written.
 */
#include "pdf/cairo/output_stream.h"

#include <unistd.h>

#include <cerrno>

namespace velm::pdf {

cairo_status_t OutputStream::Write(void* closure, const unsigned char* data, unsigned int length) {
  auto& stream = *static_cast<OutputStream*>(closure);
  if (stream.error_ != 0) return CAIRO_STATUS_WRITE_ERROR;
  stream.pending_.append(reinterpret_cast<const char*>(data), length);
  if (stream.pending_.size() >= kBlock && !stream.Flush()) return CAIRO_STATUS_WRITE_ERROR;
  return CAIRO_STATUS_SUCCESS;
}

bool OutputStream::Flush() {
  if (error_ != 0) return false;
  std::size_t done = 0;
  // The descriptor may take fewer bytes than asked; done keeps the place.
  while (done < pending_.size()) {
    const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes sets no errno, so EIO is recorded rather than looping forever.
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  pending_.clear();
  return true;
}

}  // namespace velm::pdf

/*
 * Passes the PDF surface's output to the block writer and turns a failed write into cairo's write
 * error status.
 */
#include "pdf/cairo/output_stream.h"

#include <string_view>

namespace velm::pdf {

cairo_status_t OutputStream::Write(void* closure, const unsigned char* data, unsigned int length) {
  auto& stream = *static_cast<OutputStream*>(closure);
  const std::string_view bytes(reinterpret_cast<const char*>(data), length);
  return stream.blocks_.Write(stream.fd_, bytes) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace velm::pdf

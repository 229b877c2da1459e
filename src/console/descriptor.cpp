/*
 * Repeats write, dropping from the view what each call took, until nothing is left.
 */
#include "console/descriptor.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace velm {

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd p {
        fd, POLLOUT, 0
      };
      // The result can be ignored, as the next write reports any error.
      poll(&p, 1, -1);
    } else {
      // A write that returns 0 sets no errno, which could leave a stale value.
      if (n == 0) errno = EIO;
      return false;
    }
  }
  return true;
}

}  // namespace velm

#include "flow/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace velm {

void TakeClosedStandardDescriptors() noexcept {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is fd itself, the lower ones being open.
    // Without /dev/null (a bare chroot) the root folder serves the same end.
    int taken = open("/dev/null", O_PATH);
    if (taken < 0) taken = open("/", O_PATH);
    if (taken >= 0 && taken != fd) {
      dup2(taken, fd);
      close(taken);
    }
  }
}

}  // namespace velm

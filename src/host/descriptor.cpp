#include "host/descriptor.h"

#include <linux/magic.h>
#include <poll.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace velm {
namespace {

bool OnFileSystemOf(int fd, bool sys_too) {
  struct statfs info {};
  return fstatfs(fd, &info) == 0 &&
         (info.f_type == PROC_SUPER_MAGIC || (sys_too && info.f_type == SYSFS_MAGIC));
}

}  // namespace

bool InProc(int fd) { return OnFileSystemOf(fd, false); }

bool InKernelFileSystem(int fd) { return OnFileSystemOf(fd, true); }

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
      poll(&p, 1, -1);
    } else {
      if (n == 0) errno = EIO;
      return false;
    }
  }
  return true;
}

}  // namespace velm

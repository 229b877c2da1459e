/*
 * Recognises kernel file systems by the type number fstatfs gives for an open descriptor.
 */
#include "host/descriptor.h"

#include <linux/magic.h>
#include <poll.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace velm {
namespace {

// A failed fstatfs yields false, the same answer as an ordinary file system.
bool OnFileSystemOf(int fd, bool sys_too) {
  struct statfs info {};
  return fstatfs(fd, &info) == 0 &&
         (info.f_type == PROC_SUPER_MAGIC || (sys_too && info.f_type == SYSFS_MAGIC));
}

}  // namespace

bool InProc(int fd) { return OnFileSystemOf(fd, false); }

bool InKernelFileSystem(int fd) { return OnFileSystemOf(fd, true); }

}  // namespace velm

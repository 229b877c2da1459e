// File descriptors, for every part of velm that opens or writes one: the
// owner that closes it, the retry of a call a signal interrupted, the test
// for the kernel's own file systems, and writing to standard output or
// standard error.
#pragma once

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <utility>

namespace velm {

// An open descriptor, closed when it goes; -1 holds none.
class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) : fd_(fd) {}
  OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.fd_, -1));
    return *this;
  }
  ~OwnedFd() { Reset(); }

  int get() const { return fd_; }
  // Gives the descriptor up to the caller, who closes it.
  int Release() { return std::exchange(fd_, -1); }
  // Closes the descriptor held, if any, and holds fd instead.
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// Calls call() again for as long as it fails with EINTR; returns its last
// result (a negative one with errno set on any other failure).
template <typename Call>
auto RetryInterrupted(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}

// Returns whether the descriptor is on /proc, whose files and links are the
// kernel's own (a link there leads where only the kernel knows).
bool InProc(int fd);

// Returns whether the descriptor is on /proc or /sys, where nothing can be
// created beside a file and every file is the kernel's.
bool InKernelFileSystem(int fd);

// Writes all of data to fd, retrying partial writes, EINTR and EAGAIN (after
// waiting until fd can take more). Returns false on any other failure, with
// errno set by the write that failed (EIO for a write that took nothing).
// Inline, so that the modules write as velm does.
inline bool WriteAll(int fd, std::string_view data) {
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

// Bytes on their way to a descriptor, gathered into blocks of 64 KiB so that
// writers handing over a few bytes at a time (a print channel's blocks, a
// PDF surface's pieces) cost one write a block. After a failure every call
// fails, and error() keeps the first failure's errno value.
class BlockWriter {
 public:
  static constexpr std::size_t kBlock = 64 * 1024;

  // Adds the bytes, writing to fd once a block is full. Returns false after
  // a failure.
  bool Write(int fd, std::string_view data) {
    if (error_ != 0) return false;
    pending_.append(data);
    return pending_.size() < kBlock || Flush(fd);
  }

  // Writes what is gathered to fd. Returns false after a failure.
  bool Flush(int fd) {
    if (error_ != 0) return false;
    if (!WriteAll(fd, pending_)) {
      error_ = errno;
      return false;
    }
    pending_.clear();
    return true;
  }

  // The errno value of the first failed write, 0 when none failed.
  int error() const { return error_; }

 private:
  std::string pending_;
  int error_ = 0;
};

}  // namespace velm

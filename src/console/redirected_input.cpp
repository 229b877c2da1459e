#include "console/redirected_input.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velm {

RedirectedInput::~RedirectedInput() {
  GiveBack();
  for (const int fd : look_) {
    if (fd >= 0) close(fd);
  }
}

void RedirectedInput::Classify() {
  struct stat st {};
  kind_ = Kind::kBytes;
  if (fstat(fd_, &st) != 0) return;
  if (S_ISREG(st.st_mode) && lseek(fd_, 0, SEEK_CUR) >= 0) {
    kind_ = Kind::kFile;
  } else if (S_ISFIFO(st.st_mode) && pipe2(look_, O_CLOEXEC) == 0) {
    kind_ = Kind::kPipe;
  }
  if (kind_ != Kind::kBytes) block_ = std::make_unique_for_overwrite<unsigned char[]>(kBlock);
}

RedirectedInput::Result RedirectedInput::Next(unsigned char& byte, bool readable) {
  if (used_ < length_) {
    byte = block_[used_++];
    return Result::kByte;
  }
  if (kind_ == Kind::kUnknown) Classify();
  switch (kind_) {
    case Kind::kFile:
      return NextFromFile(byte);
    case Kind::kPipe:
      return NextFromPipe(byte);
    default:
      return NextByte(byte, readable);
  }
}

RedirectedInput::Result RedirectedInput::NextFromFile(unsigned char& byte) {
  for (;;) {
    const ssize_t n = read(fd_, block_.get(), kBlock);
    if (n > 0) {
      length_ = static_cast<std::size_t>(n);
      used_ = 1;
      byte = block_[0];
      return Result::kByte;
    }
    used_ = length_ = 0;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Result::kWait;
    return Result::kEnded;
  }
}

// The block looked at has been used up: its bytes are taken from the pipe,
// then the next block is looked at.
RedirectedInput::Result RedirectedInput::NextFromPipe(unsigned char& byte) {
  if (!TakeUsed()) return Result::kEnded;
  for (;;) {
    const ssize_t n = tee(fd_, look_[1], kBlock, SPLICE_F_NONBLOCK);
    if (n == 0) return Result::kEnded;  // empty, and no writer left
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) return Result::kWait;
      // This pipe cannot be looked at: one byte per read from here on.
      kind_ = Kind::kBytes;
      return NextByte(byte, false);
    }
    std::size_t got = 0;
    while (got < static_cast<std::size_t>(n)) {
      const ssize_t r = read(look_[0], block_.get() + got, static_cast<std::size_t>(n) - got);
      if (r > 0) {
        got += static_cast<std::size_t>(r);
      } else if (r < 0 && errno == EINTR) {
        continue;
      } else {
        return Result::kEnded;
      }
    }
    length_ = got;
    used_ = 1;
    byte = block_[0];
    return Result::kByte;
  }
}

RedirectedInput::Result RedirectedInput::NextByte(unsigned char& byte, bool readable) {
  if (ready_ <= 0 && !readable) {
    int waiting = 0;
    // Without FIONREAD (a device), poll tells before every byte.
    if (ioctl(fd_, FIONREAD, &waiting) != 0 || waiting <= 0) return Result::kWait;
    ready_ = waiting;
  }
  for (;;) {
    const ssize_t n = read(fd_, &byte, 1);
    if (n == 1) {
      --ready_;
      return Result::kByte;
    }
    ready_ = 0;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Result::kWait;
    return Result::kEnded;
  }
}

// Takes from the pipe the bytes of the block looked at that were used; they
// are the first ones it holds. They are read into the block itself, whose
// bytes are done with. Returns false when that fails.
bool RedirectedInput::TakeUsed() noexcept {
  std::size_t left = used_;
  while (left > 0) {
    const ssize_t n = read(fd_, block_.get(), left);
    if (n > 0) {
      left -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  used_ = length_ = 0;
  return true;
}

void RedirectedInput::GiveBack() noexcept {
  if (kind_ == Kind::kFile && length_ > used_) {
    lseek(fd_, -static_cast<off_t>(length_ - used_), SEEK_CUR);
  } else if (kind_ == Kind::kPipe) {
    TakeUsed();
  }
  used_ = length_ = 0;
}

}  // namespace velm

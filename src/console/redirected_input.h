// Redirected standard input taken one byte (one key) at a time, without a
// system call for every byte where the kind of input allows, and without
// taking from the input more than was used: whatever velm did not use is
// still there for the next program that reads the same input.
//
//   A regular file is read in blocks; what was read ahead and not used is
//   given back at the end (lseek), as head does.
//   A pipe or FIFO is looked at a block at a time without taking anything
//   from it (tee into a pipe of velm's own); only the bytes used are taken
//   (read), before the next look and at the end.
//   Anything else (a socket, a device): one byte per read, the bytes known
//   to be waiting (FIONREAD) read without asking poll first.
//
// A run killed outright (SIGKILL) leaves a pipe's used bytes in it.
#pragma once

#include <cstddef>
#include <memory>

namespace velm {

class RedirectedInput {
 public:
  explicit RedirectedInput(int fd) : fd_(fd) {}
  ~RedirectedInput();
  RedirectedInput(const RedirectedInput&) = delete;
  RedirectedInput& operator=(const RedirectedInput&) = delete;

  enum class Result {
    kByte,   // the next byte was taken
    kWait,   // nothing can be had without waiting: wait until fd is readable
    kEnded,  // end of input, or a read error
  };

  // Takes the next byte when it can be had without waiting; readable says
  // that poll has just found fd readable, so that one read cannot wait.
  Result Next(unsigned char& byte, bool readable = false);

  // Gives back to the input what was taken ahead of use, and takes from a
  // pipe the bytes used; afterwards the input stands right after the last
  // byte Next returned. Idempotent.
  void GiveBack() noexcept;

 private:
  enum class Kind { kUnknown, kFile, kPipe, kBytes };
  static constexpr std::size_t kBlock = 64 * 1024;

  void Classify();
  Result NextFromFile(unsigned char& byte);
  Result NextFromPipe(unsigned char& byte);
  Result NextByte(unsigned char& byte, bool readable);
  bool TakeUsed() noexcept;

  int fd_;
  Kind kind_ = Kind::kUnknown;
  int look_[2] = {-1, -1};  // the pipe a pipe's bytes are looked at through
  // kBlock bytes once a block is read, left uninitialised: only the bytes a
  // read fills are ever touched, so a short input costs no block of memory.
  std::unique_ptr<unsigned char[]> block_;
  std::size_t used_ = 0;    // bytes of block_ returned by Next
  std::size_t length_ = 0;  // bytes in block_
  long ready_ = 0;          // bytes known to be waiting (kBytes)
};

}  // namespace velm

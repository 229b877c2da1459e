// A reader over a fuzzer's input bytes: takes bytes from the front and gives
// 0 once they run out, so every input, however short, is a valid run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velm::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool Empty() const { return at_ >= size_; }
  std::size_t Left() const { return at_ < size_ ? size_ - at_ : 0; }

  // Returns the next byte, or 0 when none is left.
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : std::uint8_t{0}; }

  // Returns the next n bytes (fewer when the input ends first).
  std::string Bytes(std::size_t n) {
    const std::size_t take = n < Left() ? n : Left();
    std::string out(reinterpret_cast<const char*>(data_ + at_), take);
    at_ += take;
    return out;
  }

  // Returns the rest of the input.
  std::string Rest() { return Bytes(Left()); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace velm::fuzz

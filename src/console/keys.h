// The key decoder: bytes from a Linux terminal, as they arrive, become the
// console's key texts: one character for an ordinary key, code 0 and the PC
// keyboard's extended code for an extended key.
//
// Time enters only through the now_ms arguments (any monotonic clock in
// milliseconds), so the decoder is a pure function of its inputs: a lone Esc
// becomes the Esc key once kEscTimeoutMs have passed with no further byte.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace velm {

// How long an Esc waits for the rest of an escape sequence.
inline constexpr int kEscTimeoutMs = 25;

struct KeyDecoder {
  std::string pending;           // bytes of an unfinished sequence or character
  std::int64_t pending_since_ms = 0;  // when the first pending byte arrived
};

// Decodes bytes that arrived at now_ms and appends the finished key texts to
// keys. An unfinished sequence stays pending.
void DecodeBytes(KeyDecoder& decoder, std::string_view bytes, std::int64_t now_ms,
                 std::deque<std::string>& keys);

// Lets time pass without input: once the timeout since the first pending byte
// has run out, what is pending is resolved (a lone Esc gives the Esc key).
void DecodeTimeout(KeyDecoder& decoder, std::int64_t now_ms, std::deque<std::string>& keys);

// Returns the milliseconds from now_ms until DecodeTimeout has something to
// resolve (0 when overdue), or -1 when nothing is pending.
int DecodeDeadline(const KeyDecoder& decoder, std::int64_t now_ms);

// Drops whatever is pending (type-ahead discarded before the key wait).
void DiscardPending(KeyDecoder& decoder);

}  // namespace velm

// File channels behind print statements: the bytes of a file channel, its
// 512-byte buffer and its write-out. Opening and closing are declared in
// console/print.h.
#pragma once

#include <string_view>

#include "console/print.h"

namespace velm {

// Puts the bytes into the channel's buffer, writing a full buffer out first,
// and keeps the channel's print position. On a failed write-out the channel
// is freed and the file error raised (57, 61, 70, 75).
void PutFileBytes(Runtime& rt, FileChannel& channel, std::string_view bytes);

}  // namespace velm

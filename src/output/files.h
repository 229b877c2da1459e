// File channels behind print statements: opening a named file as a
// channel, the bytes of a channel, its 512-byte buffer and its write-out,
// and closing.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "output/runtime.h"

namespace velm {

// Opens the named file for output as channel n, creating it when it does not
// exist; an existing file keeps its content until the first write-out. A
// relative name is opened from the current directory, however long that is.
// Raises 52 (empty name, n outside 1..255), 55 (n open, or the same file open
// on another channel), 64 (naming rules, too long), 68 (device name,
// unreadable current directory), 70 for a symbolic link that the link rule
// refuses (output/link_rule.h) or the host's refusal (53, 67, 70, 75, 76...);
// a host's failure, and a refused link (EACCES), carry its errno.
void OpenForOutput(Runtime& rt, std::string_view name, std::int16_t n);

// Makes the open file descriptor channel n, for output that velm opened
// itself; the channel owns the descriptor from then on and closes it with the
// channel. Nothing is cut: the bytes go where the descriptor stands. Raises 52
// for n outside 1..255 and 55 when n is open.
void AttachForOutput(Runtime& rt, int fd, std::int16_t n);

// Writes out and closes the listed open channels, all open ones when the
// list is empty; numbers that are not open are skipped. A failure frees the
// failing channel first, then raises (57, 61, 70, 75, with the host's
// errno); the channels not yet closed stay open.
void CloseChannels(Runtime& rt, std::span<const std::int16_t> list = {});

// Puts the bytes into the channel's buffer, writing a full buffer out first,
// and keeps the channel's print position. On a failed write-out the channel
// is freed and the file error raised (57, 61, 70, 75, with the host's
// errno).
void PutFileBytes(Runtime& rt, FileChannel& channel, std::string_view bytes);

}  // namespace velm

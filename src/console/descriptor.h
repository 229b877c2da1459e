// Writing to a file descriptor, for every part of velm that writes to
// standard output or standard error itself.
#pragma once

#include <string_view>

namespace velm {

// Writes all of data to fd, retrying partial writes, EINTR and EAGAIN (after
// waiting until fd can take more). Returns false on any other failure, with
// errno set by the write that failed.
bool WriteAll(int fd, std::string_view data);

}  // namespace velm

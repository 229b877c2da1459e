// Redirected input on real files, pipes, a socket and a device: every byte
// comes in order, and what was not used is left for the next reader.
#include "console/redirected_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "support/scratch.h"

namespace velm {
namespace {

using Result = RedirectedInput::Result;

// Bytes of every value in an order that does not repeat within a block.
std::string Bytes(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t x = 12345;
  for (char& ch : bytes) {
    x = x * 1103515245u + 12345u;
    ch = static_cast<char>(x >> 24);
  }
  return bytes;
}

// Takes count bytes, waiting in poll whenever the input says so; returns
// them, shorter when the input ended first.
std::string Take(RedirectedInput& input, int fd, std::size_t count) {
  std::string taken;
  bool readable = false;
  while (taken.size() < count) {
    unsigned char byte = 0;
    const Result r = input.Next(byte, readable);
    readable = false;
    if (r == Result::kEnded) break;
    if (r == Result::kByte) {
      taken += static_cast<char>(byte);
      continue;
    }
    struct pollfd p {
      fd, POLLIN, 0
    };
    EXPECT_EQ(poll(&p, 1, 5000), 1) << "waited in vain";
    readable = true;
  }
  return taken;
}

// Reads fd to its end.
std::string Rest(int fd) {
  std::string rest;
  char buffer[8192];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    rest.append(buffer, static_cast<std::size_t>(n));
  }
  return rest;
}

// How many bytes are taken: none, within the first block, on either side of
// a block's end, several blocks.
constexpr std::size_t kCounts[] = {0, 1, 65535, 65536, 65537, 200000};

TEST(RedirectedInput, AFileIsLeftRightAfterTheLastByteTaken) {
  testing::ScratchDir dir{"velm-input"};
  ASSERT_TRUE(dir.ok());
  const std::string data = Bytes(300000);
  const std::string path = (dir.path() / "keys").string();
  std::ofstream(path, std::ios::binary) << data;
  for (const std::size_t count : kCounts) {
    SCOPED_TRACE(count);
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    {
      RedirectedInput input(fd);
      EXPECT_EQ(Take(input, fd, count), data.substr(0, count));
      input.GiveBack();
      EXPECT_EQ(lseek(fd, 0, SEEK_CUR), static_cast<off_t>(count));
      input.GiveBack();  // again: nothing more
      EXPECT_EQ(lseek(fd, 0, SEEK_CUR), static_cast<off_t>(count));
    }
    EXPECT_EQ(Rest(fd), data.substr(count)) << "the destructor gave back nothing more";
    close(fd);
  }
  // The whole file, then its end.
  const int fd = open(path.c_str(), O_RDONLY);
  RedirectedInput input(fd);
  EXPECT_EQ(Take(input, fd, data.size() + 1), data);
  unsigned char byte = 0;
  EXPECT_EQ(input.Next(byte), Result::kEnded);
  close(fd);
}

TEST(RedirectedInput, APipeKeepsWhatWasNotTakenWhileItsWriterGoesOn) {
  const std::string data = Bytes(300000);  // more than a pipe holds
  for (const std::size_t count : kCounts) {
    SCOPED_TRACE(count);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    std::thread writer([&] {
      std::string_view left = data;
      while (!left.empty()) {
        const ssize_t n = write(p[1], left.data(), left.size());
        if (n <= 0) break;
        left.remove_prefix(static_cast<std::size_t>(n));
      }
      close(p[1]);
    });
    {
      RedirectedInput input(p[0]);
      EXPECT_EQ(Take(input, p[0], count), data.substr(0, count));
      input.GiveBack();
    }
    EXPECT_EQ(Rest(p[0]), data.substr(count));
    writer.join();
    close(p[0]);
  }
}

TEST(RedirectedInput, AnEmptyPipeWaitsWhileAWriterIsLeftAndEndsAfter) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  RedirectedInput input(p[0]);
  unsigned char byte = 0;
  EXPECT_EQ(input.Next(byte), Result::kWait);
  ASSERT_EQ(write(p[1], "ab", 2), 2);
  EXPECT_EQ(input.Next(byte), Result::kByte);
  EXPECT_EQ(byte, 'a');
  EXPECT_EQ(input.Next(byte), Result::kByte);
  EXPECT_EQ(byte, 'b');
  EXPECT_EQ(input.Next(byte), Result::kWait);
  close(p[1]);
  EXPECT_EQ(input.Next(byte), Result::kEnded);
  close(p[0]);
}

TEST(RedirectedInput, ASocketGivesOneByteAtATimeAndKeepsTheRest) {
  int s[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, s), 0);
  {
    RedirectedInput input(s[0]);
    unsigned char byte = 0;
    EXPECT_EQ(input.Next(byte), Result::kWait);
    ASSERT_EQ(write(s[1], "xyz", 3), 3);
    EXPECT_EQ(Take(input, s[0], 2), "xy");
    input.GiveBack();
  }
  shutdown(s[1], SHUT_WR);
  EXPECT_EQ(Rest(s[0]), "z");
  close(s[0]);
  close(s[1]);
}

TEST(RedirectedInput, ADeviceIsReadAfterPollSaysSo) {
  const int fd = open("/dev/zero", O_RDONLY);
  ASSERT_GE(fd, 0);
  RedirectedInput input(fd);
  EXPECT_EQ(Take(input, fd, 3), std::string(3, '\0'));
  close(fd);
  const int null = open("/dev/null", O_RDONLY);
  ASSERT_GE(null, 0);
  RedirectedInput empty(null);
  EXPECT_EQ(Take(empty, null, 1), "");
  close(null);
}

}  // namespace
}  // namespace velm

// Runs file channels in a process of their own, for the file tests that need
// one: counting host calls under strace, a file size limit, another user, a
// removed current directory.
//
//   files_tool write PATH N [LIMIT]  prints N pattern bytes to PATH as channel 1
//                                    and closes it; with LIMIT the file size is
//                                    limited to LIMIT bytes (SIGXFSZ ignored)
//   files_tool open NAME             opens NAME as channel 1 and closes it
//   files_tool lost-cwd DIR NAME     makes DIR/gone the current directory,
//                                    removes it, then opens NAME
//
// Exit status: 0, or the code of the run-time error; 100 for a misuse; 101
// when a failing channel was left open.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "errors/errors.h"
#include "output/files.h"
#include "output/print.h"

namespace {

// Byte i of the pattern that `write` prints; the tests build the same.
char PatternByte(std::size_t i) { return static_cast<char>(32 + (i * 7) % 95); }

int Write(velm::Runtime& rt, const char* path, std::size_t count) {
  velm::OpenForOutput(rt, path, 1);
  // Items of 100 bytes and less, all continued: no line end is written.
  std::string item;
  for (std::size_t i = 0; i < count; ++i) {
    item += PatternByte(i);
    if (item.size() == 100 || i + 1 == count) {
      velm::PrintText(rt, velm::Channel::kFile1, item, velm::Separator::kContinue);
      item.clear();
    }
  }
  velm::CloseChannels(rt);
  return 0;
}

int Run(int argc, char** argv) {
  velm::Runtime rt;
  const std::string_view command = argc > 1 ? argv[1] : "";
  try {
    if (command == "write" && (argc == 4 || argc == 5)) {
      if (argc == 5) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{std::strtoul(argv[4], nullptr, 10), RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 100;
      }
      return Write(rt, argv[2], std::strtoul(argv[3], nullptr, 10));
    }
    if (command == "open" && argc == 3) {
      velm::OpenForOutput(rt, argv[2], 1);
      velm::CloseChannels(rt);
      return 0;
    }
    if (command == "lost-cwd" && argc == 4) {
      const std::string gone = std::string(argv[2]) + "/gone";
      if (mkdir(gone.c_str(), 0700) != 0 || chdir(gone.c_str()) != 0 || rmdir(gone.c_str()) != 0) {
        return 100;
      }
      velm::OpenForOutput(rt, argv[3], 1);
      velm::CloseChannels(rt);
      return 0;
    }
  } catch (const velm::RunTimeError& e) {
    if (rt.files[1]) return 101;
    return e.code();
  }
  std::fputs("usage: files_tool write PATH N [LIMIT] | open NAME | lost-cwd DIR NAME\n", stderr);
  return 100;
}

}  // namespace

int main(int argc, char** argv) { return Run(argc, argv); }

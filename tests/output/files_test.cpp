// File channels on real files: naming rules, opening and its refusals, the
// 512-byte write-out with its cut to length 0, disk full and closing.
#include "output/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "errors/errors.h"
#include "output/print.h"
#include "support/scratch.h"
#include "support/tmux_session.h"

extern char** environ;

namespace velm {
namespace {

namespace fs = std::filesystem;

const std::string kTool = VELM_BINARY_DIR "/tests/files_tool";
const std::string kVelm = VELM_BINARY_DIR "/velm";

using testing::ErrorCodeOf;

// The bytes files_tool prints for `write`: byte i is 32 + (7 i mod 95).
std::string Pattern(std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes += static_cast<char>(32 + (i * 7) % 95);
  return bytes;
}

using testing::ReadFile;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs a program with standard input from /dev/null; returns its exit
// status, or -1 when it could not be started or did not exit normally.
int RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool IsRoot() { return geteuid() == 0; }

// A fresh directory under the system's temporary directory, the current
// directory while the test runs; removed with everything in it afterwards.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.ok());
    dir_ = scratch_.path().string();
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    try {
      CloseChannels(rt_);
    } catch (const RunTimeError&) {
    }
    fs::current_path(old_cwd_);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  int OpenCode(const std::string& name, std::int16_t n = 1) {
    return ErrorCodeOf([&] { OpenForOutput(rt_, name, n); });
  }

  void Print(std::int16_t n, const std::string& text, Separator separator = Separator::kEnd) {
    PrintText(rt_, static_cast<Channel>(n), text, separator);
  }

  testing::ScratchDir scratch_{"velm-files"};
  std::string dir_;
  fs::path old_cwd_;
  Runtime rt_;
};

TEST_F(FilesTest, FileHoldsExactlyThePrintedBytes) {
  OpenForOutput(rt_, "out.txt", 1);
  Print(1, "Hello");
  Print(1, "");
  Print(1,
        "a\x1a"
        "b\r");                                    // byte 26 is a plain byte
  Print(1, "\xff\x01 end", Separator::kContinue);  // no line end after the last item
  CloseChannels(rt_);
  EXPECT_EQ(ReadFile("out.txt"),
            "Hello\r\n\r\na\x1a"
            "b\r\r\n\xff\x01 end");
}

TEST_F(FilesTest, OpenedAndClosedWithoutOutputLeavesAnEmptyFile) {
  WriteFile("old.txt", "old content");
  OpenForOutput(rt_, "old.txt", 1);
  EXPECT_EQ(ReadFile("old.txt"), "old content") << "cut at opening";
  CloseChannels(rt_);
  EXPECT_EQ(fs::file_size("old.txt"), 0u);
}

TEST_F(FilesTest, FirstWriteOutCutsTheOldContent) {
  const std::string old(2000, 'o');
  WriteFile("old.txt", old);
  OpenForOutput(rt_, "old.txt", 1);
  const std::string text = Pattern(600);
  Print(1, text.substr(0, 512), Separator::kContinue);
  EXPECT_EQ(ReadFile("old.txt"), old) << "a full buffer waits for the next byte";
  Print(1, text.substr(512), Separator::kContinue);
  EXPECT_EQ(ReadFile("old.txt"), text.substr(0, 512)) << "cut, then the first block";
  CloseChannels(rt_);
  EXPECT_EQ(ReadFile("old.txt"), text);
}

// Under strace: the file is opened without O_TRUNC, cut once before its first
// write, and written once per 512-byte block and once at closing.
TEST_F(FilesTest, WritesOncePerBlockAndOnceAtClosing) {
  if (RunProgram({"strace", "-o", "/dev/null", "true"}) != 0) GTEST_SKIP() << "strace unusable";
  for (const std::size_t count : {0u, 1u, 511u, 512u, 513u, 1024u, 1025u, 3000u}) {
    SCOPED_TRACE(count);
    const std::string path = Path("blocks.txt");
    const std::string log = Path("strace.log");
    WriteFile(path, std::string(4000, 'o'));
    ASSERT_EQ(RunProgram({"strace", "-f", "-o", log, "-e", "trace=openat,ftruncate,write",
                          // the leak checker of a sanitizer build cannot run traced
                          "-E", "ASAN_OPTIONS=detect_leaks=0", kTool, "write", path,
                          std::to_string(count)}),
              0);
    EXPECT_EQ(ReadFile(path), Pattern(count));

    std::ifstream lines(log);
    std::string line;
    std::string fd;
    int cuts = 0;
    std::size_t writes = 0;
    bool written_before_cut = false;
    while (std::getline(lines, line)) {
      // Opened for writing in its folder: openat(folder, "blocks.txt", O_WRONLY...).
      if (fd.empty() && line.find("openat(") != std::string::npos &&
          line.find("\"blocks.txt\"") != std::string::npos &&
          line.find("O_WRONLY") != std::string::npos) {
        EXPECT_EQ(line.find("O_TRUNC"), std::string::npos) << line;
        fd = line.substr(line.rfind("= ") + 2);
      } else if (!fd.empty() && line.find(" ftruncate(" + fd + ", 0)") != std::string::npos) {
        ++cuts;
      } else if (!fd.empty() && line.find(" write(" + fd + ",") != std::string::npos) {
        ++writes;
        if (cuts == 0) written_before_cut = true;
      }
    }
    ASSERT_FALSE(fd.empty()) << "no openat of the file in the trace";
    EXPECT_EQ(cuts, 1);
    EXPECT_FALSE(written_before_cut);
    EXPECT_EQ(writes, (count + 511) / 512);
  }
}

TEST_F(FilesTest, NamesThatAreAccepted) {
  fs::create_directory("sub");
  std::string backslashed = dir_;
  for (char& c : backslashed) c = c == '/' ? '\\' : c;
  const struct {
    std::string typed;
    std::string file;  // where it lands, relative to the directory
  } kRows[] = {
      {"plain.txt", "plain.txt"},
      {"C:drive.txt", "drive.txt"},  // the drive names the one file tree
      {"z:" + backslashed + "\\abs.txt", "abs.txt"},
      {dir_ + "/sub/abs2", "sub/abs2"},
      {"sub\\back.txt", "sub/back.txt"},
      {"sub//double", "sub/double"},
      {"./sub/../dot.txt", "dot.txt"},
      {"sub/./x.y", "sub/x.y"},
      {"a.", "a."},
      {"MiXeD.TxT", "MiXeD.TxT"},
      {"with space", "with space"},
      {"caf\xe9", "caf\xe9"},
      {"KYBDX", "KYBDX"},  // not a device: the fifth character is no ":"
      {std::string(150, 'n'), std::string(150, 'n')},  // no 129-character limit
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.typed);
    ASSERT_EQ(OpenCode(row.typed), 0);
    Print(1, "x");
    CloseChannels(rt_);
    EXPECT_EQ(ReadFile(row.file), "x\r\n");
  }
}

TEST_F(FilesTest, NamingRulesRefuseWithBadFileName) {
  std::vector<std::string> names = {"*.txt",
                                    "a?",
                                    "sub/x*",
                                    "a.tar.gz",
                                    ".notes",
                                    "..x",
                                    "a..",
                                    "...",
                                    "x.y.",
                                    "/..",
                                    "/a/../../b",
                                    "ab:c",
                                    "C:a:b",
                                    "1:x",
                                    "COM3:",
                                    "KYB:",
                                    std::string("a\x1f"),
                                    std::string("a\0b", 3),
                                    "a\tb",
                                    "a\rb"};
  for (const char c : std::string_view("\"+,;<=>[]|")) names.push_back(std::string("a") + c + "b");
  // ".." above the root, counted from the current directory.
  std::string climb;
  for (const char c : dir_) climb += c == '/' ? "../" : "";
  names.push_back(climb + "../x");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(OpenCode(name), code::kBadFileName);
  }
  EXPECT_TRUE(fs::is_empty(dir_)) << "a refused name created a file";
}

TEST_F(FilesTest, NamesBeyondTheHostsLimitsAreBadFileNames) {
  EXPECT_EQ(OpenCode(std::string(NAME_MAX + 1, 'n')), code::kBadFileName);  // the host refuses
  std::string deep;
  while (deep.size() < PATH_MAX) deep += "dddddddd/";
  EXPECT_EQ(OpenCode(deep + "x"), code::kBadFileName);
}

TEST_F(FilesTest, DeviceNamesAreUnavailableAfterTheChannelChecks) {
  for (const char* name : {"KYBD:", "scrn:", "Cons:x", "COM1:", "com2:9600,n,8",
                           "LPT1:", "lpt2:", "LPT3:", "PIPE:name"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(OpenCode(name, 1), code::kDeviceUnavailable);
    EXPECT_EQ(OpenCode(name, 0), code::kBadFileNameOrNumber);
    EXPECT_EQ(OpenCode(name, 256), code::kBadFileNameOrNumber);
  }
  OpenForOutput(rt_, "one", 1);
  EXPECT_EQ(OpenCode("KYBD:", 1), code::kFileAlreadyOpen);
  EXPECT_EQ(OpenCode("KYBD:", 2), code::kDeviceUnavailable);
  CloseChannels(rt_);
  fs::remove("one");
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(FilesTest, ChannelNumberChecks) {
  EXPECT_EQ(OpenCode("", 1), code::kBadFileNameOrNumber);
  EXPECT_EQ(OpenCode("", 0), code::kBadFileNameOrNumber);
  EXPECT_EQ(OpenCode("a+b", 0), code::kBadFileName) << "the naming rules come first";
  for (const std::int16_t n : std::array<std::int16_t, 5>{0, -1, 256, 32767, -32768}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(OpenCode("x", n), code::kBadFileNameOrNumber);
  }
  EXPECT_FALSE(fs::exists("x")) << "created before the number was checked";
  EXPECT_EQ(OpenCode("x", 255), 0);
  EXPECT_EQ(OpenCode("y", 255), code::kFileAlreadyOpen);
  EXPECT_FALSE(fs::exists("y"));
}

TEST_F(FilesTest, SameFileOnTwoChannelsWhateverTheSpelling) {
  fs::create_directory("a");
  const struct {
    std::string first, second;
  } kRows[] = {
      {"x", "./x"}, {"a\\b", "a/b"},  {"x", "a/../x"},
      {"x", "C:x"}, {"x", Path("x")}, {"a/b", "a//b"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.first + " / " + row.second);
    ASSERT_EQ(OpenCode(row.first, 1), 0);
    EXPECT_EQ(OpenCode(row.second, 2), code::kFileAlreadyOpen);
    EXPECT_FALSE(rt_.files[2]);
    CloseChannels(rt_);
  }
  EXPECT_EQ(OpenCode("X", 1), 0);
  EXPECT_EQ(OpenCode("x", 2), 0) << "letter case tells files apart";
}

TEST_F(FilesTest, HostRefusalsAtOpening) {
  fs::create_directory("sub");
  WriteFile("plain", "p");
  fs::create_symlink("missing/target", "dangling");
  const struct {
    const char* name;
    int code;
  } kRows[] = {
      {"missing/x", code::kPathNotFound},
      {"sub/missing/x", code::kPathNotFound},
      {"plain/x", code::kPathNotFound},  // a file where a directory should be
      {"sub", code::kPathFileAccessError},
      {"sub/", code::kPathFileAccessError},
      {".", code::kPathFileAccessError},
      {"C:", code::kPathFileAccessError},
      {"/", code::kPathFileAccessError},
      {"dangling", code::kFileNotFound},  // not found while creating it
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(OpenCode(row.name), row.code);
    EXPECT_FALSE(rt_.files[1]);
  }
}

// A FIFO without a reader is refused at once; the opening must not wait for
// a reader (run apart, so a hang shows as a timeout).
TEST_F(FilesTest, FifoWithoutReaderIsDeviceUnavailable) {
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  EXPECT_EQ(RunProgram({"timeout", "20", kTool, "open", Path("fifo")}), code::kDeviceUnavailable);
}

// Once open, a FIFO is written with waiting writes: a reader that starts late
// still gets every byte, far more than the pipe holds.
TEST_F(FilesTest, FifoWithALateReaderGetsEveryByte) {
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  const int reader = open("fifo", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string received;
  std::thread drain([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    fcntl(reader, F_SETFL, 0);
    std::array<char, 4096> chunk;
    for (ssize_t n; (n = read(reader, chunk.data(), chunk.size())) > 0;) {
      received.append(chunk.data(), static_cast<std::size_t>(n));
    }
  });
  const std::string text = Pattern(300000);
  const int error = ErrorCodeOf([&] {
    OpenForOutput(rt_, "fifo", 1);
    Print(1, text, Separator::kContinue);
    CloseChannels(rt_);
  });
  if (error != 0) CloseChannels(rt_);  // let the reader see the end
  drain.join();
  close(reader);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(received.size(), text.size());
  EXPECT_TRUE(received == text);
}

TEST_F(FilesTest, RunningExecutableIsPermissionDenied) {
  fs::copy_file("/bin/sleep", "sleeper");
  fs::permissions("sleeper", fs::perms::owner_all);
  char arg0[] = "sleeper";
  char arg1[] = "30";
  char* argv[] = {arg0, arg1, nullptr};
  pid_t pid = 0;
  // posix_spawn returns once the new program runs.
  ASSERT_EQ(posix_spawn(&pid, "./sleeper", nullptr, nullptr, argv, environ), 0);
  EXPECT_EQ(OpenCode("sleeper"), code::kPermissionDenied);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

TEST_F(FilesTest, ReadOnlyMountIsPermissionDenied) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to mount";
  fs::create_directory("ro");
  if (mount("tmpfs", Path("ro").c_str(), "tmpfs", MS_RDONLY, nullptr) != 0) {
    GTEST_SKIP() << "mount refused: " << std::strerror(errno);
  }
  struct Unmount {
    std::string point;
    ~Unmount() { umount(point.c_str()); }
  } unmount{Path("ro")};
  EXPECT_EQ(OpenCode("ro/x"), code::kPermissionDenied);
}

TEST_F(FilesTest, AnotherUsersDirectoryIsAccessError) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to change user";
  if (RunProgram({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "true"}) != 0) {
    GTEST_SKIP() << "setpriv unusable";
  }
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EQ(RunProgram({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", kTool,
                        "open", Path("x")}),
            code::kPathFileAccessError);
  EXPECT_FALSE(fs::exists("x"));
}

TEST_F(FilesTest, UnreadableCurrentDirectoryIsDeviceUnavailable) {
  const struct {
    std::string name;
    int code;
  } kRows[] = {
      {"rel.txt", code::kDeviceUnavailable}, {"C:rel.txt", code::kDeviceUnavailable},
      {"", code::kBadFileNameOrNumber},      {Path("abs.txt"), 0},
      {"C:" + Path("abs2.txt"), 0},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(RunProgram({kTool, "lost-cwd", dir_, row.name}), row.code);
  }
  EXPECT_TRUE(fs::exists("abs.txt"));
}

// Removes everything in the folder open as folder_fd, however deep (paths
// beyond the host's path length cannot be removed by name).
void EmptyFolder(int folder_fd) {
  DIR* folder = fdopendir(dup(folder_fd));
  if (folder == nullptr) return;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const int sub =
        openat(folder_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub >= 0) {
      EmptyFolder(sub);
      close(sub);
      unlinkat(folder_fd, name.c_str(), AT_REMOVEDIR);
    } else {
      unlinkat(folder_fd, name.c_str(), 0);
    }
  }
  closedir(folder);
}

// A current directory deeper than the host's path length: made one folder
// at a time below the scratch folder and entered by its descriptor.
class DeepDirectoryTest : public FilesTest {
 protected:
  static constexpr int kLevels = 52;
  static inline const std::string kLevel = std::string(100, 'd');

  void SetUp() override {
    FilesTest::SetUp();
    int folder = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < kLevels && folder >= 0; ++i) {
      ASSERT_EQ(mkdirat(folder, kLevel.c_str(), 0755), 0);
      const int next = openat(folder, kLevel.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      close(folder);
      folder = next;
    }
    ASSERT_GE(folder, 0);
    deep_ = folder;
    ASSERT_EQ(fchdir(deep_), 0);
    ASSERT_GT(dir_.size() + kLevels * (kLevel.size() + 1), std::size_t{PATH_MAX} + 1000);
  }
  void TearDown() override {
    FilesTest::TearDown();
    const int top = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EmptyFolder(top);
    close(top);
    close(deep_);
  }
  // Whether the deep directory holds name, with the content given.
  std::string ReadDeep(const std::string& name) const {
    const int fd = openat(deep_, name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "(missing)";
    std::string bytes;
    char chunk[4096];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, std::size_t(n));
    close(fd);
    return bytes;
  }
  // As many ".." as climb from the deep directory to the scratch folder.
  static std::string Climb() {
    std::string climb;
    for (int i = 0; i < kLevels; ++i) climb += "../";
    return climb;
  }

  int deep_ = -1;
};

// The current directory's length does not count against a relative name:
// the naming rules and the host's limit judge the typed components, and the
// file is opened from the current directory.
TEST_F(DeepDirectoryTest, RelativeNamesAreOpenedFromIt) {
  std::size_t depth = kLevels;
  for (const char c : dir_) depth += c == '/' ? 1 : 0;
  const struct {
    std::string name;
    int code;
    std::string file;  // where it lands: in the deep directory, or under the scratch folder
  } kRows[] = {
      {"deep.txt", 0, "deep.txt"},
      {"C:drive.txt", 0, "drive.txt"},
      {"sub/x", code::kPathNotFound, ""},
      {"./", code::kPathFileAccessError, ""},
      {Climb() + "climbed.txt", 0, "/climbed.txt"},
      {Climb() + kLevel + "\\back.txt", 0, "/" + kLevel + "/back.txt"},
      {"a..b", code::kBadFileName, ""},
      {[&] {
         std::string above;
         for (std::size_t i = 0; i <= depth; ++i) above += "../";
         return above + "x";
       }(),
       code::kBadFileName, ""},
      {std::string(PATH_MAX / 9 + 1, 'n') + std::string(8 * (PATH_MAX / 9 + 1), '/'),
       code::kBadFileName, ""},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name.substr(0, 60));
    EXPECT_EQ(OpenCode(row.name), row.code);
    if (row.code != 0) {
      EXPECT_FALSE(rt_.files[1]);
      continue;
    }
    Print(1, "x");
    CloseChannels(rt_);
    EXPECT_EQ(row.file.starts_with('/') ? ReadFile(dir_ + row.file) : ReadDeep(row.file), "x\r\n");
  }
  // A name that climbs out names the same file as its full name.
  ASSERT_EQ(OpenCode(Climb() + "same"), 0);
  EXPECT_EQ(OpenCode(Path("same"), 2), code::kFileAlreadyOpen);
  EXPECT_EQ(OpenCode("same", 2), 0) << "the deep directory's own file is another";
}

// The dialogue in the deep directory writes its file there and says so.
TEST_F(DeepDirectoryTest, TheDialogueWritesItsFileThere) {
  const auto run = testing::RunCommand(
      {"sh", "-c", "printf '1\\r2000\\rDEEP.TXT\\r' | " + testing::ShellQuote(kVelm)});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(
      run.out.ends_with(" .... A VELM PIM FORM LIKE THIS\r\n"
                        "      WAS WRITTEN TO A FILE  \r\n"
                        "      CALLED DEEP.TXT\r\n\r\n"))
      << run.out;
  const std::string document = ReadDeep("DEEP.TXT");
  EXPECT_EQ(document.size(), 662u);
  EXPECT_TRUE(document.starts_with(std::string(10, ' ') + "January, 2000\r\n")) << document;
}

TEST_F(FilesTest, FullDeviceIsDiskFullAndFreesTheChannel) {
  OpenForOutput(rt_, "/dev/full", 1);
  Print(1, "text");
  EXPECT_EQ(ErrorCodeOf([&] { CloseChannels(rt_); }), code::kDiskFull);
  EXPECT_FALSE(rt_.files[1]);
  EXPECT_EQ(OpenCode("/dev/full", 1), 0) << "the channel and the file were freed";
}

TEST_F(FilesTest, DevicesAreWrittenWithoutCutting) {
  OpenForOutput(rt_, "/dev/null", 1);
  Print(1, Pattern(2000));
  EXPECT_EQ(ErrorCodeOf([&] { CloseChannels(rt_); }), 0);
}

// A file size limit makes the host accept part of a block: the run ends with
// "Disk full", the accepted bytes stay, the channel is freed.
TEST_F(FilesTest, PartialDiskFullKeepsTheAcceptedBytes) {
  const struct {
    std::size_t printed, limit;
    int code;
  } kRows[] = {
      {2000, 1000, code::kDiskFull},  // fails in a write-out while printing
      {700, 600, code::kDiskFull},    // fails at closing
      {1024, 512, code::kDiskFull},   // the closing write takes nothing
      {1000, 1000, 0},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.printed);
    const std::string path = Path("limited.txt");
    EXPECT_EQ(
        RunProgram({kTool, "write", path, std::to_string(row.printed), std::to_string(row.limit)}),
        row.code);
    EXPECT_EQ(ReadFile(path), Pattern(std::min(row.printed, row.limit)));
  }
}

TEST_F(FilesTest, ClosingSkipsNumbersNotOpenAndEndsOnTheScreen) {
  OpenForOutput(rt_, "one", 1);
  OpenForOutput(rt_, "two", 2);
  OpenForOutput(rt_, "last", 255);
  Print(1, "1");
  Print(2, "2");
  Print(255, "255");
  const std::array<std::int16_t, 5> not_open{3, 0, -3, 300, 254};
  CloseChannels(rt_, not_open);
  EXPECT_TRUE(rt_.files[1] && rt_.files[2] && rt_.files[255]);
  const std::array<std::int16_t, 2> two{2, 2};
  CloseChannels(rt_, two);
  EXPECT_FALSE(rt_.files[2]);
  EXPECT_EQ(ReadFile("two"), "2\r\n");
  EXPECT_EQ(ReadFile("one"), "") << "a listed close touched another channel";
  CloseChannels(rt_);
  EXPECT_FALSE(rt_.files[1] || rt_.files[255]);
  EXPECT_EQ(ReadFile("one"), "1\r\n");
  EXPECT_EQ(ReadFile("last"), "255\r\n");
  EXPECT_EQ(OpenCode("one", 1), 0) << "a closed channel can be opened again";
}

// Host faults that cannot be produced for real, reported through the seam:
// each call fails with the errno of the row; everything else is real.
class FaultyHost : public FileHost {
 public:
  int open_error = 0;
  int truncate_error = 0;
  int write_error = 0;
  bool write_nothing = false;
  std::size_t write_most = 0;  // accepts at most this many bytes per write; 0 = all
  int interrupted_writes = 0;  // the first writes fail with EINTR
  int close_error = 0;         // the file is closed all the same
  int failing_closes = 1;      // how many closes report close_error
  std::size_t writes = 0;

  int OpenAt(int folder, const char* name, int flags, mode_t mode) override {
    return open_error != 0 ? Fail(open_error) : FileHost::OpenAt(folder, name, flags, mode);
  }
  int Truncate(int fd, off_t length) override {
    return truncate_error != 0 ? Fail(truncate_error) : FileHost::Truncate(fd, length);
  }
  ssize_t Write(int fd, const void* data, std::size_t size) override {
    ++writes;
    if (interrupted_writes > 0) return --interrupted_writes, Fail(EINTR);
    if (write_error != 0) return Fail(write_error);
    if (write_nothing) return 0;
    return FileHost::Write(fd, data, write_most != 0 ? std::min(size, write_most) : size);
  }
  int Close(int fd) override {
    const int result = FileHost::Close(fd);
    if (close_error != 0 && failing_closes > 0) return --failing_closes, Fail(close_error);
    return result;
  }

 private:
  static int Fail(int error) {
    errno = error;
    return -1;
  }
};

// What a run-time error raised by f holds: its code and the host's errno
// it carries ({0, 0} when f raises none).
struct Raised {
  int code = 0;
  int host_error = 0;
};
Raised RaisedBy(const std::function<void()>& f) {
  try {
    f();
  } catch (const RunTimeError& e) {
    return {e.code(), e.host_error()};
  }
  return {};
}

class FileHostFaultTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    rt_.file_host = &host_;
  }
  FaultyHost host_;
};

TEST_F(FileHostFaultTest, OpeningRefusals) {
  const struct {
    int error;
    int code;
  } kRows[] = {
      {EACCES, code::kPathFileAccessError},
      {EPERM, code::kPathFileAccessError},
      {EISDIR, code::kPathFileAccessError},
      {EROFS, code::kPermissionDenied},
      {ETXTBSY, code::kPermissionDenied},
      {EBUSY, code::kPermissionDenied},
      {EWOULDBLOCK, code::kPermissionDenied},
      {EDEADLK, code::kPermissionDenied},
      {EMFILE, code::kTooManyFiles},
      {ENFILE, code::kTooManyFiles},
      {ENOSPC, code::kTooManyFiles},
      {EDQUOT, code::kTooManyFiles},
      {ENXIO, code::kDeviceUnavailable},
      {ENODEV, code::kDeviceUnavailable},
      {ENOMEDIUM, code::kDiskNotReady},
      {EMEDIUMTYPE, code::kDiskMediaError},
      {ENAMETOOLONG, code::kBadFileName},
      {EIO, code::kDeviceIoError},
      {ENOTDIR, code::kPathNotFound},
      {ELOOP, code::kTooManyFiles},
      {EINVAL, code::kTooManyFiles},
      {ENOENT, code::kFileNotFound},  // the directory is there: the file itself
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(std::strerror(row.error));
    host_.open_error = row.error;
    const Raised raised = RaisedBy([&] { OpenForOutput(rt_, "x", 1); });
    EXPECT_EQ(raised.code, row.code);
    EXPECT_EQ(raised.host_error, row.error) << "the host's reason travels with the code";
    EXPECT_FALSE(rt_.files[1]);
  }
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(FileHostFaultTest, WriteOutFailuresFreeTheChannel) {
  const struct {
    int truncate_error, write_error;
    bool write_nothing;
    int code;
  } kRows[] = {
      {0, EIO, false, code::kDeviceIoError},
      {0, ENOSPC, false, code::kDiskFull},
      {0, EDQUOT, false, code::kDiskFull},
      {0, EFBIG, false, code::kDiskFull},
      {0, 0, true, code::kDiskFull},
      {0, EROFS, false, code::kPermissionDenied},
      {0, ETXTBSY, false, code::kPermissionDenied},
      {0, EAGAIN, false, code::kPermissionDenied},
      {0, EDEADLK, false, code::kPermissionDenied},
      {0, ENOMEDIUM, false, code::kDiskNotReady},
      {0, EBADF, false, code::kPathFileAccessError},
      {0, EINVAL, false, code::kPathFileAccessError},
      {EIO, 0, false, code::kDeviceIoError},
      {EPERM, 0, false, code::kPathFileAccessError},
      {EROFS, 0, false, code::kPermissionDenied},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(std::to_string(row.truncate_error) + " " + std::to_string(row.write_error));
    host_ = FaultyHost{};
    ASSERT_EQ(OpenCode("x"), 0);
    host_.truncate_error = row.truncate_error;
    host_.write_error = row.write_error;
    host_.write_nothing = row.write_nothing;
    PrintText(rt_, Channel::kFile1, Pattern(511), Separator::kContinue);
    const Raised raised = RaisedBy([&] { PrintText(rt_, Channel::kFile1, "xy", Separator::kEnd); });
    EXPECT_EQ(raised.code, row.code) << "the write-out of the full buffer";
    EXPECT_EQ(raised.host_error, row.truncate_error != 0 ? row.truncate_error
                                 : row.write_nothing     ? ENOSPC
                                                         : row.write_error);
    EXPECT_FALSE(rt_.files[1]);
    EXPECT_EQ(ErrorCodeOf([&] { CloseChannels(rt_); }), 0) << "nothing left to close";
  }
}

TEST_F(FileHostFaultTest, InterruptedAndShortWritesAreCompleted) {
  host_.interrupted_writes = 2;
  host_.write_most = 100;
  OpenForOutput(rt_, "x", 1);
  Print(1, Pattern(1000), Separator::kContinue);
  CloseChannels(rt_);
  EXPECT_EQ(ReadFile("x"), Pattern(1000));
  // Two interrupted, then 512 and 488 bytes in pieces of at most 100.
  EXPECT_EQ(host_.writes, 2u + 6u + 5u);
}

TEST_F(FileHostFaultTest, CloseFailuresFreeTheChannelFirst) {
  const struct {
    int error;
    int code;
  } kRows[] = {
      {EIO, code::kDeviceIoError},
      {ENOSPC, code::kDiskFull},
      {EDQUOT, code::kDiskFull},
      {EBADF, code::kPathFileAccessError},
      {EINTR, 0},  // closed all the same
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(std::strerror(row.error));
    host_ = FaultyHost{};
    host_.close_error = row.error;
    OpenForOutput(rt_, "one", 1);
    OpenForOutput(rt_, "two", 2);
    Print(1, "1");
    Print(2, "2");
    const Raised raised = RaisedBy([&] { CloseChannels(rt_); });
    EXPECT_EQ(raised.code, row.code);
    EXPECT_EQ(raised.host_error, row.code != 0 ? row.error : 0);
    EXPECT_FALSE(rt_.files[1]);
    EXPECT_EQ(ReadFile("one"), "1\r\n");
    EXPECT_EQ(ErrorCodeOf([&] { CloseChannels(rt_); }), 0) << "the end of the run closes the rest";
    EXPECT_FALSE(rt_.files[2]);
    EXPECT_EQ(ReadFile("two"), "2\r\n");
  }
}

}  // namespace
}  // namespace velm

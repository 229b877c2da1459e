// What the command line promises about the files it writes, on real file
// systems through the real binary: an old file is replaced only by a complete
// new one (its permission bits kept, a link's target replaced and the link
// kept), any failure leaves it exactly as it was with no temporary file
// behind, FIFOs, devices and standard output are written in place, and every
// failure is one line on standard error with status 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch.h"
#include "support/velm_run.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using testing::kVelmBinary;
using testing::ReadFile;
using testing::RunCommand;
using testing::RunShell;
using testing::RunVelm;
using testing::ScratchDir;
using testing::ShellQuote;
using testing::VelmOutcome;

// What must not change about a file that velm leaves alone.
struct FileState {
  std::string content;
  mode_t mode = 0;
  ino_t inode = 0;
  struct timespec modified {};
  bool operator==(const FileState& o) const {
    return content == o.content && mode == o.mode && inode == o.inode &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
  }
};

FileState StateOf(const std::string& path) {
  struct stat s {};
  if (lstat(path.c_str(), &s) != 0) return {};
  return {ReadFile(path), s.st_mode, s.st_ino, s.st_mtim};
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Returns the names in a folder that velm's temporary files have.
std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".velm-", 0) == 0) names.push_back(name);
  }
  return names;
}

class SafeWrite : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }
  std::string Folder() const { return dir_.path().string(); }
  std::string Path(const std::string& name) const { return dir_ / name; }
  VelmOutcome Velm(const std::vector<std::string>& args) { return RunVelm(Folder(), args); }
  // The document velm writes to standard output for the arguments.
  std::string Document(const std::vector<std::string>& args) {
    const VelmOutcome outcome = Velm(args);
    EXPECT_EQ(outcome.status, 0);
    return outcome.out;
  }

  ScratchDir dir_{"velm-safe-write"};
};

// A new file gets 0666 less the umask; an old file keeps its bits and is
// replaced by a new one (a new inode: the old one was never cut or written).
TEST_F(SafeWrite, ANewFileFollowsTheUmaskAnOldOneKeepsItsPermissionBits) {
  const std::string jan = Document({"1", "2000"});
  const VelmOutcome fresh =
      RunShell(Folder(), "umask 027; " + ShellQuote(kVelmBinary) + " 1 2000 -o new.txt");
  EXPECT_EQ(fresh.status, 0);
  EXPECT_EQ(fresh.err, "");
  EXPECT_EQ(dir_.Read("new.txt"), jan);
  EXPECT_EQ(StateOf(Path("new.txt")).mode & 07777, 0640u);

  WriteText(Path("old.txt"), "old contents");
  ASSERT_EQ(chmod(Path("old.txt").c_str(), 0604), 0);
  const FileState before = StateOf(Path("old.txt"));
  const VelmOutcome replaced =
      RunShell(Folder(), "umask 077; " + ShellQuote(kVelmBinary) + " 1 2000 -o old.txt");
  EXPECT_EQ(replaced.status, 0);
  const FileState after = StateOf(Path("old.txt"));
  EXPECT_EQ(after.content, jan);
  EXPECT_EQ(after.mode, before.mode);
  EXPECT_NE(after.inode, before.inode) << "renamed into place, not rewritten";
  EXPECT_TRUE(Temporaries(Folder()).empty());
}

// Replacing keeps the permission bits alone: set-user-ID, set-group-ID and
// the sticky bit are not carried over to the new text, and another name
// (a hard link) of the old file keeps the old text.
TEST_F(SafeWrite, ReplacingKeepsOnlyThePermissionBitsAndBreaksHardLinks) {
  WriteText(Path("tool.txt"), "old contents");
  ASSERT_EQ(chmod(Path("tool.txt").c_str(), 07775), 0);
  ASSERT_EQ(link(Path("tool.txt").c_str(), Path("twin.txt").c_str()), 0);
  const VelmOutcome outcome = Velm({"1", "2000", "-o", "tool.txt"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(dir_.Read("tool.txt"), Document({"1", "2000"}));
  EXPECT_EQ(StateOf(Path("tool.txt")).mode & 07777, 0775u);
  EXPECT_EQ(dir_.Read("twin.txt"), "old contents");
  EXPECT_EQ(StateOf(Path("twin.txt")).mode & 07777, 07775u);
}

// The rename needs only the folder's permission, but a file that its user
// may not write is not replaced either: "Permission denied", status 1, the
// file as it was, whether named or reached through a link. The runs are
// made as a user without root's powers (nobody, when the tests run as
// root); root itself may replace it, as it may write it.
TEST_F(SafeWrite, AFileTheUserMayNotWriteIsLeftAlone) {
  std::string as_user;
  if (geteuid() == 0) {
    if (!testing::ProgramInPath("runuser")) GTEST_SKIP() << "needs runuser to drop root";
    as_user = "runuser -u nobody -- ";
    ASSERT_EQ(chmod(Folder().c_str(), 0755), 0);
  }
  fs::create_directory(Path("open"));
  ASSERT_EQ(chmod(Path("open").c_str(), 0777), 0);
  WriteText(Path("open/ro.txt"), "read-only");
  ASSERT_EQ(chmod(Path("open/ro.txt").c_str(), 0444), 0);
  fs::create_symlink("ro.txt", Path("open/link.txt"));
  WriteText(Path("open/rw.txt"), "writable");
  ASSERT_EQ(chmod(Path("open/rw.txt").c_str(), 0666), 0);
  const FileState before = StateOf(Path("open/ro.txt"));
  const std::string velm = as_user + ShellQuote(kVelmBinary);

  for (const char* name : {"open/ro.txt", "open/link.txt"}) {
    SCOPED_TRACE(name);
    const VelmOutcome refused = RunShell(Folder(), velm + " 1 2000 -o " + name);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, std::string("velm: ") + name + ": Permission denied\n");
    EXPECT_EQ(StateOf(Path("open/ro.txt")), before);
  }
  // A folder the user may not write holds no temporary, so no file in it is
  // replaced, however writable: the message says the folder is the cause.
  fs::create_directory(Path("closed"));
  WriteText(Path("closed/rw.txt"), "writable");
  ASSERT_EQ(chmod(Path("closed/rw.txt").c_str(), 0666), 0);
  ASSERT_EQ(chmod(Path("closed").c_str(), 0555), 0);
  const FileState writable = StateOf(Path("closed/rw.txt"));
  for (const char* name : {"closed/rw.txt", "closed/new.txt"}) {
    SCOPED_TRACE(name);
    const VelmOutcome refused = RunShell(Folder(), velm + " 1 2000 -o " + name);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, std::string("velm: ") + name +
                               ": Permission denied (the temporary file needs write permission "
                               "on the folder 'closed')\n");
  }
  EXPECT_EQ(StateOf(Path("closed/rw.txt")), writable);
  EXPECT_FALSE(fs::exists(Path("closed/new.txt")));
  ASSERT_EQ(chmod(Path("closed").c_str(), 0755), 0);

  // A file of /proc cannot be replaced by a rename: it is opened in place,
  // and the kernel's own refusal is the message.
  const VelmOutcome proc = RunShell(Folder(), velm + " 1 2000 -o /proc/version");
  EXPECT_EQ(proc.status, 1);
  EXPECT_EQ(proc.err, "velm: /proc/version: Permission denied\n");

  // The same user may replace a file it may write, in the same folder.
  const VelmOutcome allowed = RunShell(Folder(), velm + " 1 2000 -o open/rw.txt");
  EXPECT_EQ(allowed.status, 0);
  EXPECT_EQ(allowed.err, "");
  EXPECT_EQ(dir_.Read("open/rw.txt"), Document({"1", "2000"}));
  EXPECT_TRUE(Temporaries(Path("open")).empty());

  if (geteuid() == 0) {
    EXPECT_EQ(Velm({"2", "2000", "-o", "open/ro.txt"}).status, 0);
    EXPECT_EQ(dir_.Read("open/ro.txt"), Document({"2", "2000"}));
    EXPECT_EQ(StateOf(Path("open/ro.txt")).mode & 07777, 0444u);
    // Root may open /proc/version, but the kernel takes no text there.
    const VelmOutcome root_proc = Velm({"1", "2000", "-o", "/proc/version"});
    EXPECT_EQ(root_proc.status, 1);
    EXPECT_EQ(root_proc.err, "velm: /proc/version: Input/output error\n");
  }
}

// A link is followed to the file it names, which is replaced; the link
// stays as it was. Relative links count from the link's own folder; a
// dangling link's target is created; a loop is an error.
TEST_F(SafeWrite, ALinksTargetIsReplacedAndTheLinkKept) {
  const std::string feb = Document({"2", "2024"});
  fs::create_directories(Path("data/deep"));
  WriteText(Path("data/real.txt"), "old");
  ASSERT_EQ(chmod(Path("data/real.txt").c_str(), 0600), 0);
  fs::create_symlink("data/real.txt", Path("cal.txt"));
  // A chain: chain.txt -> data/hop.txt -> (absolute) data/deep/end.txt.
  WriteText(Path("data/deep/end.txt"), "old");
  fs::create_symlink(Path("data/deep/end.txt"), Path("data/hop.txt"));
  fs::create_symlink("data/hop.txt", Path("chain.txt"));
  fs::create_symlink("data/missing.txt", Path("dangling.txt"));
  fs::create_symlink("loop-b", Path("loop-a"));
  fs::create_symlink("loop-a", Path("loop-b"));

  struct Case {
    std::string link;
    std::string target;  // the file that must hold the document
  };
  for (const Case& c : {Case{"cal.txt", "data/real.txt"}, Case{"chain.txt", "data/deep/end.txt"},
                        Case{"dangling.txt", "data/missing.txt"}}) {
    SCOPED_TRACE(c.link);
    const std::string link_before = fs::read_symlink(Path(c.link)).string();
    const VelmOutcome outcome = Velm({"feb", "2024", "-o", c.link});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    ASSERT_TRUE(fs::is_symlink(Path(c.link)));
    EXPECT_EQ(fs::read_symlink(Path(c.link)).string(), link_before);
    EXPECT_EQ(dir_.Read(c.target), feb);
  }
  EXPECT_EQ(StateOf(Path("data/real.txt")).mode & 07777, 0600u) << "the target's bits";
  for (const char* folder : {"", "data", "data/deep"}) {
    EXPECT_TRUE(Temporaries(Path(folder)).empty()) << folder;
  }

  const VelmOutcome loop = Velm({"1", "2000", "-o", "loop-a"});
  EXPECT_EQ(loop.status, 1);
  EXPECT_EQ(loop.err, "velm: loop-a: Too many levels of symbolic links\n");
}

// --no-clobber: an existing name in any form is left alone, with one line
// saying so; a new name is written. With --split the months before the
// refused one stay written.
TEST_F(SafeWrite, NoClobberLeavesAnExistingFileAlone) {
  WriteText(Path("f.txt"), "keep me");
  fs::create_symlink("nowhere.txt", Path("link.txt"));
  const FileState before = StateOf(Path("f.txt"));
  for (const char* name : {"f.txt", "link.txt"}) {
    SCOPED_TRACE(name);
    const VelmOutcome outcome = Velm({"--no-clobber", "1", "2000", "-o", name});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, std::string("velm: ") + name + ": File exists\n");
  }
  EXPECT_EQ(StateOf(Path("f.txt")), before);
  EXPECT_FALSE(fs::exists(Path("nowhere.txt")));

  EXPECT_EQ(Velm({"--no-clobber", "1", "2000", "-o", "g.txt"}).status, 0);
  EXPECT_EQ(dir_.Read("g.txt"), Document({"1", "2000"}));

  WriteText(Path("m-03.txt"), "keep me too");
  const VelmOutcome split =
      Velm({"--no-clobber", "--split", "-n", "4", "1", "2000", "-o", "m-%m.txt"});
  EXPECT_EQ(split.status, 1);
  EXPECT_EQ(split.err, "velm: m-03.txt: File exists\n");
  EXPECT_EQ(dir_.Read("m-01.txt"), Document({"1", "2000"}));
  EXPECT_EQ(dir_.Read("m-02.txt"), Document({"2", "2000"}));
  EXPECT_EQ(dir_.Read("m-03.txt"), "keep me too");
  EXPECT_FALSE(fs::exists(Path("m-04.txt")));
  EXPECT_TRUE(Temporaries(Folder()).empty());
}

// A FIFO is written in place (it stays a FIFO, its reader gets the
// documents); so are a device and /dev/stdout.
TEST_F(SafeWrite, AFifoADeviceAndStandardOutputAreWrittenInPlace) {
  const std::string year = Document({"2000"});
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  const VelmOutcome fifo = RunShell(Folder(), "cat pipe > got & " + ShellQuote(kVelmBinary) +
                                                  " 2000 -o pipe; s=$?; wait; exit $s");
  EXPECT_EQ(fifo.status, 0);
  EXPECT_EQ(fifo.err, "");
  EXPECT_EQ(dir_.Read("got"), year);
  EXPECT_TRUE(fs::is_fifo(Path("pipe")));

  EXPECT_EQ(Velm({"2000", "-o", "/dev/null"}).status, 0);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  const VelmOutcome stdout_link = Velm({"2000", "-o", "/dev/stdout"});
  EXPECT_EQ(stdout_link.status, 0);
  EXPECT_EQ(stdout_link.out, year);
  EXPECT_TRUE(Temporaries(Folder()).empty());
}

// /dev/stdout leads through a link of /proc: it is written in place, so a
// standard output open for appending keeps what it had.
TEST_F(SafeWrite, DevStdoutIsWrittenInPlaceEvenToARegularFile) {
  const VelmOutcome outcome =
      RunShell(Folder(), "printf 'kept\\n' > out.txt; " + ShellQuote(kVelmBinary) +
                             " 1 2000 -o /dev/stdout >> out.txt");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(dir_.Read("out.txt"), "kept\n" + Document({"1", "2000"}));
  EXPECT_TRUE(Temporaries(Folder()).empty());
}

// Every name of an open standard output writes to that descriptor: what the
// shell wrote before and after velm stays around the document, an append
// appends, a pipe and a FIFO get the document, and no file is renamed over.
TEST_F(SafeWrite, TheNamesOfStandardOutputWriteToItWhateverItIs) {
  const std::string jan = Document({"1", "2000"});
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  struct Way {
    std::string command;  // VELM stands for velm's run, "got" must then hold expected
    std::string expected;
  };
  const std::vector<Way> ways = {
      {"VELM | cat > got", jan},
      {"(echo head; VELM; echo tail) > got", "head\n" + jan + "tail\n"},
      {"printf 'kept\\n' > got; VELM >> got; echo end >> got", "kept\n" + jan + "end\n"},
      {"cat fifo > got & VELM > fifo; wait", jan},
  };
  for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    for (const Way& way : ways) {
      std::string command = way.command;
      command.replace(command.find("VELM"), 4, ShellQuote(kVelmBinary) + " 1 2000 -o " + name);
      SCOPED_TRACE(command);
      fs::remove(Path("got"));
      const VelmOutcome outcome = RunShell(Folder(), command);
      EXPECT_EQ(outcome.status, 0);
      EXPECT_EQ(outcome.err, "");
      EXPECT_EQ(dir_.Read("got"), way.expected);
      EXPECT_TRUE(Temporaries(Folder()).empty());
    }
  }
  // The same for the other descriptors; one open for reading only is no
  // place to write, and its file is opened anew, as a redirection would.
  const std::string velm = ShellQuote(kVelmBinary) + " 1 2000 -o ";
  for (const Way& way : {Way{"echo head > got; VELM/dev/stderr 2>> got", "head\n" + jan},
                         Way{"echo head > got; VELM/dev/fd/3 3>> got", "head\n" + jan},
                         Way{"echo head > got; VELM/proc/self/fd/4 4>> got", "head\n" + jan},
                         Way{"echo head > got; VELM/dev/stdin < got", jan}}) {
    std::string command = way.command;
    command.replace(command.find("VELM"), 4, velm);
    SCOPED_TRACE(command);
    const VelmOutcome outcome = RunShell(Folder(), command);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(dir_.Read("got"), way.expected);
  }
  EXPECT_TRUE(Temporaries(Folder()).empty());
}

bool StraceUsable() { return RunCommand({"strace", "-o", "/dev/null", "true"}).status == 0; }

// The calls that make a replaced file durable, in the order velm makes them:
// S for a flush of a file's data (fdatasync, fsync, or syncfs for a whole
// file system), R for a rename.
std::string FlushesAndRenames(const std::string& trace) {
  std::istringstream lines(ReadFile(trace));
  std::string order;
  for (std::string line; std::getline(lines, line);) {
    // With the threads followed, each line starts with its thread's id.
    line.erase(0, line.find_first_not_of("0123456789 "));
    if (line.starts_with("fdatasync(") || line.starts_with("fsync(") ||
        line.starts_with("syncfs(")) {
      order += 'S';
    }
    if (line.starts_with("rename")) order += 'R';
  }
  return order;
}

// An old file is replaced only by a temporary whose data is on the disk:
// the flush comes before the rename, so a crash leaves the old text or the
// new. A new name has no old text to lose and is not flushed. A run that
// replaces several files flushes them all before any rename, so that their
// waits for the disk overlap instead of coming one per month.
TEST_F(SafeWrite, ReplacedFilesAreFlushedOnceBeforeAnyRenameNewOnesAreNot) {
  if (!StraceUsable()) {
    if (testing::UnderCi()) FAIL() << "strace unusable under CI";
    GTEST_SKIP() << "strace unusable";
  }
  const std::string strace =
      "strace -f -o trace -e trace=fsync,fdatasync,syncfs,rename,renameat,renameat2 "
      "-E ASAN_OPTIONS=detect_leaks=0 " +
      ShellQuote(kVelmBinary);
  WriteText(Path("old.txt"), "old");
  WriteText(Path("m-01.txt"), "old");
  WriteText(Path("m-03.txt"), "old");
  struct Case {
    std::string arguments;
    std::string order;
  };
  for (const Case& c : {Case{"1 2000 -o new.txt", "R"}, Case{"1 2000 -o old.txt", "SR"},
                        Case{"--split -n 3 1 2000 -o m-%m.txt", "SSRRR"},
                        Case{"--split -n 2 3 2000 -o m-%m.txt", "SRR"},
                        Case{"--no-clobber 1 2000 -o fresh.txt", "R"}, Case{"1 2000", ""}}) {
    SCOPED_TRACE(c.arguments);
    const VelmOutcome outcome = RunShell(Folder(), strace + " " + c.arguments + " > /dev/null");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(FlushesAndRenames(Path("trace")), c.order);
  }
  EXPECT_EQ(dir_.Read("old.txt"), Document({"1", "2000"}));
  EXPECT_EQ(dir_.Read("m-03.txt"), Document({"3", "2000"}));
}

// In a sticky folder every user may write, a link is followed only when it
// is ours or the folder owner's; another user's link is refused with the
// usual message and its target left alone. Needs root, to give links away.
TEST_F(SafeWrite, ALinkOfAnotherUserInAStickyFolderIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  constexpr uid_t kOther = 4242;
  fs::create_directory(Path("shared"));
  ASSERT_EQ(chmod(Path("shared").c_str(), 01777), 0);
  WriteText(Path("target.txt"), "target");
  const FileState before = StateOf(Path("target.txt"));
  fs::create_symlink(Path("target.txt"), Path("shared/theirs"));
  ASSERT_EQ(lchown(Path("shared/theirs").c_str(), kOther, kOther), 0);
  fs::create_symlink(Path("target.txt"), Path("shared/ours"));

  const VelmOutcome refused = Velm({"1", "2000", "-o", "shared/theirs"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "velm: shared/theirs: Permission denied\n");
  EXPECT_EQ(StateOf(Path("target.txt")), before);
  EXPECT_TRUE(fs::is_symlink(Path("shared/theirs")));
  EXPECT_TRUE(Temporaries(Path("shared")).empty());

  EXPECT_EQ(Velm({"1", "2000", "-o", "shared/ours"}).status, 0);
  EXPECT_EQ(dir_.Read("target.txt"), Document({"1", "2000"}));
  // The folder's owner's link is trusted too.
  ASSERT_EQ(chown(Path("shared").c_str(), kOther, kOther), 0);
  EXPECT_EQ(Velm({"2", "2000", "-o", "shared/theirs"}).status, 0);
  EXPECT_EQ(dir_.Read("target.txt"), Document({"2", "2000"}));
}

// Standard output and named files that cannot be written: one line in the
// coreutils form, status 1.
TEST_F(SafeWrite, FailuresAreOneLineWithStatusOne) {
  fs::create_directory(Path("folder"));
  WriteText(Path("plain.txt"), "plain");
  struct Case {
    std::string command;  // run in the scratch folder; velm stands for the binary
    std::string err;
  };
  const std::string velm = ShellQuote(kVelmBinary);
  const std::vector<Case> cases = {
      {velm + " 1 2000 > /dev/full", "velm: write error: No space left on device\n"},
      {velm + " 2000 -o - > /dev/full", "velm: write error: No space left on device\n"},
      {velm + " 1 2000 >&-", "velm: write error: Bad file descriptor\n"},
      // A descriptor closed at start stays closed under each of its names.
      {velm + " 2000 -o /dev/stdout >&-", "velm: /dev/stdout: Bad file descriptor\n"},
      {velm + " 1 2000 -o /dev/stdin <&-", "velm: /dev/stdin: Bad file descriptor\n"},
      {velm + " 1 2000 -o /proc/self/fd/1 >&-", "velm: /proc/self/fd/1: Bad file descriptor\n"},
      {velm + " 1 2000 -o /dev/full", "velm: /dev/full: No space left on device\n"},
      {velm + " 1 2000 -o journal/jan.txt", "velm: journal/jan.txt: No such file or directory\n"},
      {velm + " 1 2000 -o folder", "velm: folder: Is a directory\n"},
      {velm + " 1 2000 -o folder/", "velm: folder/: Is a directory\n"},
      {velm + " 1 2000 -o plain.txt/", "velm: plain.txt/: Not a directory\n"},
      {velm + " 1 2000 -o " + std::string(300, 'n'),
       "velm: " + std::string(300, 'n') + ": File name too long\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const VelmOutcome outcome = RunShell(Folder(), c.command);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, c.err);
  }
  EXPECT_FALSE(fs::exists(Path("journal")));
  EXPECT_TRUE(fs::is_empty(Path("folder")));
  EXPECT_TRUE(Temporaries(Folder()).empty());
}

// With --split each month gets its own file, the name from the pattern;
// a month that fails ends the run, the months before it stay written and
// the message names the file.
TEST_F(SafeWrite, SplitWritesOneFilePerMonthAndStopsAtTheFirstFailure) {
  fs::create_directory(Path("out"));
  EXPECT_EQ(Velm({"--split", "-o", "out/%Y-%m (100%%).txt", "-n", "3", "dec", "-1"}).status, 0);
  EXPECT_EQ(dir_.Read("out/-001-12 (100%).txt"), Document({"12", "-1"}));
  EXPECT_EQ(dir_.Read("out/0000-01 (100%).txt"), Document({"1", "0"}));
  EXPECT_EQ(dir_.Read("out/0000-02 (100%).txt"), Document({"2", "0"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("out")), fs::directory_iterator()), 3);

  fs::create_directory(Path("j-2000-03.txt"));
  const VelmOutcome failed = Velm({"2000", "--split", "-o", "j-%Y-%m.txt"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "velm: j-2000-03.txt: Is a directory\n");
  EXPECT_EQ(dir_.Read("j-2000-01.txt"), Document({"1", "2000"}));
  EXPECT_EQ(dir_.Read("j-2000-02.txt"), Document({"2", "2000"}));
  EXPECT_FALSE(fs::exists(Path("j-2000-04.txt")));
  EXPECT_TRUE(Temporaries(Folder()).empty());
}

// A --split run whose flush fails in one folder (a disk that fails its
// writes: a file system on a loop device whose backing store is full) names
// the file of that folder, and every old file stays as it was.
TEST_F(SafeWrite, AFailedFlushNamesTheFileWhoseFolderFailed) {
  const std::string script = R"(set -e
mkdir -p store att/01 att/02
mount -t tmpfs -o size=3M none store
truncate -s 32M store/disk.img
mkfs.ext4 -q -F store/disk.img
mount -o loop store/disk.img att/02
echo old1 > att/01/x.txt
echo old2 > att/02/x.txt
dd if=/dev/zero of=store/fill bs=64k 2>/dev/null || true
set +e
)" + ShellQuote(kVelmBinary) +
                             R"( -n 2 --split -o 'att/%m/x.txt' 1 2000 2>&1
echo "status $?"
cat att/01/x.txt att/02/x.txt
ls -A att/01 att/02
)";
  if (RunShell(Folder(), "unshare --mount true && command -v mkfs.ext4").status != 0) {
    GTEST_SKIP() << "a loop device in a mount namespace needs root, unshare and mkfs.ext4";
  }
  const VelmOutcome outcome = RunShell(Folder(), "unshare --mount sh -c " + ShellQuote(script));
  if (outcome.out.find("status ") == std::string::npos) {
    GTEST_SKIP() << "no loop device here: " << outcome.err;
  }
  EXPECT_EQ(outcome.out,
            "velm: att/02/x.txt: No space left on device\n"
            "status 1\n"
            "old1\nold2\n"
            "att/01:\nx.txt\n\natt/02:\nlost+found\nx.txt\n");
}

// A file size limit: the write that passes it fails (SIGXFSZ is ignored),
// the old file stays exactly as it was and the temporary is removed.
TEST_F(SafeWrite, AFileSizeLimitLeavesTheOldFileAndNoTemporary) {
  WriteText(Path("year.txt"), "old year");
  const FileState before = StateOf(Path("year.txt"));
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limited = saved;
  limited.rlim_cur = 4096;  // the year is 7,657 bytes
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const VelmOutcome outcome = Velm({"2000", "-o", "year.txt"});
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "velm: year.txt: File too large\n");
  EXPECT_EQ(StateOf(Path("year.txt")), before);
  EXPECT_TRUE(Temporaries(Folder()).empty());
}

// A small tmpfs of velm's own: full, then read-only.
class SmallFileSystem : public SafeWrite {
 protected:
  void SetUp() override {
    SafeWrite::SetUp();
    mount_ = Path("mnt");
    fs::create_directory(mount_);
    if (mount("tmpfs", mount_.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0) {
      mount_.clear();
      GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                   << "): the full and read-only file system cases need root";
    }
  }
  void TearDown() override {
    if (!mount_.empty()) umount2(mount_.c_str(), MNT_DETACH);
  }
  // Fills the file system, then frees about keep bytes again.
  void FillLeaving(off_t keep) {
    const std::string filler = mount_ + "/filler";
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    off_t size = 0;
    while (write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) {
      size += static_cast<off_t>(block.size());
    }
    ASSERT_EQ(ftruncate(fd, size > keep ? size - keep : 0), 0);
    close(fd);
  }
  std::string mount_;
};

TEST_F(SmallFileSystem, AFullDiskLeavesTheOldFileAndNoTemporary) {
  const std::string file = mount_ + "/cal.txt";
  WriteText(file, "old contents");
  const FileState before = StateOf(file);
  FillLeaving(16 * 1024);  // ten years of months are 76,536 bytes
  const VelmOutcome outcome = Velm({"-n", "120", "1", "2000", "-o", file});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "velm: " + file + ": No space left on device\n");
  EXPECT_EQ(StateOf(file), before);
  EXPECT_TRUE(Temporaries(mount_).empty());

  // With room again the same run replaces the file.
  fs::remove(mount_ + "/filler");
  EXPECT_EQ(Velm({"-n", "120", "1", "2000", "-o", file}).status, 0);
  EXPECT_EQ(ReadFile(file), Document({"-n", "120", "1", "2000"}));
}

TEST_F(SmallFileSystem, AReadOnlyFileSystemIsReportedAndLeftAlone) {
  const std::string file = mount_ + "/cal.txt";
  WriteText(file, "old contents");
  const FileState before = StateOf(file);
  ASSERT_EQ(mount("tmpfs", mount_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
  const VelmOutcome outcome = Velm({"1", "2000", "-o", file});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "velm: " + file + ": Read-only file system\n");
  EXPECT_EQ(StateOf(file), before);
}

// How a run of velm that was sent a signal mid-write ended.
// How a run of velm that was stopped mid-write ended.
struct PausedRun {
  bool caught = false;  // it surely was stopped while its temporary was there
  int status = 0;       // as waitpid gives it
  std::string temporary;
};

// Runs velm with the options, writing every month into out (about 85 MB),
// in folder, with the signal's default disposition; stops it once its
// temporary is seen, calls while_stopped with its process id and lets it
// go on. Under core_limit (bytes) a core may be dumped into folder.
PausedRun StopMidWrite(const std::string& folder, const std::vector<std::string>& options,
                       const std::string& out, const std::function<void(pid_t)>& while_stopped,
                       int signal_number = SIGTERM, rlim_t core_limit = 0) {
  PausedRun run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, signal_number);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::vector<std::string> args{kVelmBinary};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"-n", "131988", "1", "-999", "-o", out});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  struct rlimit saved {};
  getrlimit(RLIMIT_CORE, &saved);
  struct rlimit core = saved;
  core.rlim_cur = std::min(core_limit, saved.rlim_max);
  setrlimit(RLIMIT_CORE, &core);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  setrlimit(RLIMIT_CORE, &saved);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return run;

  std::vector<std::string> seen;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (seen.empty() && std::chrono::steady_clock::now() < give_up) {
    seen = Temporaries(folder);
    if (seen.empty()) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  kill(pid, SIGSTOP);
  run.caught = !seen.empty() && !Temporaries(folder).empty();
  if (run.caught) run.temporary = seen.front();
  while_stopped(pid);
  kill(pid, SIGCONT);
  waitpid(pid, &run.status, 0);
  return run;
}

// --no-clobber holds until the rename: a file that appears under the name
// while velm writes its temporary is kept, and velm says the name exists.
TEST_F(SafeWrite, NoClobberKeepsAFileThatAppearsMidWrite) {
  PausedRun run;
  for (int attempt = 0; attempt < 20 && !run.caught; ++attempt) {
    fs::remove(Path("all.txt"));
    run = StopMidWrite(Folder(), {"--no-clobber"}, Path("all.txt"),
                       [&](pid_t) { WriteText(Path("all.txt"), "appeared"); });
  }
  ASSERT_TRUE(run.caught) << "velm was never seen writing its temporary";
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 1);
  EXPECT_EQ(ReadFile(Path("all.txt")), "appeared");
  EXPECT_TRUE(Temporaries(Folder()).empty());
}

// Every signal whose default action ends velm, sent while the temporary is
// being written: it is removed and the old file stays. A request to end
// and the other plain signals then end velm with 128 + n; a fault, a limit
// and a broken pipe end it by the signal itself, as they would have.
TEST_F(SafeWrite, AnEndingSignalRemovesTheTemporaryAndKeepsTheOldFile) {
  WriteText(Path("all.txt"), "old contents");
  const FileState before = StateOf(Path("all.txt"));
  struct Case {
    int signal_number;
    bool by_the_signal;  // else exits with 128 + n
  };
  const std::vector<Case> cases = {
      {SIGINT, false},  {SIGTERM, false},      {SIGHUP, false},    {SIGQUIT, false},
      {SIGUSR1, false}, {SIGRTMIN + 1, false}, {SIGSTKFLT, false}, {SIGPIPE, true},
      {SIGXCPU, true},  {SIGTRAP, true},       {SIGSYS, true},     {SIGABRT, true},
      {SIGSEGV, true},  {SIGBUS, true},        {SIGILL, true},     {SIGFPE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal_number));
    PausedRun run;
    for (int attempt = 0; attempt < 20 && !run.caught; ++attempt) {
      run = StopMidWrite(
          Folder(), {}, Path("all.txt"), [&](pid_t pid) { kill(pid, c.signal_number); },
          c.signal_number);
      // A run that ended before it could be stopped replaced the file.
      if (!run.caught) WriteText(Path("all.txt"), "old contents");
    }
    ASSERT_TRUE(run.caught) << "velm was never seen writing its temporary";
    if (c.by_the_signal) {
      ASSERT_TRUE(WIFSIGNALED(run.status)) << "status " << run.status;
      EXPECT_EQ(WTERMSIG(run.status), c.signal_number);
    } else {
      ASSERT_TRUE(WIFEXITED(run.status)) << "ended by a signal instead of its handler";
      EXPECT_EQ(WEXITSTATUS(run.status), 128 + c.signal_number);
    }
    EXPECT_EQ(ReadFile(Path("all.txt")), "old contents");
    EXPECT_TRUE(Temporaries(Folder()).empty());
    EXPECT_EQ(run.temporary.size(), std::string(".velm-XXXXXX").size()) << run.temporary;
  }
  EXPECT_EQ(StateOf(Path("all.txt")).inode, before.inode);
}

// A hang-up ignored when velm started (nohup) stays ignored: the run goes
// on to its end and replaces the file.
TEST_F(SafeWrite, AnInheritedIgnoredHangUpLetsTheRunFinish) {
  WriteText(Path("all.txt"), "old contents");
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction saved {};
  ASSERT_EQ(sigaction(SIGHUP, &ignore, &saved), 0);
  PausedRun run;
  for (int attempt = 0; attempt < 20 && !run.caught; ++attempt) {
    // The disposition StopMidWrite resets is another signal's: SIGHUP
    // comes to velm ignored, as from nohup.
    run = StopMidWrite(
        Folder(), {}, Path("all.txt"), [](pid_t pid) { kill(pid, SIGHUP); }, SIGUSR2);
    if (!run.caught) WriteText(Path("all.txt"), "old contents");
  }
  sigaction(SIGHUP, &saved, nullptr);
  ASSERT_TRUE(run.caught) << "velm was never seen writing its temporary";
  ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status);
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  EXPECT_EQ(fs::file_size(Path("all.txt")), Document({"-n", "131988", "1", "-999"}).size());
  EXPECT_TRUE(Temporaries(Folder()).empty());
}

// A --split run whose months come back to the same folders ('%m/%Y.txt':
// each folder again every year), ended by a signal while many files wait
// to be put in place: no temporary is left in any folder, the old files
// stay as they were, and what was put in place is whole.
TEST_F(SafeWrite, AnEndingSignalDuringASplitIntoRevisitedFoldersLeavesNoTemporary) {
  for (int m = 1; m <= 12; ++m) {
    char folder[3];
    std::snprintf(folder, sizeof folder, "%02d", m);
    fs::create_directory(Path(folder));
    WriteText(Path(std::string(folder) + "/2000.txt"), "old contents");
  }
  const std::string january_1900 = Document({"1", "1900"});
  const VelmOutcome outcome = RunShell(
      Folder(), ShellQuote(kVelmBinary) +
                    " --split -o '%m/%Y.txt' -n 131988 1 -999 & velm=$!\n"
                    // Once the first files are in place, end it.
                    "while [ ! -e 12/1900.txt ] && kill -0 $velm 2>/dev/null; do sleep 0.01; done\n"
                    "kill -TERM $velm; wait $velm; echo $?");
  EXPECT_EQ(outcome.out, std::to_string(128 + SIGTERM) + "\n") << outcome.err;
  for (int m = 1; m <= 12; ++m) {
    char folder[3];
    std::snprintf(folder, sizeof folder, "%02d", m);
    SCOPED_TRACE(folder);
    EXPECT_TRUE(Temporaries(Path(folder)).empty());
    EXPECT_EQ(dir_.Read(std::string(folder) + "/2000.txt"), "old contents");
  }
  EXPECT_EQ(dir_.Read("01/1900.txt"), january_1900);
}

// More folders than descriptors: a --split run into 1,100 folders under
// "ulimit -n 1024" puts its files in place in batches, each holding a few
// folders open at a time, and writes every one.
TEST_F(SafeWrite, ASplitIntoMoreFoldersThanDescriptorsWritesEveryFile) {
  for (int y = 1900; y < 1992; ++y) {
    for (int m = 1; m <= 12; ++m) {
      char folder[16];
      std::snprintf(folder, sizeof folder, "%04d-%02d", y, m);
      fs::create_directory(Path(folder));
      // Every other file replaces an old one, which is flushed first.
      if (m % 2 == 0) WriteText(Path(std::string(folder) + "/cal.txt"), "old");
    }
  }
  const VelmOutcome outcome =
      RunShell(Folder(), "ulimit -n 1024 && exec " + ShellQuote(kVelmBinary) +
                             " --split -o '%Y-%m/cal.txt' -n 1100 1 1900");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  for (const auto& [month, year] : {std::pair{"1", "1900"}, {"2", "1900"}, {"8", "1991"}}) {
    SCOPED_TRACE(std::string(month) + " " + year);
    char folder[16];
    std::snprintf(folder, sizeof folder, "%s-%02d", year, std::atoi(month));
    EXPECT_EQ(dir_.Read(std::string(folder) + "/cal.txt"), Document({month, year}));
  }
  EXPECT_FALSE(fs::exists(Path("1991-09/cal.txt")));
}

// A crash signal still dumps its core once the temporary is gone. Where
// cores go is the system's choice: checked only when they are plain files
// in the crashing process's folder.
TEST_F(SafeWrite, AFaultSignalStillDumpsItsCore) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers turn core dumps off";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizers turn core dumps off";
#endif
#endif
  const std::string pattern = ReadFile("/proc/sys/kernel/core_pattern");
  if (pattern.empty() || pattern[0] == '|' || pattern.find('/') != std::string::npos) {
    GTEST_SKIP() << "cores are not written to the crashing process's folder here";
  }
  struct rlimit limit {};
  ASSERT_EQ(getrlimit(RLIMIT_CORE, &limit), 0);
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < (64u << 20)) {
    GTEST_SKIP() << "the hard core size limit is too small for a core";
  }
  WriteText(Path("all.txt"), "old contents");
  PausedRun run;
  for (int attempt = 0; attempt < 20 && !run.caught; ++attempt) {
    run = StopMidWrite(
        Folder(), {}, Path("all.txt"), [](pid_t pid) { kill(pid, SIGSEGV); }, SIGSEGV,
        RLIM_INFINITY);
    if (!run.caught) WriteText(Path("all.txt"), "old contents");
  }
  ASSERT_TRUE(run.caught) << "velm was never seen writing its temporary";
  ASSERT_TRUE(WIFSIGNALED(run.status));
  EXPECT_EQ(WTERMSIG(run.status), SIGSEGV);
  EXPECT_TRUE(WCOREDUMP(run.status));
  EXPECT_TRUE(Temporaries(Folder()).empty());
  EXPECT_EQ(ReadFile(Path("all.txt")), "old contents");
}

// The kernel's own SIGXCPU at a CPU-time limit (the run of every month
// needs more than a second of CPU): the temporary goes too.
TEST_F(SafeWrite, ACpuTimeLimitRemovesTheTemporary) {
  // A planner of every month: the Markdown page of every month is written
  // within the second.
  WriteText(Path("out.pdf"), "old\n");
  const VelmOutcome outcome =
      RunShell(Folder(), "ulimit -S -c 0; ulimit -S -t 1; exec " + ShellQuote(kVelmBinary) +
                             " --format=pdf -n 131988 1 -999 -o out.pdf");
  EXPECT_EQ(outcome.status, 128 + SIGXCPU);
  EXPECT_EQ(dir_.Read("out.pdf"), "old\n");
  EXPECT_TRUE(Temporaries(Folder()).empty());
}

// A hard CPU-time limit ("ulimit -t" sets the soft one to it too) is met
// by the kernel's SIGKILL, which nothing can catch: velm lowers its soft
// limit below it at start, so that SIGXCPU comes first and cleans up. No
// planner of every month can be drawn in a second.
TEST_F(SafeWrite, AHardCpuTimeLimitRemovesTheTemporaryToo) {
  WriteText(Path("out.pdf"), "old\n");
  const VelmOutcome outcome =
      RunShell(Folder(), "ulimit -c 0; ulimit -t 2; exec " + ShellQuote(kVelmBinary) +
                             " --format=pdf -n 131988 1 -999 -o out.pdf");
  EXPECT_EQ(outcome.status, 128 + SIGXCPU);
  EXPECT_EQ(dir_.Read("out.pdf"), "old\n");
  EXPECT_TRUE(Temporaries(Folder()).empty());
}

}  // namespace
}  // namespace velm

// The link rule on real folders and links: in a sticky folder every user may
// write, a link is followed only when its owner is the folder's owner or
// ours; anywhere else links are followed. Run as the real velm too. The
// tests hold whatever the system's own protection for such links says: the
// sticky folder is one of the test's own, and velm's refusal is told from
// the system's by where the run-time error is raised.
#include "output/link_rule.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/scratch.h"
#include "support/tmux_session.h"

namespace velm {
namespace {

namespace fs = std::filesystem;

using testing::ReadFile;
using testing::RunCommand;
using testing::ScratchDir;
using testing::ShellQuote;

const std::string kVelm = std::string(VELM_BINARY_DIR) + "/velm";
constexpr uid_t kOther = 65534;  // the user who plants links
constexpr uid_t kFolderOwner = 65533;
const std::string kDecoy = "root:x:0:0:root:/root:/bin/sh\n";  // stands for /etc/passwd

// A scratch folder holding a sticky folder every user may write ("sticky",
// owned by its owner), a plain folder ("plain") and a private one with the
// decoy ("private/passwd"). Changing owners needs root.
class LinkRuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give links and folders other owners";
    ASSERT_TRUE(scratch_.ok());
    fs::permissions(scratch_.path(), fs::perms(0755));
    for (const char* folder : {"sticky", "plain", "private"}) {
      ASSERT_TRUE(fs::create_directory(scratch_ / folder));
    }
    fs::permissions(scratch_ / "sticky", fs::perms(01777));
    std::ofstream(scratch_ / "private/passwd", std::ios::binary) << kDecoy;
  }

  // Plants a symbolic link owned by owner.
  void Plant(const std::string& link, const std::string& target, uid_t owner) {
    ASSERT_EQ(symlink(target.c_str(), (scratch_ / link).c_str()), 0) << link;
    ASSERT_EQ(lchown((scratch_ / link).c_str(), owner, owner), 0) << link;
  }

  ScratchDir scratch_{"velm-links"};
};

TEST_F(LinkRuleTest, OpeningsForEveryOwner) {
  ASSERT_EQ(chown((scratch_ / "sticky").c_str(), kFolderOwner, kFolderOwner), 0);
  const std::string decoy = scratch_ / "private/passwd";
  Plant("sticky/other", decoy, kOther);
  Plant("sticky/ours", scratch_ / "private/ours", 0);
  Plant("sticky/owners", scratch_ / "private/owners", kFolderOwner);
  Plant("sticky/dangling", scratch_ / "private/created", kOther);
  Plant("plain/other", scratch_ / "private/plain", kOther);
  // The folder owner's file: where the system protects files in such
  // folders, another user's file there cannot be opened for creating, even
  // by root.
  std::ofstream(scratch_ / "sticky/file") << "old";
  ASSERT_EQ(chown((scratch_ / "sticky/file").c_str(), kFolderOwner, kFolderOwner), 0);

  const struct {
    const char* path;
    const char* written;  // where the bytes land, empty when refused
  } kRows[] = {
      {.path = "sticky/other", .written = ""},
      {.path = "sticky/dangling", .written = ""},
      {.path = "sticky/ours", .written = "private/ours"},
      {.path = "sticky/owners", .written = "private/owners"},
      {.path = "sticky/file", .written = "sticky/file"},
      {.path = "sticky/new", .written = "sticky/new"},
      {.path = "plain/other", .written = "private/plain"},
      {.path = "plain/new", .written = "plain/new"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.path);
    const int fd = OpenUnderLinkRule((scratch_ / row.path).c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int error = errno;
    if (std::string(row.written).empty()) {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(error, EACCES);
      continue;
    }
    ASSERT_GE(fd, 0) << std::strerror(error);
    EXPECT_EQ(write(fd, "new", 3), 3);
    close(fd);
    EXPECT_EQ(ReadFile(scratch_ / row.written), "new");
  }
  EXPECT_EQ(ReadFile(decoy), kDecoy);
  EXPECT_FALSE(fs::exists(scratch_ / "private/created")) << "a refused dangling link was created";
}

// Every link on the way is judged: the folders of the path, and those that a
// followed link's target leads through. Trusted links and links outside the
// sticky folder are followed, relative targets from the link's own folder.
TEST_F(LinkRuleTest, EveryLinkOnThePathIsJudged) {
  ASSERT_TRUE(fs::create_directory(scratch_ / "private/sub"));
  Plant("sticky/others-folder", scratch_ / "private", kOther);
  Plant("sticky/our-folder", "../private", 0);
  Plant("sticky/ours-to-planted", "others-folder/sub/x", 0);
  Plant("plain/to-planted", "../sticky/others-folder/passwd", kOther);
  Plant("plain/to-sticky-folder", "../sticky", kOther);
  Plant("plain/chain", "to-our-folder/sub/chained", kOther);
  Plant("plain/to-our-folder", scratch_ / "sticky/our-folder", kOther);
  Plant("plain/loop", "loop", 0);
  const struct {
    const char* path;
    int error;            // 0 when the open succeeds
    const char* written;  // where the bytes land
  } kRows[] = {
      {.path = "sticky/others-folder/passwd", .error = EACCES, .written = ""},
      {.path = "sticky/others-folder/", .error = EACCES, .written = ""},
      {.path = "sticky/ours-to-planted", .error = EACCES, .written = ""},
      {.path = "plain/to-planted", .error = EACCES, .written = ""},
      {.path = "plain/to-sticky-folder/others-folder/passwd", .error = EACCES, .written = ""},
      {.path = "sticky/our-folder/sub/new", .error = 0, .written = "private/sub/new"},
      {.path = "plain/chain", .error = 0, .written = "private/sub/chained"},
      {.path = "plain/to-sticky-folder/plain-new", .error = 0, .written = "sticky/plain-new"},
      {.path = "plain/loop", .error = ELOOP, .written = ""},
      {.path = "plain/loop/x", .error = ELOOP, .written = ""},
      {.path = "private/passwd/x", .error = ENOTDIR, .written = ""},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.path);
    bool refused = false;
    const int fd = OpenUnderLinkRule((scratch_ / row.path).c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644, &refused);
    const int error = errno;
    EXPECT_EQ(refused, row.error == EACCES);
    // Finding the place walks the same way, without opening it.
    const RuledPlace place = FindUnderLinkRule(AT_FDCWD, scratch_ / row.path);
    EXPECT_EQ(place.refused, row.error == EACCES);
    if (row.error != 0) {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(error, row.error) << std::strerror(error);
      EXPECT_EQ(place.error, row.error) << std::strerror(place.error);
      continue;
    }
    ASSERT_GE(fd, 0) << std::strerror(error);
    EXPECT_EQ(write(fd, "new", 3), 3);
    close(fd);
    EXPECT_EQ(ReadFile(scratch_ / row.written), "new");
    EXPECT_TRUE(place.exists);
    struct stat found {};
    struct stat written {};
    ASSERT_EQ(fstatat(place.folder.get(), place.name.c_str(), &found, AT_SYMLINK_NOFOLLOW), 0);
    ASSERT_EQ(stat((scratch_ / row.written).c_str(), &written), 0);
    EXPECT_EQ(found.st_ino, written.st_ino);
  }
  EXPECT_EQ(ReadFile(scratch_ / "private/passwd"), kDecoy);
  EXPECT_FALSE(fs::exists(scratch_ / "private/sub/x"));
  const RuledOpen folder = OpenFolderUnderLinkRule(AT_FDCWD, scratch_ / "sticky/others-folder/sub");
  EXPECT_TRUE(folder.refused);
  EXPECT_EQ(folder.fd, -1);
}

// Links that only the system can follow (a process's descriptors) still work.
TEST_F(LinkRuleTest, TheSystemsOwnLinksAreFollowed) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  for (const std::string& path :
       {"/dev/fd/" + std::to_string(ends[1]), "/proc/self/fd/" + std::to_string(ends[1])}) {
    SCOPED_TRACE(path);
    const int fd = OpenUnderLinkRule(path.c_str(), O_WRONLY | O_CLOEXEC, 0);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(write(fd, "p", 1), 1);
    close(fd);
    char byte = 0;
    EXPECT_EQ(read(ends[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'p');
  }
  close(ends[0]);
  close(ends[1]);
}

// A link planted after the check that found none is not followed: the name
// is opened without following links and the new link is judged. The host's
// open is stood in for by one that plants the link first.
TEST_F(LinkRuleTest, ALinkPlantedBetweenTheCheckAndTheOpenIsJudged) {
  const struct {
    const char* folder;
    bool refused;
  } kRows[] = {{.folder = "sticky", .refused = true}, {.folder = "plain", .refused = false}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.folder);
    const std::string late = std::string(row.folder) + "/late";
    int opens = 0;
    const auto planting_open = [&](int at, const char* name, int flags, mode_t mode) {
      if (opens++ == 0) Plant(late, scratch_ / "private/passwd", kOther);
      return openat(at, name, flags, mode);
    };
    const int folder = open((scratch_ / row.folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    const RuledOpen opened = OpenInFolderUnderLinkRule(
        folder, "late", O_WRONLY | O_CREAT | O_APPEND, 0644, planting_open);
    close(folder);
    EXPECT_EQ(opened.refused, row.refused) << opened.fd << " " << std::strerror(opened.error);
    EXPECT_EQ(opens, row.refused ? 1 : 2) << "the planted link is judged before it is followed";
    if (row.refused) {
      EXPECT_EQ(opened.fd, -1);
      EXPECT_EQ(opened.error, EACCES);
      EXPECT_EQ(ReadFile(scratch_ / "private/passwd"), kDecoy);
    } else {
      ASSERT_GE(opened.fd, 0) << std::strerror(opened.error);
      EXPECT_EQ(write(opened.fd, "+", 1), 1);
      close(opened.fd);
      EXPECT_EQ(ReadFile(scratch_ / "private/passwd"), kDecoy + "+");
    }
  }
}

TEST_F(LinkRuleTest, NamesWithoutAFolderPartAndFolderNames) {
  const fs::path old = fs::current_path();
  fs::current_path(scratch_ / "sticky");
  Plant("sticky/other", scratch_ / "private/passwd", kOther);
  errno = 0;
  EXPECT_EQ(OpenUnderLinkRule("other", O_WRONLY | O_CREAT, 0644), -1);
  EXPECT_EQ(errno, EACCES);
  const int fd = OpenUnderLinkRule("mine", O_WRONLY | O_CREAT, 0644);
  EXPECT_GE(fd, 0);
  close(fd);
  EXPECT_TRUE(fs::exists(scratch_ / "sticky/mine"));
  errno = 0;
  EXPECT_EQ(OpenUnderLinkRule((scratch_ / "sticky/").c_str(), O_WRONLY, 0), -1);
  EXPECT_EQ(errno, EISDIR);
  fs::current_path(old);
  EXPECT_EQ(ReadFile(scratch_ / "private/passwd"), kDecoy);
}

struct DialogueRun {
  int status = -1;
  std::string out;
};

// The dialogue, piped: month 1, year 2000 and the name, in the folder.
DialogueRun Dialogue(const std::string& folder, const std::string& name) {
  const auto result = RunCommand({"sh", "-c",
                                  "cd " + ShellQuote(folder) + " && printf '1\\r2000\\r%s\\r' " +
                                      ShellQuote(name) + " | " + ShellQuote(kVelm)});
  return {result.status, result.out};
}

TEST_F(LinkRuleTest, TheDialogueRefusesALinkPlantedByAnotherUser) {
  // The sticky folder belongs to another user, whose links are followed.
  ASSERT_EQ(chown((scratch_ / "sticky").c_str(), kFolderOwner, kFolderOwner), 0);
  ASSERT_EQ(Dialogue(scratch_ / "plain", "REF").status, 0);
  const std::string document = ReadFile(scratch_ / "plain/REF");
  ASSERT_FALSE(document.empty());

  Plant("sticky/PLANTED", scratch_ / "private/passwd", kOther);
  Plant("sticky/DANGLING", scratch_ / "private/created", kOther);
  Plant("sticky/OURS", scratch_ / "private/ours", 0);
  Plant("sticky/OWNERS", scratch_ / "private/owners", kFolderOwner);
  Plant("sticky/FOLDER", scratch_ / "private", kOther);
  Plant("plain/OTHERS", scratch_ / "private/plain", kOther);
  // Raised where velm's own rule refuses: the system's refusal would be
  // "Path/File access error" where the host's open fails.
  const std::string kRefusal = "\r\nPermission denied in module VELM2    at address 0F5C:0511\r\n";
  const struct {
    const char* folder;
    const char* name;
    int status;
    const char* written;  // where the document lands, empty when refused
  } kRows[] = {
      {.folder = "sticky", .name = "PLANTED", .status = 1, .written = ""},
      {.folder = "sticky", .name = "DANGLING", .status = 1, .written = ""},
      {.folder = "sticky", .name = "FOLDER/passwd", .status = 1, .written = ""},
      {.folder = "sticky", .name = "FOLDER\\NEW", .status = 1, .written = ""},
      {.folder = "sticky", .name = "OURS", .status = 0, .written = "private/ours"},
      {.folder = "sticky", .name = "OWNERS", .status = 0, .written = "private/owners"},
      {.folder = "sticky", .name = "MINE", .status = 0, .written = "sticky/MINE"},
      {.folder = "plain", .name = "OTHERS", .status = 0, .written = "private/plain"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    const DialogueRun run = Dialogue(scratch_ / row.folder, row.name);
    EXPECT_EQ(run.status, row.status);
    if (std::string(row.written).empty()) {
      EXPECT_TRUE(run.out.ends_with(kRefusal)) << run.out;
    } else {
      EXPECT_EQ(run.out.find("Permission denied"), std::string::npos);
      EXPECT_EQ(ReadFile(scratch_ / row.written), document);
    }
  }
  EXPECT_EQ(ReadFile(scratch_ / "private/passwd"), kDecoy);
  EXPECT_FALSE(fs::exists(scratch_ / "private/created"));
  EXPECT_FALSE(fs::exists(scratch_ / "private/NEW"));
}

}  // namespace
}  // namespace velm

// The link rule on real folders and links: in a sticky folder every user may
// write, a link is followed only when its owner is the folder's owner or
// ours; anywhere else links are followed. Run as the real velm too, with the
// system's own protection for such links switched off, so that only velm's
// rule stands between the dialogue and a planted link.
#include "output/link_rule.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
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

const char* VerdictName(LinkVerdict verdict) {
  switch (verdict) {
    case LinkVerdict::kAsUsual:
      return "as usual";
    case LinkVerdict::kNoLink:
      return "no link";
    case LinkVerdict::kTrustedLink:
      return "trusted link";
    case LinkVerdict::kRefused:
      return "refused";
  }
  return "?";
}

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

  LinkVerdict Judge(const std::string& folder, const std::string& name) {
    const int fd = open((scratch_ / folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    const LinkVerdict verdict = JudgeLink(fd, name.c_str());
    close(fd);
    return verdict;
  }

  ScratchDir scratch_{"velm-links"};
};

TEST_F(LinkRuleTest, VerdictsAndOpeningsForEveryOwner) {
  ASSERT_EQ(chown((scratch_ / "sticky").c_str(), kFolderOwner, kFolderOwner), 0);
  const std::string decoy = scratch_ / "private/passwd";
  Plant("sticky/other", decoy, kOther);
  Plant("sticky/ours", scratch_ / "private/ours", 0);
  Plant("sticky/owners", scratch_ / "private/owners", kFolderOwner);
  Plant("sticky/dangling", scratch_ / "private/created", kOther);
  Plant("plain/other", scratch_ / "private/plain", kOther);
  std::ofstream(scratch_ / "sticky/file") << "old";
  ASSERT_EQ(chown((scratch_ / "sticky/file").c_str(), kOther, kOther), 0);

  const struct {
    const char* path;
    LinkVerdict verdict;
    const char* written;  // where the bytes land, empty when refused
  } kRows[] = {
      {.path = "sticky/other", .verdict = LinkVerdict::kRefused, .written = ""},
      {.path = "sticky/dangling", .verdict = LinkVerdict::kRefused, .written = ""},
      {.path = "sticky/ours", .verdict = LinkVerdict::kTrustedLink, .written = "private/ours"},
      {.path = "sticky/owners", .verdict = LinkVerdict::kTrustedLink, .written = "private/owners"},
      {.path = "sticky/file", .verdict = LinkVerdict::kNoLink, .written = "sticky/file"},
      {.path = "sticky/new", .verdict = LinkVerdict::kNoLink, .written = "sticky/new"},
      {.path = "plain/other", .verdict = LinkVerdict::kAsUsual, .written = "private/plain"},
      {.path = "plain/new", .verdict = LinkVerdict::kAsUsual, .written = "plain/new"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.path);
    const fs::path path(row.path);
    EXPECT_STREQ(VerdictName(Judge(path.parent_path(), path.filename())), VerdictName(row.verdict));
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

// A link planted after the check that found none is not followed: the name
// is opened without following links.
TEST_F(LinkRuleTest, ALinkPlantedBetweenTheCheckAndTheOpenIsNotFollowed) {
  const int folder = open((scratch_ / "sticky").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  const LinkVerdict verdict = JudgeLink(folder, "late");
  EXPECT_STREQ(VerdictName(verdict), VerdictName(LinkVerdict::kNoLink));
  Plant("sticky/late", scratch_ / "private/passwd", kOther);
  const int fd = openat(folder, "late", LinkRuleFlags(verdict, O_WRONLY | O_CREAT | O_TRUNC), 0644);
  const int error = errno;
  EXPECT_EQ(fd, -1);
  // The host refuses the link with ELOOP, or with EACCES when it would create in such a folder.
  EXPECT_TRUE(error == ELOOP || error == EACCES) << std::strerror(error);
  EXPECT_TRUE(PlantedSinceCheck(verdict, folder, "late", error));
  EXPECT_FALSE(PlantedSinceCheck(verdict, folder, "absent", ELOOP));
  EXPECT_FALSE(PlantedSinceCheck(LinkVerdict::kAsUsual, folder, "late", ELOOP));
  close(folder);
  EXPECT_EQ(ReadFile(scratch_ / "private/passwd"), kDecoy);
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

// The system's own protection, switched off for the test when it is on and
// can be; put back afterwards.
class SystemProtectionOff {
 public:
  SystemProtectionOff() {
    saved_ = ReadFile(kSetting);
    if (!saved_.empty() && saved_[0] != '0') std::ofstream(kSetting) << "0\n";
  }
  ~SystemProtectionOff() {
    if (!saved_.empty() && saved_[0] != '0') std::ofstream(kSetting) << saved_;
  }
  SystemProtectionOff(const SystemProtectionOff&) = delete;
  SystemProtectionOff& operator=(const SystemProtectionOff&) = delete;
  bool off() const { return ReadFile(kSetting).starts_with("0"); }

 private:
  static constexpr const char* kSetting = "/proc/sys/fs/protected_symlinks";
  std::string saved_;
};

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
  const SystemProtectionOff protection;
  if (!protection.off()) {
    std::cerr << "the system's protection for links stays on: velm's rule is tested behind it\n";
  }
  ASSERT_EQ(Dialogue(scratch_ / "plain", "REF").status, 0);
  const std::string document = ReadFile(scratch_ / "plain/REF");
  ASSERT_FALSE(document.empty());

  Plant("sticky/PLANTED", scratch_ / "private/passwd", kOther);
  Plant("sticky/DANGLING", scratch_ / "private/created", kOther);
  Plant("sticky/OURS", scratch_ / "private/ours", 0);
  Plant("plain/OTHERS", scratch_ / "private/plain", kOther);
  const std::string kRefusal = "\r\nPermission denied in module VELM2    at address 0F5C:0511\r\n";
  const struct {
    const char* folder;
    const char* name;
    int status;
    const char* written;  // where the document lands, empty when refused
  } kRows[] = {
      {.folder = "sticky", .name = "PLANTED", .status = 1, .written = ""},
      {.folder = "sticky", .name = "DANGLING", .status = 1, .written = ""},
      {.folder = "sticky", .name = "OURS", .status = 0, .written = "private/ours"},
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
}

}  // namespace
}  // namespace velm

#include "output/link_rule.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace velm {
namespace {

bool StickyForEveryone(const struct stat& folder) {
  constexpr mode_t kBits = S_ISVTX | S_IWOTH;
  return S_ISDIR(folder.st_mode) && (folder.st_mode & kBits) == kBits;
}

// Repeats a call that a signal interrupted.
template <typename Call>
int RetryInterrupted(Call call) {
  int result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}

}  // namespace

LinkVerdict JudgeLink(int folder_fd, const char* name) {
  struct stat folder {};
  // A folder that cannot be examined is taken as one where the rule applies.
  if (fstat(folder_fd, &folder) == 0 && !StickyForEveryone(folder)) return LinkVerdict::kAsUsual;
  struct stat entry {};
  if (fstatat(folder_fd, name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(entry.st_mode)) {
    return LinkVerdict::kNoLink;  // what is there, if anything, is opened without following
  }
  if (entry.st_uid == geteuid() || entry.st_uid == folder.st_uid) return LinkVerdict::kTrustedLink;
  return LinkVerdict::kRefused;
}

int LinkRuleFlags(LinkVerdict verdict, int flags) {
  return verdict == LinkVerdict::kNoLink ? flags | O_NOFOLLOW : flags;
}

bool PlantedSinceCheck(LinkVerdict verdict, int folder_fd, const char* name, int error) {
  if (verdict != LinkVerdict::kNoLink || (error != ELOOP && error != EACCES)) return false;
  struct stat entry {};
  return fstatat(folder_fd, name, &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode);
}

int OpenAtUnderLinkRule(int folder_fd, const char* name, int flags, mode_t mode) {
  const LinkVerdict verdict = JudgeLink(folder_fd, name);
  if (verdict == LinkVerdict::kRefused) {
    errno = EACCES;
    return -1;
  }
  const int with_rule = LinkRuleFlags(verdict, flags);
  const int fd = RetryInterrupted([&] { return openat(folder_fd, name, with_rule, mode); });
  if (fd < 0 && (flags & O_NOFOLLOW) == 0 && PlantedSinceCheck(verdict, folder_fd, name, errno)) {
    errno = EACCES;
  }
  return fd;
}

int OpenUnderLinkRule(const char* path, int flags, mode_t mode) {
  const std::string_view whole(path);
  const std::size_t slash = whole.find_last_of('/');
  if (!whole.empty() && slash == whole.size() - 1) {
    return RetryInterrupted([&] { return open(path, flags, mode); });
  }
  std::string folder_path =
      slash == std::string_view::npos ? "." : std::string(whole.substr(0, slash));
  if (folder_path.empty()) folder_path = "/";
  const std::string name(slash == std::string_view::npos ? whole : whole.substr(slash + 1));
  const int folder =
      RetryInterrupted([&] { return open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); });
  if (folder < 0) return -1;
  const int fd = OpenAtUnderLinkRule(folder, name.c_str(), flags, mode);
  const int error = errno;
  close(folder);
  errno = error;
  return fd;
}

}  // namespace velm

#include "output/link_rule.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>
#include <utility>

namespace velm {
namespace {

// As many links as the system follows on one path before it gives ELOOP.
constexpr int kMostLinks = 40;

RuledOpen Failed(int error) { return {.fd = -1, .error = error, .refused = false}; }
RuledOpen Refused() { return {.fd = -1, .error = EACCES, .refused = true}; }

bool StickyForEveryone(const struct stat& folder) {
  constexpr mode_t kBits = S_ISVTX | S_IWOTH;
  return S_ISDIR(folder.st_mode) && (folder.st_mode & kBits) == kBits;
}

// Whether the link whose status is link, in the folder open as folder_fd,
// may be followed. A folder that cannot be examined is taken as one where
// the rule applies, and as nobody's.
bool MayFollow(int folder_fd, const struct stat& link) {
  struct stat folder {};
  const bool examined = fstat(folder_fd, &folder) == 0;
  if (examined && !StickyForEveryone(folder)) return true;
  return link.st_uid == geteuid() || (examined && link.st_uid == folder.st_uid);
}

bool IsLink(int folder_fd, const char* name) {
  struct stat status {};
  return fstatat(folder_fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
}

OwnedFd OpenPath(int at_fd, const char* name, int flags) {
  return OwnedFd(RetryInterrupted([&] { return openat(at_fd, name, O_PATH | O_CLOEXEC | flags); }));
}

// Reads the target of the link open as link_fd (O_PATH | O_NOFOLLOW); false
// with errno set when it cannot be read.
bool ReadLink(int link_fd, std::string& target) {
  target.resize(256);
  for (;;) {
    const ssize_t size = readlinkat(link_fd, "", target.data(), target.size());
    if (size < 0) return false;
    if (static_cast<std::size_t>(size) < target.size()) {
      target.resize(static_cast<std::size_t>(size));
      return true;
    }
    target.resize(target.size() * 2);
  }
}

// Splits a path at its slashes, empty parts left out.
std::deque<std::string> Components(std::string_view path) {
  std::deque<std::string> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty()) parts.emplace_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

// Walks path from the folder open as start (from the root when path is
// absolute), one folder at a time, following links under the rule and
// counting them against links_left. A relative link target goes on from the
// folder that holds the link, an absolute one from the root.
RuledOpen WalkFolders(int start, std::string_view path, int& links_left) {
  OwnedFd folder = OpenPath(start, path.starts_with('/') ? "/" : ".", O_DIRECTORY);
  if (folder.get() < 0) return Failed(errno);
  std::deque<std::string> pending = Components(path);
  while (!pending.empty()) {
    const std::string name = std::move(pending.front());
    pending.pop_front();
    if (name == ".") continue;
    OwnedFd entry = OpenPath(folder.get(), name.c_str(), O_NOFOLLOW);
    struct stat status {};
    if (entry.get() < 0 || fstat(entry.get(), &status) != 0) return Failed(errno);
    if (S_ISLNK(status.st_mode)) {
      if (!MayFollow(folder.get(), status)) return Refused();
      if (InProc(folder.get())) {
        entry = OpenPath(folder.get(), name.c_str(), O_DIRECTORY);
        if (entry.get() < 0) return Failed(errno);
        folder = std::move(entry);
        continue;
      }
      if (--links_left < 0) return Failed(ELOOP);
      std::string target;
      if (!ReadLink(entry.get(), target)) return Failed(errno);
      if (target.starts_with('/')) {
        folder = OpenPath(AT_FDCWD, "/", O_DIRECTORY);
        if (folder.get() < 0) return Failed(errno);
      }
      std::deque<std::string> parts = Components(target);
      pending.insert(pending.begin(), parts.begin(), parts.end());
      continue;
    }
    if (!S_ISDIR(status.st_mode)) return Failed(ENOTDIR);
    folder = std::move(entry);
  }
  return {.fd = folder.Release(), .error = 0, .refused = false};
}

// The last component of a path being followed: the folder that holds it,
// its name there, and the links the path may still follow.
struct LastComponent {
  OwnedFd folder;
  std::string name;
  int links_left = kMostLinks;
};

// What is at the last component: nothing, a link (its descriptor open as
// O_PATH | O_NOFOLLOW), or anything else; or the error that looking gave.
struct Entry {
  OwnedFd fd;
  struct stat status {};
  bool exists = false;
  bool link = false;
  int error = 0;
};

Entry Look(const LastComponent& at) {
  Entry entry;
  entry.fd = OpenPath(at.folder.get(), at.name.c_str(), O_NOFOLLOW);
  if (entry.fd.get() < 0) {
    if (errno != ENOENT) entry.error = errno;
    return entry;
  }
  if (fstat(entry.fd.get(), &entry.status) != 0) {
    entry.error = errno;
    return entry;
  }
  entry.exists = true;
  entry.link = S_ISLNK(entry.status.st_mode);
  return entry;
}

// Follows the link at the last component one step, which the rule must
// have allowed: its target's folders are walked under the rule, and its
// last component becomes the one being followed. Returns the failure, or
// no error.
RuledOpen FollowLink(LastComponent& at, const Entry& link) {
  if (--at.links_left < 0) return Failed(ELOOP);
  std::string target;
  if (!ReadLink(link.fd.get(), target)) return Failed(errno);
  const std::size_t slash = target.find_last_of('/');
  if (slash != std::string::npos) {
    const std::string_view folders = std::string_view(target).substr(0, slash == 0 ? 1 : slash);
    const RuledOpen walked = WalkFolders(at.folder.get(), folders, at.links_left);
    if (walked.fd < 0) return walked;
    at.folder.Reset(walked.fd);
  }
  at.name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (at.name.empty()) at.name = ".";
  return {.fd = -1, .error = 0, .refused = false};
}

}  // namespace

RuledOpen OpenFolderUnderLinkRule(int at_fd, std::string_view path) {
  int links_left = kMostLinks;
  return WalkFolders(at_fd, path, links_left);
}

RuledOpen OpenInFolderUnderLinkRule(int folder_fd, std::string_view name, int flags, mode_t mode,
                                    const OpenAtCall& open_at) {
  const auto final_open = [&](int at, const char* last, int with) {
    const int fd = RetryInterrupted(
        [&] { return open_at ? open_at(at, last, with, mode) : openat(at, last, with, mode); });
    return fd >= 0 ? RuledOpen{.fd = fd, .error = 0, .refused = false} : Failed(errno);
  };
  const bool keep_links =
      (flags & O_NOFOLLOW) != 0 || (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL);
  LastComponent at;
  at.folder = OpenPath(folder_fd, ".", O_DIRECTORY);
  if (at.folder.get() < 0) return Failed(errno);
  at.name = name.empty() ? "." : name;
  for (;;) {
    const Entry entry = Look(at);
    if (entry.error != 0) return Failed(entry.error);
    if (!entry.link) {
      // No link at the check: one planted since is not followed (ELOOP, or
      // EACCES where it would be created in a sticky folder) and is judged
      // on the next round.
      RuledOpen opened = final_open(at.folder.get(), at.name.c_str(), flags | O_NOFOLLOW);
      if (opened.fd >= 0 || keep_links || (opened.error != ELOOP && opened.error != EACCES) ||
          !IsLink(at.folder.get(), at.name.c_str()) || --at.links_left < 0) {
        return opened;
      }
      continue;
    }
    if (!MayFollow(at.folder.get(), entry.status)) return Refused();
    if (keep_links || InProc(at.folder.get())) {
      return final_open(at.folder.get(), at.name.c_str(), flags);
    }
    if (const RuledOpen followed = FollowLink(at, entry); followed.error != 0) return followed;
  }
}

RuledPlace FindUnderLinkRule(int at_fd, std::string_view path) {
  RuledPlace place;
  const auto fail = [&](const RuledOpen& failure) {
    place.error = failure.error;
    place.refused = failure.refused;
    return std::move(place);
  };
  const std::size_t slash = path.find_last_of('/');
  LastComponent at;
  if (slash != std::string_view::npos) {
    const RuledOpen walked =
        WalkFolders(at_fd, path.substr(0, slash == 0 ? 1 : slash), at.links_left);
    if (walked.fd < 0) return fail(walked);
    at.folder.Reset(walked.fd);
    at.name = path.substr(slash + 1);
  } else {
    at.folder = OpenPath(at_fd, ".", O_DIRECTORY);
    if (at.folder.get() < 0) return fail(Failed(errno));
    at.name = path;
  }
  if (at.name.empty()) at.name = ".";
  for (;;) {
    const Entry entry = Look(at);
    if (entry.error != 0) return fail(Failed(entry.error));
    place.exists = entry.exists;
    place.status = entry.status;
    if (entry.link && !MayFollow(at.folder.get(), entry.status)) return fail(Refused());
    place.proc_link = entry.link && InProc(at.folder.get());
    if (!entry.link || place.proc_link) break;
    if (const RuledOpen followed = FollowLink(at, entry); followed.error != 0)
      return fail(followed);
  }
  place.folder = std::move(at.folder);
  place.name = std::move(at.name);
  return place;
}

int OpenUnderLinkRule(const char* path, int flags, mode_t mode, bool* refused) {
  const std::string_view whole(path);
  RuledOpen opened = Failed(ENOENT);
  if (!whole.empty()) {
    const std::size_t slash = whole.find_last_of('/');
    std::string_view folders;
    std::string_view name = whole;
    if (slash != std::string_view::npos) {
      folders = whole.substr(0, slash == 0 ? 1 : slash);
      name = whole.substr(slash + 1);
    }
    opened = OpenFolderUnderLinkRule(AT_FDCWD, folders);
    if (opened.fd >= 0) {
      const OwnedFd folder(opened.fd);
      opened = OpenInFolderUnderLinkRule(folder.get(), name, flags, mode);
    }
  }
  if (refused != nullptr) *refused = opened.refused;
  if (opened.fd < 0) errno = opened.error;
  return opened.fd;
}

}  // namespace velm

#include "cli/safe_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace velm {
namespace {

// Links followed at the end of a name before giving up, as the kernel does.
constexpr int kMostLinks = 40;

// The temporary file the signal handler removes. Set and cleared only with
// the handled signals blocked, so the handler sees a whole name or none.
char g_temporary[PATH_MAX + sizeof kTemporaryPrefix + 8];
volatile sig_atomic_t g_armed = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The one thing that must happen inside the handler: the temporary file is
// removed (unlink and _exit are async-signal-safe), then velm ends with
// 128 + n, as the dialogue does after a signal.
extern "C" void RemoveTemporaryAndEnd(int signal_number) {
  if (g_armed) unlink(g_temporary);
  _exit(128 + signal_number);
}

// Blocks the ending signals for its lifetime.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kEndingSignals) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

std::string Folder(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows symbolic links at the end of name. On return target is the path
// the name leads to and, when exists, status is that file's. Returns 0 or
// an errno value (ELOOP for too many links).
int FollowLinks(const std::string& name, std::string& target, struct stat& status, bool& exists) {
  target = name;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    if (lstat(target.c_str(), &status) != 0) {
      if (errno != ENOENT) return errno;
      exists = false;
      return 0;
    }
    if (!S_ISLNK(status.st_mode)) {
      exists = true;
      return 0;
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t size = readlink(target.c_str(), link.data(), link.size());
    if (size < 0) return errno;
    if (static_cast<std::size_t>(size) >= link.size()) return ENAMETOOLONG;
    link.resize(static_cast<std::size_t>(size));
    target = link.starts_with('/') || target.find('/') == std::string::npos
                 ? link
                 : Folder(target) + "/" + link;
  }
  return ELOOP;
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

int OutputFile::Open(const std::string& name, bool no_clobber) {
  Abandon();
  no_clobber_ = no_clobber;
  if (name == "-") {
    fd_ = STDOUT_FILENO;
    return 0;
  }
  struct stat status {};
  if (no_clobber && lstat(name.c_str(), &status) == 0) return EEXIST;
  if (name.ends_with('/')) return EISDIR;

  // What the name leads to, links and all: a FIFO, a device or a socket is
  // written in place, as a shell redirection would, and opened by the name
  // itself, so that a link of /proc (/dev/stdout) leads where it always does.
  if (stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
    return OpenInPlace(name, status);

  // A regular file, or none yet: the temporary goes beside the file the
  // links lead to.
  bool exists = false;
  std::string target;
  if (const int error = FollowLinks(name, target, status, exists); error != 0) return error;
  if (exists && !S_ISREG(status.st_mode)) return OpenInPlace(name, status);  // changed meanwhile

  std::string temporary = Folder(target) + "/" + kTemporaryPrefix + "XXXXXX";
  if (temporary.size() >= sizeof g_temporary) return ENAMETOOLONG;
  int fd = -1;
  {
    const SignalsHeld held;
    fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    std::memcpy(g_temporary, temporary.c_str(), temporary.size() + 1);
    g_armed = 1;
  }
  temporary_ = temporary;
  target_ = target;

  // The new file takes the old one's owner and group where velm may give
  // them (root may; others keep their own), then its permission bits.
  mode_t mode = NewFileMode();
  if (exists) {
    mode = status.st_mode & 0777;
    if (status.st_uid != geteuid() || status.st_gid != getegid()) {
      if (fchown(fd, status.st_uid, status.st_gid) != 0) {
        [[maybe_unused]] const int ignored = fchown(fd, static_cast<uid_t>(-1), status.st_gid);
      }
    }
  }
  if (fchmod(fd, mode) != 0) {
    const int error = errno;
    close(fd);
    Abandon();
    return error;
  }
  fd_ = fd;
  return 0;
}

int OutputFile::OpenInPlace(const std::string& name, const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return EISDIR;
  const int fd = open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  fd_ = fd;
  return 0;
}

int OutputFile::Commit() {
  fd_ = -1;
  if (temporary_.empty()) return 0;
  const SignalsHeld held;
  int result = 0;
  if (!no_clobber_) {
    if (rename(temporary_.c_str(), target_.c_str()) != 0) result = errno;
  } else if (renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) !=
             0) {
    result = errno;
    // File systems without the flag: a hard link refuses an existing name
    // just as surely.
    if (result == EINVAL || result == ENOSYS) {
      result = link(temporary_.c_str(), target_.c_str()) == 0 ? 0 : errno;
      if (result == 0) unlink(temporary_.c_str());
    }
  }
  if (result != 0) {
    unlink(temporary_.c_str());
  }
  g_armed = 0;
  temporary_.clear();
  return result;
}

void OutputFile::Abandon() noexcept {
  fd_ = -1;
  if (temporary_.empty()) return;
  const SignalsHeld held;
  unlink(temporary_.c_str());
  g_armed = 0;
  temporary_.clear();
}

void InstallOutputSignals() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (const int s : kEndingSignals) sigaddset(&action.sa_mask, s);
  action.sa_handler = RemoveTemporaryAndEnd;
  for (const int s : kEndingSignals) {
    // A signal ignored when velm started (nohup) stays ignored.
    struct sigaction old {};
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace velm

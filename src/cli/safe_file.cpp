#include "cli/safe_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "host/descriptor.h"
#include "host/ending_signals.h"
#include "output/link_rule.h"

namespace velm {
namespace {

// The temporary files the signal handler removes: each one's folder and its
// name in it, in slots; a slot whose name is empty is free. Changed only
// with the ending signals blocked, so the handler sees whole names. The
// list's storage is owned by the main path; the handler only reads it.
constexpr std::size_t kTemporaryNameSize = sizeof kTemporaryPrefix + 6;  // ".velm-XXXXXX" and NUL
struct Temporary {
  int folder = -1;
  char name[kTemporaryNameSize] = {};
};
std::vector<Temporary> g_storage;
std::size_t g_live = 0;  // the slots in use
const Temporary* volatile g_temporaries = nullptr;
volatile sig_atomic_t g_temporary_count = 0;

// The one thing that must happen inside the handler: every temporary file
// is removed (unlinkat, sigaction, raise and _exit are async-signal-safe).
// Then velm ends with 128 + n, as the dialogue does after a signal, or, for
// a fault, a limit or a broken pipe, by the signal itself: its default
// action comes once the handler returns, with a core dump where that
// action has one.
extern "C" void RemoveTemporariesAndEnd(int signal_number) {
  const Temporary* const list = g_temporaries;
  for (sig_atomic_t i = 0; i < g_temporary_count; ++i) {
    if (list[i].name[0] != '\0') unlinkat(list[i].folder, list[i].name, 0);
  }
  if (EndingOf(signal_number) != EndingKind::kAsTheSignal) _exit(128 + signal_number);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  raise(signal_number);  // blocked until the handler returns
}

// Blocks the ending signals for its lifetime.
class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t set = AllEndingSignals();
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

// Puts a temporary on the handler's list and returns its slot; the ending
// signals must be held.
std::size_t Register(int folder, const std::string& name) {
  Temporary entry;
  entry.folder = folder;
  std::memcpy(entry.name, name.c_str(), std::min(name.size() + 1, sizeof entry.name));
  g_storage.push_back(entry);
  ++g_live;
  g_temporaries = g_storage.data();
  g_temporary_count = static_cast<sig_atomic_t>(g_storage.size());
  return g_storage.size() - 1;
}

// Takes a temporary off the handler's list; the ending signals must be held.
void Unregister(std::size_t slot) {
  g_storage[slot].name[0] = '\0';
  if (--g_live == 0) {
    g_temporary_count = 0;
    g_storage.clear();
  }
}

// The folder of a path ("." when it has none).
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Returns N when the folder is velm's own descriptor folder (/proc/self/fd,
// where /dev/fd, /dev/stdout and /dev/stderr lead) and name is N; else -1.
int OwnDescriptor(int folder_fd, const std::string& name) {
  if (name.empty() || name.size() > 9) return -1;
  int number = 0;
  for (const char c : name) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  struct stat folder {};
  if (fstat(folder_fd, &folder) != 0) return -1;
  for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
    struct stat status {};
    if (stat(own, &status) == 0 && status.st_dev == folder.st_dev &&
        status.st_ino == folder.st_ino) {
      return number;
    }
  }
  return -1;
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Returns six random letters and digits for a temporary's name.
std::string RandomSuffix() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, 6> bytes{};
  if (getrandom(bytes.data(), bytes.size(), GRND_NONBLOCK) != static_cast<ssize_t>(bytes.size())) {
    // No random bytes yet: the clock and the process, unique enough with
    // the caller's retries.
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    auto seed = static_cast<unsigned long>(now.tv_nsec) ^ static_cast<unsigned long>(getpid());
    for (unsigned char& b : bytes) {
      seed = seed * 6364136223846793005UL + 1442695040888963407UL;
      b = static_cast<unsigned char>(seed >> 33);
    }
  }
  std::string suffix;
  for (const unsigned char b : bytes) suffix += kLetters[b % (sizeof kLetters - 1)];
  return suffix;
}

OpenFault Fault(int error) { return {.error = error, .folder = {}}; }

// The errno value open(2) gives for writing a name that ends in "/": ENOTDIR
// when a part of it is no folder (a file f.txt/), EISDIR when it names a
// folder or one that could be made, else what finding it gives. Only the
// message is chosen here; nothing is opened.
int TrailingSlashError(const std::string& name) {
  struct stat status {};
  if (stat(name.c_str(), &status) == 0) return EISDIR;
  if (errno != ENOENT) return errno;
  std::string stripped = name;
  while (stripped.size() > 1 && stripped.ends_with('/')) stripped.pop_back();
  if (stat((FolderOf(stripped) + "/").c_str(), &status) != 0) return errno;
  return EISDIR;
}

// The folder open as folder_fd as the user would name it: the folder part
// of name when it is that folder, else its whole path.
std::string FolderText(const std::string& name, int folder_fd) {
  const std::string typed = FolderOf(name);
  struct stat typed_status {};
  struct stat real {};
  if (stat(typed.c_str(), &typed_status) == 0 && fstat(folder_fd, &real) == 0 &&
      typed_status.st_dev == real.st_dev && typed_status.st_ino == real.st_ino) {
    return typed;
  }
  std::array<char, 4096> path{};
  const std::string link = "/proc/self/fd/" + std::to_string(folder_fd);
  const ssize_t size = readlink(link.c_str(), path.data(), path.size() - 1);
  return size > 0 ? std::string(path.data(), static_cast<std::size_t>(size)) : typed;
}

// Returns whether the file name in the folder is still the one read as
// state: the same inode, holding the same bytes.
bool StillAsRead(int folder, const char* name, const ReadState& state) {
  const OwnedFd fd(RetryInterrupted([&] {
    return openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  }));
  struct stat status {};
  if (fd.get() < 0 || fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_dev != state.device || status.st_ino != state.inode ||
      static_cast<std::size_t>(status.st_size) != state.size) {
    return false;
  }
  std::string text(state.size + 1, '\0');
  std::size_t have = 0;
  for (;;) {
    const ssize_t n =
        RetryInterrupted([&] { return read(fd.get(), text.data() + have, text.size() - have); });
    if (n < 0) return false;
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
    if (have > state.size) return false;
  }
  text.resize(have);
  return have == state.size && std::hash<std::string_view>{}(text) == state.hash;
}

}  // namespace

OpenFault OutputFile::Open(const std::string& name, bool no_clobber) {
  Abandon();
  no_clobber_ = no_clobber;
  if (name == "-") {
    fd_ = STDOUT_FILENO;
    return {};
  }
  struct stat status {};
  if (no_clobber && lstat(name.c_str(), &status) == 0) return Fault(EEXIST);
  if (name.ends_with('/')) return Fault(TrailingSlashError(name));

  // Every link on the way is judged by the link rule, those at the end too.
  RuledPlace to = FindUnderLinkRule(AT_FDCWD, name);
  if (to.error != 0) return Fault(to.error);
  const int descriptor = to.proc_link ? OwnDescriptor(to.folder.get(), to.name) : -1;
  // A standard descriptor that was closed when velm started holds a
  // stand-in open as a path only (flow/standard_descriptors.h): to the user
  // it is still closed, and its names (/dev/stdout, /dev/fd/N) cannot be
  // written, as the descriptor itself cannot.
  if (descriptor >= 0) {
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0 || (flags & O_PATH) != 0) return Fault(EBADF);
  }
  // A FIFO, a device or a socket is written in place, as a shell redirection
  // would; so is whatever a link of /proc leads to, and every file of /proc
  // and /sys, which are the kernel's and have nothing beside them. A regular
  // file, or none yet, is replaced by a temporary beside the file the links
  // lead to.
  if (to.proc_link || (to.exists && !S_ISREG(to.status.st_mode)) ||
      InKernelFileSystem(to.folder.get())) {
    return Fault(OpenInPlace(name, descriptor));
  }
  // The rename needs only the folder's permission; the file's own is
  // honoured too, as a redirection or cp would: a file its owner made
  // read-only stays as it is (root, as always, may).
  if (to.exists &&
      faccessat(to.folder.get(), to.name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
    return Fault(errno);
  }
  folder_fd_ = to.folder.Release();
  target_ = to.name;
  if (const int error = MakeTemporary(to.status, to.exists); error != 0) {
    OpenFault fault = Fault(error);
    // The temporary, not the file, needed the folder: say which folder.
    if (error == EACCES || error == EPERM) fault.folder = FolderText(name, folder_fd_);
    close(folder_fd_);
    folder_fd_ = -1;
    return fault;
  }
  return {};
}

int OutputFile::OpenInPlace(const std::string& name, int descriptor) {
  bool refused = false;
  const int fd = OpenUnderLinkRule(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC, 0, &refused);
  if (fd < 0) return errno;
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(fd);
    return EISDIR;
  }
  if (S_ISREG(status.st_mode)) {
    // A regular file reached through a link of /proc. When the link names
    // one of velm's descriptors open for writing (/dev/stdout, /dev/stderr,
    // /dev/fd/N), that descriptor itself is written, so a file open for
    // appending is appended to and the shell's offset is kept; any other is
    // cut and rewritten, as a shell redirection would.
    const int own = descriptor >= 0 ? descriptor : STDOUT_FILENO;
    struct stat out {};
    const int flags = fcntl(own, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && fstat(own, &out) == 0 &&
        out.st_dev == status.st_dev && out.st_ino == status.st_ino) {
      close(fd);
      const int copy = fcntl(own, F_DUPFD_CLOEXEC, 3);
      if (copy < 0) return errno;
      fd_ = copy;
      return 0;
    }
    if (ftruncate(fd, 0) != 0) {
      const int error = errno;
      close(fd);
      return error;
    }
  }
  fd_ = fd;
  return 0;
}

int OutputFile::MakeTemporary(const struct stat& old, bool exists) {
  int fd = -1;
  std::string temporary;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = std::string(kTemporaryPrefix) + RandomSuffix();
    const SignalsHeld held;
    fd = openat(folder_fd_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                0600);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) return errno;
    if (fd < 0) continue;
    slot_ = Register(folder_fd_, temporary);
  }
  temporary_ = temporary;
  replaces_ = exists;

  // The new file takes the old one's owner and group where velm may give
  // them (root may; others keep their own), then its permission bits.
  mode_t mode = NewFileMode();
  if (exists) {
    // The permission bits only: set-user-ID, set-group-ID and the sticky
    // bit are not given to the new text.
    mode = old.st_mode & 0777;
    if (old.st_uid != geteuid() || old.st_gid != getegid()) {
      if (fchown(fd, old.st_uid, old.st_gid) != 0) {
        [[maybe_unused]] const int ignored = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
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

ReadState StateOfRead(const struct stat& status, std::string_view text) {
  return {.device = status.st_dev,
          .inode = status.st_ino,
          .size = text.size(),
          .hash = std::hash<std::string_view>{}(text)};
}

void OutputFile::Finish(PendingFiles& pending, const std::string& name, Yield yield) {
  fd_ = -1;
  if (temporary_.empty()) return;
  // One descriptor for each folder the batch writes in.
  struct stat folder {};
  const bool known = fstat(folder_fd_, &folder) == 0;
  std::size_t index = 0;
  while (index < pending.folders_.size() &&
         !(known && pending.folders_[index].device == folder.st_dev &&
           pending.folders_[index].inode == folder.st_ino)) {
    ++index;
  }
  if (index < pending.folders_.size()) {
    const SignalsHeld held;
    g_storage[slot_].folder = pending.folders_[index].fd;
    close(folder_fd_);
  } else {
    pending.folders_.push_back({.fd = folder_fd_, .device = folder.st_dev, .inode = folder.st_ino});
  }
  folder_fd_ = -1;
  pending.files_.push_back({.folder = index,
                            .temporary = std::move(temporary_),
                            .slot = slot_,
                            .target = std::move(target_),
                            .name = name,
                            .replaces = replaces_,
                            .no_clobber = no_clobber_,
                            .yield = std::move(yield)});
  temporary_.clear();
}

void OutputFile::Abandon() noexcept {
  fd_ = -1;
  if (!temporary_.empty()) {
    const SignalsHeld held;
    unlinkat(folder_fd_, temporary_.c_str(), 0);
    Unregister(slot_);
    temporary_.clear();
  }
  if (folder_fd_ >= 0) close(folder_fd_);
  folder_fd_ = -1;
}

bool PendingFiles::Full() const { return files_.size() >= 4096 || folders_.size() >= 64; }

PendingFiles::Failure PendingFiles::Flush() {
  std::vector<const File*> replacing;
  for (const File& file : files_) {
    if (file.replaces) replacing.push_back(&file);
  }
  const auto open_temporary = [&](const File& file) {
    return OwnedFd(RetryInterrupted([&] {
      return openat(folders_[file.folder].fd, file.temporary.c_str(),
                    O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    }));
  };
  if (replacing.size() > 1) {
    // Every write-out starts at once, so the disk takes them together.
    for (const File* file : replacing) {
      const OwnedFd opened = open_temporary(*file);
      if (opened.get() < 0) return {.name = file->name, .error = errno};
      sync_file_range(opened.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
  }
  // Then each is waited for with fdatasync, by several threads at once: the
  // kernel joins the journal commits and the disk flushes that come
  // together, where one after another each would wait for its own.
  // Each file's errno value has its own place, so that the one reported is
  // the first file's that failed, whichever thread saw it.
  std::atomic<std::size_t> next{0};
  std::vector<int> errors(replacing.size(), 0);
  const auto flush_some = [&]() noexcept {
    for (std::size_t i = next++; i < replacing.size(); i = next++) {
      const OwnedFd opened = open_temporary(*replacing[i]);
      if (opened.get() < 0 || fdatasync(opened.get()) != 0) errors[i] = errno;
    }
  };
  constexpr std::size_t kFlushThreads = 8;
  std::vector<std::thread> helpers;
  try {
    while (helpers.size() + 1 < std::min(kFlushThreads, replacing.size())) {
      helpers.emplace_back(flush_some);
    }
  } catch (const std::system_error&) {
    // No more threads: those there are, this one among them, do it all.
  }
  flush_some();
  for (std::thread& helper : helpers) helper.join();
  for (std::size_t i = 0; i < replacing.size(); ++i) {
    if (errors[i] != 0) return {.name = replacing[i]->name, .error = errors[i]};
  }
  return {};
}

PendingFiles::Failure PendingFiles::Commit() {
  Failure failure;
  if (std::any_of(files_.begin(), files_.end(), [](const File& file) { return file.replaces; })) {
    // The renames may reach the disk before the data: without the flush a
    // crash could leave a name on an empty file, the old text gone.
    if (failure = Flush(); failure.error != 0) {
      Abandon();
      return failure;
    }
  }
  for (File& file : files_) {
    const int folder = folders_[file.folder].fd;
    const char* from = file.temporary.c_str();
    const char* to = file.target.c_str();
    int result = 0;
    bool left_out = false;
    // Checked as late as can be: just before the rename.
    const bool changed =
        file.yield.unless_changed && !StillAsRead(folder, to, *file.yield.unless_changed);
    {
      const SignalsHeld held;
      if (changed) {
        left_out = true;
      } else if (!file.no_clobber) {
        if (renameat(folder, from, folder, to) != 0) result = errno;
      } else if (renameat2(folder, from, folder, to, RENAME_NOREPLACE) != 0) {
        result = errno;
        // File systems without the flag: a hard link refuses an existing
        // name just as surely.
        if (result == EINVAL || result == ENOSYS) {
          result = linkat(folder, from, folder, to, 0) == 0 ? 0 : errno;
          if (result == 0) unlinkat(folder, from, 0);
        }
      }
      if (result == EEXIST && file.no_clobber && file.yield.to_new) {
        result = 0;
        left_out = true;
      }
      if (result != 0 || left_out) unlinkat(folder, from, 0);
      Unregister(file.slot);
    }
    file.temporary.clear();
    if (left_out) left_out_.push_back({.name = file.name, .changed = changed});
    if (result != 0) {
      failure = {.name = file.name, .error = result};
      break;
    }
  }
  Abandon();
  return failure;
}

std::vector<PendingFiles::LeftOut> PendingFiles::TakeLeftOut() {
  std::vector<LeftOut> taken = std::move(left_out_);
  left_out_.clear();
  return taken;
}

void PendingFiles::Abandon() noexcept {
  for (File& file : files_) {
    if (file.temporary.empty()) continue;
    const SignalsHeld held;
    unlinkat(folders_[file.folder].fd, file.temporary.c_str(), 0);
    Unregister(file.slot);
  }
  for (const Folder& folder : folders_) close(folder.fd);
  files_.clear();
  folders_.clear();
}

void InstallOutputSignals() {
  struct sigaction action {};
  action.sa_mask = AllEndingSignals();
  action.sa_handler = RemoveTemporariesAndEnd;
  ForEachEndingSignal([&](int number, EndingKind) {
    // A signal ignored when velm started (nohup) stays ignored.
    struct sigaction old {};
    if (sigaction(number, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
      sigaction(number, &action, nullptr);
    }
  });
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace velm

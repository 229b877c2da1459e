#include "output/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "errors/errors.h"
#include "host/descriptor.h"
#include "output/link_rule.h"

namespace velm {
namespace {

constexpr Site kSiteOpenEmptyName = 0x0501;
constexpr Site kSiteOpenUnreadableDrive = 0x0502;
constexpr Site kSiteOpenBadName = 0x0503;
constexpr Site kSiteOpenAboveRoot = 0x0504;
constexpr Site kSiteOpenNameTooLong = 0x0505;
constexpr Site kSiteOpenBadNumber = 0x0506;
constexpr Site kSiteOpenChannelOpen = 0x0507;
constexpr Site kSiteOpenDevice = 0x0508;
constexpr Site kSiteOpenSameFile = 0x0509;
constexpr Site kSiteOpenHost = 0x050A;
constexpr Site kSiteOpenSetUp = 0x050B;
constexpr Site kSiteWriteOutCut = 0x050C;
constexpr Site kSiteWriteOut = 0x050D;
constexpr Site kSiteClose = 0x050E;
constexpr Site kSiteAttachBadNumber = 0x050F;
constexpr Site kSiteAttachChannelOpen = 0x0510;
constexpr Site kSiteOpenRefusedLink = 0x0511;
constexpr Site kSiteOpenReadFile = 0x0512;

// How the host's errno values are sorted into run-time error codes: when a
// file is opened or created, and when it is cut, written or closed.
struct HostError {
  int error;
  int at_open;
  int at_output;
};
static_assert(EAGAIN == EWOULDBLOCK, "one row serves both");
constexpr std::array kHostErrors{
    // A directory on the path is missing (ENOENT for the file itself: below).
    HostError{ENOENT, code::kPathNotFound, code::kPathFileAccessError},
    HostError{ENOTDIR, code::kPathNotFound, code::kPathFileAccessError},
    // Access refused.
    HostError{EACCES, code::kPathFileAccessError, code::kPathFileAccessError},
    HostError{EPERM, code::kPathFileAccessError, code::kPathFileAccessError},
    HostError{EISDIR, code::kPathFileAccessError, code::kPathFileAccessError},
    // Write-protected, or a sharing or lock violation.
    HostError{EROFS, code::kPermissionDenied, code::kPermissionDenied},
    HostError{ETXTBSY, code::kPermissionDenied, code::kPermissionDenied},
    HostError{EBUSY, code::kPermissionDenied, code::kPermissionDenied},
    HostError{EAGAIN, code::kPermissionDenied, code::kPermissionDenied},
    HostError{EDEADLK, code::kPermissionDenied, code::kPermissionDenied},
    HostError{ENOLCK, code::kPermissionDenied, code::kPermissionDenied},
    // No file handle or directory entry left; when writing, the disk is full.
    HostError{EMFILE, code::kTooManyFiles, code::kPathFileAccessError},
    HostError{ENFILE, code::kTooManyFiles, code::kPathFileAccessError},
    HostError{ENOSPC, code::kTooManyFiles, code::kDiskFull},
    HostError{EDQUOT, code::kTooManyFiles, code::kDiskFull},
    HostError{EFBIG, code::kTooManyFiles, code::kDiskFull},
    // Device failures: unknown unit, drive not ready, unknown medium, any other.
    HostError{ENXIO, code::kDeviceUnavailable, code::kDeviceUnavailable},
    HostError{ENODEV, code::kDeviceUnavailable, code::kDeviceUnavailable},
    HostError{ENOMEDIUM, code::kDiskNotReady, code::kDiskNotReady},
    HostError{EMEDIUMTYPE, code::kDiskMediaError, code::kDiskMediaError},
    HostError{EIO, code::kDeviceIoError, code::kDeviceIoError},
    // The name is beyond the host's limits.
    HostError{ENAMETOOLONG, code::kBadFileName, code::kPathFileAccessError},
};
constexpr int kOtherAtOpen = code::kTooManyFiles;
constexpr int kOtherAtOutput = code::kPathFileAccessError;

enum class Stage { kOpen, kOutput };

int HostErrorCode(int error, Stage stage) {
  for (const HostError& row : kHostErrors) {
    if (row.error == error) return stage == Stage::kOpen ? row.at_open : row.at_output;
  }
  return stage == Stage::kOpen ? kOtherAtOpen : kOtherAtOutput;
}

// Raises the code the host's error stands for at the stage, carrying the
// host's errno with it.
[[noreturn]] void RaiseHostError(int error, Stage stage, Site site) {
  RaiseRunTimeError(HostErrorCode(error, stage), site, error);
}

FileHost& HostOf(Runtime& rt) {
  static FileHost real_host;  // stateless: the real calls
  return rt.file_host != nullptr ? *rt.file_host : real_host;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A name of five or more characters whose fifth is ":" and whose first four
// are a device of the system, in any letter case.
bool IsDeviceName(std::string_view name) {
  constexpr std::array<std::string_view, 9> kDevices{"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                     "LPT1", "LPT2", "LPT3", "PIPE"};
  if (name.size() < 5 || name[4] != ':') return false;
  std::string head(name.substr(0, 4));
  std::transform(head.begin(), head.end(), head.begin(), Upper);
  return std::find(kDevices.begin(), kDevices.end(), head) != kDevices.end();
}

// Splits at every one of the separators; empty parts are kept.
std::vector<std::string_view> Components(std::string_view path, std::string_view separators) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || separators.find(path[i]) != std::string_view::npos) {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// The naming rules for one typed component: no byte below 32 and none of
// " + , : ; < = > [ ] |; no wildcard in the last component; at most one dot,
// and nothing after a leading "." or "..".
bool BreaksNamingRules(std::string_view part, bool last) {
  constexpr std::string_view kForbidden = "\"+,:;<=>[]|";
  for (const char c : part) {
    if (static_cast<unsigned char>(c) < 32 || kForbidden.find(c) != std::string_view::npos) {
      return true;
    }
    if (last && (c == '*' || c == '?')) return true;
  }
  if (part == "." || part == "..") return false;
  return part.starts_with('.') || std::count(part.begin(), part.end(), '.') > 1;
}

// The current directory, empty when it cannot be read (it was removed, or a
// folder above it may not be read). Its length is not limited.
std::string CurrentDirectory() {
  const std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
  if (cwd == nullptr || cwd.get()[0] != '/') return {};
  return cwd.get();
}

// A typed file name made ready to open: its full name, which tells channels
// apart, and the path that is opened, which is the full name for a name
// starting with a separator and otherwise the typed components alone, taken
// from the current directory. The path is split into the folder that holds
// the file and the file's name in it ("." when the name names a folder).
struct FileName {
  std::string full;
  std::string folder;
  std::string name;
};

std::string Joined(const std::vector<std::string>& parts, bool absolute) {
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty() || absolute) joined += '/';
    joined += part;
  }
  return joined;
}

// Forms the full name of a typed file name. "\" and "/" both separate
// components and letter case is kept. A drive prefix ("C:") names the one
// file tree, so it is dropped; a name not starting with a separator is taken
// from the current directory; "." and ".." are resolved by the text alone
// (symbolic links are not followed). A name ending in a separator, "." or
// ".." names a directory and keeps a trailing "/". The naming rules and the
// host's path length apply to the components as typed, not to those of the
// current directory, however long it is.
// Raises 68 when the current directory cannot be read, 64 for a name that
// breaks the naming rules, climbs above the root or is beyond the host's
// path length.
FileName FormFileName(std::string_view name) {
  std::string_view rest = name;
  if (rest.size() >= 2 && IsAsciiLetter(rest[0]) && rest[1] == ':') rest.remove_prefix(2);
  const bool absolute = !rest.empty() && (rest[0] == '/' || rest[0] == '\\');

  // The full name's components, and for a relative name the typed ones: ".."
  // that climb out of the current directory stay at their start.
  std::vector<std::string> path;
  std::vector<std::string> typed_path;
  std::size_t climbed = 0;
  if (!absolute) {
    const std::string cwd = CurrentDirectory();
    if (cwd.empty()) RaiseRunTimeError(code::kDeviceUnavailable, kSiteOpenUnreadableDrive);
    for (const std::string_view part : Components(cwd, "/")) {
      if (!part.empty()) path.emplace_back(part);
    }
  }

  const std::vector<std::string_view> typed = Components(rest, "/\\");
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const std::string_view part = typed[i];
    if (BreaksNamingRules(part, i + 1 == typed.size())) {
      RaiseRunTimeError(code::kBadFileName, kSiteOpenBadName);
    }
    if (part == "..") {
      if (path.empty()) RaiseRunTimeError(code::kBadFileName, kSiteOpenAboveRoot);
      path.pop_back();
      if (!typed_path.empty()) {
        typed_path.pop_back();
      } else {
        ++climbed;
      }
    } else if (!part.empty() && part != ".") {
      path.emplace_back(part);
      typed_path.emplace_back(part);
    }
  }

  const std::string_view last = typed.back();
  const bool names_folder = last.empty() || last == "." || last == "..";
  FileName file{.full = Joined(path, true), .folder = {}, .name = "."};
  if (names_folder) file.full += '/';

  // The path opened, split into the folder and the name.
  std::string opened;
  if (absolute) {
    opened = file.full;
  } else {
    typed_path.insert(typed_path.begin(), climbed, "..");
    opened = typed_path.empty() ? "." : Joined(typed_path, false);
    if (names_folder) opened += '/';
  }
  if (opened.size() >= PATH_MAX) RaiseRunTimeError(code::kBadFileName, kSiteOpenNameTooLong);
  if (names_folder) {
    file.folder = std::move(opened);
  } else {
    const std::size_t slash = opened.find_last_of('/');
    if (slash != std::string::npos) file.folder = opened.substr(0, slash == 0 ? 1 : slash);
    file.name = opened.substr(slash + 1);
  }
  return file;
}

void FreeChannel(Runtime& rt, std::uint8_t number) { rt.files[number].reset(); }

// Closes the host file and frees the channel after a failed cut or write,
// then raises the code of the host's error. The bytes the host accepted stay.
[[noreturn]] void FailOutput(Runtime& rt, FileChannel& channel, int error, Site site) {
  HostOf(rt).Close(channel.fd);
  FreeChannel(rt, channel.number);
  RaiseHostError(error, Stage::kOutput, site);
}

// Writes the buffer out to the host file. The first write-out of a regular
// file cuts it to length 0 first. The buffer goes out in one write; only
// when the host takes part of it is the rest written again. A write that
// takes nothing is a full disk.
void WriteOut(Runtime& rt, FileChannel& channel) {
  FileHost& host = HostOf(rt);
  if (channel.truncate_pending) {
    channel.truncate_pending = false;
    if (channel.is_regular && RetryInterrupted([&] { return host.Truncate(channel.fd, 0); }) != 0) {
      FailOutput(rt, channel, errno, kSiteWriteOutCut);
    }
  }
  const char* next = channel.buffer.data();
  std::size_t rest = channel.fill;
  while (rest > 0) {
    const ssize_t written = RetryInterrupted([&] { return host.Write(channel.fd, next, rest); });
    if (written < 0) FailOutput(rt, channel, errno, kSiteWriteOut);
    if (written == 0) FailOutput(rt, channel, ENOSPC, kSiteWriteOut);
    next += written;
    rest -= static_cast<std::size_t>(written);
  }
  channel.fill = 0;
}

// Writes out and closes one open channel; it is freed before any error is
// raised.
void CloseChannel(Runtime& rt, std::size_t n) {
  FileChannel& channel = *rt.files[n];
  WriteOut(rt, channel);
  const int fd = channel.fd;
  FreeChannel(rt, channel.number);
  // After EINTR the descriptor is closed on Linux; nothing is left to do.
  if (HostOf(rt).Close(fd) != 0 && errno != EINTR) {
    RaiseHostError(errno, Stage::kOutput, kSiteClose);
  }
}

}  // namespace

int FileHost::OpenAt(int folder, const char* name, int flags, mode_t mode) {
  return ::openat(folder, name, flags, mode);
}

ssize_t FileHost::Write(int fd, const void* data, std::size_t size) {
  return ::write(fd, data, size);
}

int FileHost::Truncate(int fd, off_t length) { return ::ftruncate(fd, length); }

int FileHost::Close(int fd) { return ::close(fd); }

void PutFileBytes(Runtime& rt, FileChannel& channel, std::string_view bytes) {
  channel.bytes_put += bytes.size();
  while (!bytes.empty()) {
    // A full buffer is written out only when another byte comes.
    if (channel.fill == kFileBufferSize) WriteOut(rt, channel);
    const std::size_t room = kFileBufferSize - channel.fill;
    const std::string_view part = bytes.substr(0, room);
    std::memcpy(channel.buffer.data() + channel.fill, part.data(), part.size());
    channel.fill = static_cast<std::uint16_t>(channel.fill + part.size());
    // Only the bytes after the last CR move the print position. A long part
    // is counted without a branch a byte, which the compiler can do many
    // bytes at a time; a short one, as most print items are, byte by byte.
    constexpr std::size_t kShortPart = 32;
    if (part.size() < kShortPart) {
      for (const char byte : part) {
        if (byte == '\r') {
          channel.print_position = 0;
        } else if (static_cast<unsigned char>(byte) >= 32) {
          ++channel.print_position;  // modulo 256
        }
      }
    } else {
      std::size_t from = 0;
      if (const void* cr = memrchr(part.data(), '\r', part.size()); cr != nullptr) {
        channel.print_position = 0;
        from = static_cast<std::size_t>(static_cast<const char*>(cr) - part.data()) + 1;
      }
      unsigned printable = 0;
      for (std::size_t i = from; i < part.size(); ++i) {
        printable += static_cast<unsigned char>(part[i]) >= 32 ? 1U : 0U;
      }
      // modulo 256
      channel.print_position = static_cast<std::uint8_t>(channel.print_position + printable);
    }
    bytes.remove_prefix(part.size());
  }
}

void OpenForOutput(Runtime& rt, std::string_view name, std::int16_t n) {
  if (name.empty()) RaiseRunTimeError(code::kBadFileNameOrNumber, kSiteOpenEmptyName);
  const bool device = IsDeviceName(name);
  const FileName file = device ? FileName{} : FormFileName(name);
  if (n < 1 || n > kLastChannel) RaiseRunTimeError(code::kBadFileNameOrNumber, kSiteOpenBadNumber);
  const auto number = static_cast<std::uint8_t>(n);
  if (rt.files[number]) RaiseRunTimeError(code::kFileAlreadyOpen, kSiteOpenChannelOpen);
  if (device) RaiseRunTimeError(code::kDeviceUnavailable, kSiteOpenDevice);
  for (const auto& other : rt.files) {
    if (other && other->full_name == file.full) {
      RaiseRunTimeError(code::kFileAlreadyOpen, kSiteOpenSameFile);
    }
  }

  // The folder is opened first, the file in it; links on the way are
  // followed under the link rule (output/link_rule.h), a refused one is a
  // permission fault. A missing folder on the path is ENOENT or ENOTDIR
  // while the folder is opened; ENOENT for the file itself means it was not
  // found while it was being created (a dangling symbolic link).
  const RuledOpen folder = OpenFolderUnderLinkRule(AT_FDCWD, file.folder);
  if (folder.refused) RaiseRunTimeError(code::kPermissionDenied, kSiteOpenRefusedLink, EACCES);
  if (folder.fd < 0) RaiseHostError(folder.error, Stage::kOpen, kSiteOpenHost);

  // Created with plain attributes when missing; not cut here (the first
  // write-out does that). Opened without waiting, so a FIFO without a reader
  // is refused (ENXIO) instead of hanging; writes then wait as usual.
  FileHost& host = HostOf(rt);
  const RuledOpen opened =
      OpenInFolderUnderLinkRule(folder.fd, file.name, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC,
                                0666, [&](int at, const char* last, int flags, mode_t mode) {
                                  return host.OpenAt(at, last, flags, mode);
                                });
  close(folder.fd);
  if (opened.refused) RaiseRunTimeError(code::kPermissionDenied, kSiteOpenRefusedLink, EACCES);
  if (opened.fd < 0) {
    // ENOENT for the file itself: not found while it was being created.
    if (opened.error == ENOENT) RaiseRunTimeError(code::kFileNotFound, kSiteOpenHost, ENOENT);
    RaiseHostError(opened.error, Stage::kOpen, kSiteOpenHost);
  }
  const int fd = opened.fd;
  struct stat status {};
  int flags = 0;
  if (fstat(fd, &status) != 0 || (flags = fcntl(fd, F_GETFL)) < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    host.Close(fd);
    RaiseHostError(error, Stage::kOpen, kSiteOpenSetUp);
  }
  for (const auto& [read_device, read_inode] : rt.read_files) {
    if (status.st_dev == read_device && status.st_ino == read_inode) {
      host.Close(fd);
      RaiseRunTimeError(code::kFileAlreadyOpen, kSiteOpenReadFile);
    }
  }

  auto channel = std::make_unique<FileChannel>();
  channel->number = number;
  channel->full_name = file.full;
  channel->fd = fd;
  channel->is_regular = S_ISREG(status.st_mode);
  rt.files[number] = std::move(channel);
}

void AttachForOutput(Runtime& rt, int fd, std::int16_t n) {
  if (n < 1 || n > kLastChannel) {
    RaiseRunTimeError(code::kBadFileNameOrNumber, kSiteAttachBadNumber);
  }
  const auto number = static_cast<std::uint8_t>(n);
  if (rt.files[number]) RaiseRunTimeError(code::kFileAlreadyOpen, kSiteAttachChannelOpen);
  auto channel = std::make_unique<FileChannel>();
  channel->number = number;
  channel->fd = fd;
  channel->truncate_pending = false;
  rt.files[number] = std::move(channel);
}

void CloseChannels(Runtime& rt, std::span<const std::int16_t> list) {
  if (list.empty()) {
    for (std::size_t n = 1; n <= kLastChannel; ++n) {
      if (rt.files[n]) CloseChannel(rt, n);
    }
    return;
  }
  for (const std::int16_t n : list) {
    if (n >= 1 && n <= kLastChannel && rt.files[static_cast<std::size_t>(n)]) {
      CloseChannel(rt, static_cast<std::size_t>(n));
    }
  }
}

}  // namespace velm

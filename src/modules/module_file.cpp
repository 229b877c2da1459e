#include "modules/module_file.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "host/descriptor.h"

namespace velm {
namespace {

bool TrustedOwner(uid_t owner) { return owner == 0 || owner == geteuid(); }

std::string Reason(int error) { return std::strerror(error); }

// Returns the fault of one name on the way to the module: a folder (or the
// file itself) others own or may change.
std::string OwnershipFault(const std::string& path, const struct stat& st, bool is_file) {
  if (!TrustedOwner(st.st_uid)) {
    return path + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  }
  const bool others_write = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (others_write && (is_file || (st.st_mode & S_ISVTX) == 0)) {
    return path + " may be written by other users";
  }
  return {};
}

bool ReadAt(int fd, void* data, std::size_t size, off_t offset) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = pread(fd, bytes, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

// Returns whether [offset, offset + length) lies within a file of size bytes.
bool Within(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

// Returns why the open file is not a whole shared object of this machine, or
// the empty text.
std::string ObjectFault(int fd, std::uint64_t size) {
  ElfW(Ehdr) header{};
  if (size < sizeof header || !ReadAt(fd, &header, sizeof header, 0) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    return "not a shared object";
  }
  if (header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
      header.e_type != ET_DYN || header.e_phentsize != sizeof(ElfW(Phdr))) {
    return "not a shared object of this machine";
  }
  constexpr const char* kCutShort = "cut short (the file ends before what it describes)";
  if (!Within(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr)), size)) {
    return kCutShort;
  }
  if (header.e_shoff != 0 &&
      !Within(header.e_shoff, std::uint64_t{header.e_shnum} * header.e_shentsize, size)) {
    return kCutShort;
  }
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!ReadAt(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)),
              static_cast<off_t>(header.e_phoff))) {
    return kCutShort;
  }
  for (const ElfW(Phdr) & segment : segments) {
    if (!Within(segment.p_offset, segment.p_filesz, size)) return kCutShort;
  }
  return {};
}

}  // namespace

std::string ModuleFileFault(const std::string& path) {
  // The folders from the root down to the module's: each must be safe from
  // other users, or one of them could swap what lies below it.
  for (std::size_t slash = path.find('/'); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0) return folder + ": " + Reason(errno);
    if (std::string fault = OwnershipFault(folder, st, false); !fault.empty()) return fault;
  }
  const OwnedFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  struct stat st {};
  if (fd.get() < 0 || fstat(fd.get(), &st) != 0) return path + ": " + Reason(errno);
  if (!S_ISREG(st.st_mode)) return path + ": not a regular file";
  if (std::string fault = OwnershipFault(path, st, true); !fault.empty()) return fault;
  if (std::string fault = ObjectFault(fd.get(), static_cast<std::uint64_t>(st.st_size));
      !fault.empty()) {
    return path + ": " + fault;
  }
  return {};
}

}  // namespace velm

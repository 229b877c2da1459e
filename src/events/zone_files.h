// The one rule for a time zone name that velm lets reach the system's zone
// data: --timezone (through TZ) and the TZIDs of a calendar (through
// libical) alike. A name is a path under the zone folder, so that a name
// made of "..", a leading '/' or odd characters, or one that names a FIFO,
// a device or anything but a zone file, would make velm read what the user
// never named (/etc/passwd, a terminal that waits for a line) or hand a
// crafted file to a zone reader.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace velm {

// Returns true for a name of the form the zone data uses: parts of letters,
// digits, '_', '-', '+' and '.' separated by single '/', none of them
// empty, none beginning with '.' ("Europe/Berlin", "Etc/GMT+5", "UTC").
inline bool IsZoneName(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  bool part_start = true;
  for (const char c : name) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (c == '/') {
      if (part_start) return false;
      part_start = true;
      continue;
    }
    if (part_start && c == '.') return false;
    if (!letter && c != '_' && c != '-' && c != '+' && c != '.') return false;
    part_start = false;
  }
  return !part_start;
}

// Returns true when folder/name, for a zone name (IsZoneName), is a regular
// file that begins as zone data does ("TZif"). It is opened without
// waiting (a FIFO does not hold the run) and only read when regular.
inline bool IsZoneFile(const std::string& folder, std::string_view name) {
  if (!IsZoneName(name)) return false;
  const std::string path = folder + "/" + std::string(name);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat status {};
  char magic[4] = {};
  const bool is_zone = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                       read(fd, magic, sizeof magic) == 4 &&
                       std::string_view(magic, sizeof magic) == "TZif";
  close(fd);
  return is_zone;
}

}  // namespace velm

/*
 * Reads the running binary's path from /proc and cuts a path down to its folder.
 */
#include "host/program_path.h"

#include <unistd.h>

namespace velm {

std::string ProgramPath() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  // readlink cuts a long path without an error, so a full buffer counts as failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  if (!path.starts_with('/')) return {};
  return path;
}

std::string ProgramFolder(std::string_view program) {
  if (!program.starts_with('/')) return {};
  const std::size_t slash = program.rfind('/');
  return slash == 0 ? "/" : std::string(program.substr(0, slash));
}

}  // namespace velm

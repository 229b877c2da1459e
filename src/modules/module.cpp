/*
 * Finds a shared object by name, loads it and asks its entry point for a table of functions.
 * OpenModule derives the folders from the running binary's path and leaves the rest to
 * OpenModuleIn, which returns at the first failing step with the reason as text. The loader handle
 * is not kept or closed, so the table stays valid after the return.
 */
#include "modules/module.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace velm {

namespace {

// "/usr/bin/velm" gives "/usr/bin", "/velm" gives "/" and a bare "velm" gives ".".
std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

// stat follows symbolic links, so a link to a regular file counts; a failed stat counts as no
// file.
bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string RunningProgram() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  // readlink cuts a long path without an error, so a completely filled buffer is treated as
  // failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  return path;
}

}  // namespace

std::vector<std::string> ModuleFolders(std::string_view program) {
  const std::string folder = FolderOf(program);
  return {folder + "/lib/velm", folder + "/../lib/velm"};
}

ModuleResult OpenModuleIn(const std::vector<std::string>& folders, std::string_view name,
                          int version, std::string_view package) {
  const std::string file = "velm-" + std::string(name) + ".so";
  std::string path;
  for (const std::string& folder : folders) {
    // Presence alone decides: if the file found here fails to load, later folders are not tried.
    if (IsFile(folder + "/" + file)) {
      path = folder + "/" + file;
      break;
    }
  }
  ModuleResult result;
  if (path.empty()) {
    result.error = file + " is not installed";
    if (!folders.empty()) result.error += " (looked in " + folders.front() + ")";
    result.error += "; reinstall velm";
    return result;
  }
  // RTLD_LOCAL: the module's libraries and symbols stay its own, so two
  // modules (or a module and velm) never resolve names in one another.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // With RTLD_NOW an unresolved function fails here, not at its first call.
  if (handle == nullptr) {
    // dlerror clears its message when read, so it is called once and kept.
    const char* reason = dlerror();
    result.error = path + ": " + (reason != nullptr ? reason : "cannot be loaded");
    if (!package.empty()) result.error += " (install " + std::string(package) + ")";
    return result;
  }
  const std::string symbol = "velm_module_" + std::string(name);
  void* entry = dlsym(handle, symbol.c_str());
  if (entry == nullptr) {
    result.error = path + ": no " + symbol + "; reinstall velm";
    return result;
  }
  // POSIX guarantees that a function's address survives the trip through
  // dlsym's void*.
  const auto open = reinterpret_cast<ModuleEntry>(entry);
  result.table = open(version);
  if (result.table == nullptr) {
    result.error = path + ": interface version " + std::to_string(version) +
                   " is not this module's; reinstall velm";
  }
  return result;
}

ModuleResult OpenModule(std::string_view name, int version, std::string_view package) {
  const std::string program = RunningProgram();
  if (program.empty()) {
    ModuleResult result;
    result.error = "velm-" + std::string(name) +
                   ".so: cannot find velm's own folder: " + std::string(std::strerror(errno));
    return result;
  }
  return OpenModuleIn(ModuleFolders(program), name, version, package);
}

}  // namespace velm

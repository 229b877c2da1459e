#include "modules/module.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "host/program_path.h"
#include "modules/module_file.h"

namespace velm {
namespace {

constexpr std::string_view kReinstall = "; reinstall velm";

// Returns the folders as a message lists them: "A", "A and B", "A, B and C".
std::string FolderList(const std::vector<std::string>& folders) {
  std::string list;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    if (i > 0) list += i + 1 == folders.size() ? " and " : ", ";
    list += folders[i];
  }
  return list;
}

// Returns the file's path without symbolic links or "..", or the empty text
// when it does not exist; error receives any other reason it cannot be
// resolved.
std::string Resolved(const std::string& path, std::string& error) {
  const std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
  if (resolved != nullptr) return resolved.get();
  if (errno != ENOENT && errno != ENOTDIR) error = path + ": " + std::strerror(errno);
  return {};
}

}  // namespace

std::vector<std::string> ModuleFolders(std::string_view program) {
  const std::string folder = ProgramFolder(program);
  if (folder.empty()) return {};
  return {folder + "/lib/velm", folder + "/../lib/velm"};
}

ModuleResult OpenModuleIn(const std::vector<std::string>& folders, std::string_view name,
                          std::uint32_t version, std::size_t size, std::string_view package) {
  const std::string file = "velm-" + std::string(name) + ".so";
  ModuleResult result;
  if (folders.empty()) {
    result.error = file + ": velm's own folder is unknown (/proc/self/exe cannot be read)";
    return result;
  }
  std::string path;
  for (const std::string& folder : folders) {
    path = Resolved(folder + "/" + file, result.error);
    if (!result.error.empty()) return result;
    if (!path.empty()) break;
  }
  if (path.empty()) {
    result.error = file + " is not installed (looked in " + FolderList(folders) + ")" +
                   std::string(kReinstall);
    return result;
  }
  if (const std::string fault = ModuleFileFault(path); !fault.empty()) {
    result.error = file + ": not loaded: " + fault;
    if (fault.starts_with(path + ": ")) result.error = fault + std::string(kReinstall);
    return result;
  }
  // RTLD_LOCAL: the module's libraries and symbols stay its own, so two
  // modules (or a module and velm) never resolve names in one another.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    const std::string text = reason != nullptr ? reason : "cannot be loaded";
    // The loader names the object at fault first: the module itself (velm's
    // own file is broken), or a library it needs (its package is missing).
    if (text.starts_with(path + ":")) {
      result.error = text + std::string(kReinstall);
    } else {
      result.error = path + ": " + text;
      if (!package.empty()) result.error += " (install " + std::string(package) + ")";
    }
    return result;
  }
  const std::string symbol = "velm_module_" + std::string(name);
  void* entry = dlsym(handle, symbol.c_str());
  if (entry == nullptr) {
    result.error = path + ": no " + symbol + std::string(kReinstall);
    return result;
  }
  // POSIX guarantees that a function's address survives the trip through
  // dlsym's void*.
  const auto open = reinterpret_cast<ModuleEntry>(entry);
  const ModuleTableHead* head = open(version);
  if (head == nullptr || head->version != version) {
    result.error = path + ": interface version " + std::to_string(version) +
                   " is not this module's" + std::string(kReinstall);
  } else if (head->size < size) {
    result.error = path + ": its table of interface version " + std::to_string(version) + " has " +
                   std::to_string(head->size) + " bytes, not " + std::to_string(size) +
                   std::string(kReinstall);
  } else {
    result.table = head;
  }
  return result;
}

ModuleResult OpenModule(std::string_view name, std::uint32_t version, std::size_t size,
                        std::string_view package) {
  return OpenModuleIn(ModuleFolders(ProgramPath()), name, version, size, package);
}

}  // namespace velm

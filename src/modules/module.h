// velm's optional parts (the calendar reader, the PDF drawing, the locale
// date patterns) are shared objects that velm opens only when an option asks
// for one, so that the runs that need none of them load none of their
// libraries.
//
// A module named NAME is the file velm-NAME.so in velm's module folder:
//   <folder of the velm binary>/lib/velm/     a build tree (build/<preset>/)
//   <folder of the velm binary>/../lib/velm/  an installed velm (bin/ -> lib/velm/)
// It exports the C function velm_module_NAME, which takes the interface
// version the caller was built with and returns that version's table of
// functions (a struct of the room's own interface header), or a null pointer
// for a version it does not have. No C++ exception crosses the boundary:
// a module's functions report failures as data.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velm {

struct ModuleResult {
  const void* table = nullptr;  // the module's table; null on failure
  std::string error;            // on failure, one line saying why
};

// The type of a module's entry point, velm_module_NAME.
using ModuleEntry = const void* (*)(int version);

// Marks a module's entry point: a C name, seen from outside the module
// (modules are built with hidden symbols).
#define VELM_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

// Returns the folders a module is looked for in, in order, for the velm
// binary at `program` (an absolute path): program's folder/lib/velm, then
// program's folder/../lib/velm.
std::vector<std::string> ModuleFolders(std::string_view program);

// Opens the module `name` from the first of `folders` that holds its file
// and returns the table of interface `version`. Opening a module twice gives
// the same table; a module stays loaded until the process ends. On failure
// (no file, a library it needs missing, no entry point, another version)
// returns a null table and an error naming the file, the loader's reason and
// the Debian package that brings what is missing (`package`).
ModuleResult OpenModuleIn(const std::vector<std::string>& folders, std::string_view name,
                          int version, std::string_view package);

// Opens the module `name` from velm's own module folders (those of the
// running binary, /proc/self/exe) as OpenModuleIn does.
ModuleResult OpenModule(std::string_view name, int version, std::string_view package);

}  // namespace velm

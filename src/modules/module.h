// velm's optional parts (the calendar reader, the PDF drawing, the locale
// date patterns) are shared objects that velm opens only when an option asks
// for one, so that the runs that need none of them load none of their
// libraries.
//
// A module named NAME is the file velm-NAME.so in velm's module folder:
//   <folder of the velm binary>/lib/velm/     a build tree (build/<preset>/)
//   <folder of the velm binary>/../lib/velm/  an installed velm (bin/ -> lib/velm/)
// It defines its entry point with VELM_MODULE_ENTRY (modules/module_entry.h),
// which gives the table of the interface version asked for. A module is
// loaded only when no one but root or the user can write it or any folder
// above it, and only when it is a whole shared object (a file cut short
// would kill velm with SIGBUS once mapped).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "modules/module_entry.h"

namespace velm {

struct ModuleResult {
  const ModuleTableHead* table = nullptr;  // the module's table; null on failure
  std::string error;                       // on failure, one line saying why
};

// Returns the folders a module is looked for in, in order, for the velm
// binary at `program`: program's folder/lib/velm, then program's
// folder/../lib/velm; none for an empty or relative program path.
std::vector<std::string> ModuleFolders(std::string_view program);

// Opens the module `name` from the first of `folders` that holds its file
// and returns its table of interface `version`, which must be at least
// `size` bytes. Opening a module twice gives the same table; a module stays
// loaded until the process ends. On failure (no file, no folders, a file or
// folder others may write, a damaged file, a library it needs missing, no
// entry point, another version, a short table) returns a null table and an
// error naming the file and the reason: "(install `package`)" when a library
// the module needs is missing, "reinstall velm" when velm's own file is.
ModuleResult OpenModuleIn(const std::vector<std::string>& folders, std::string_view name,
                          std::uint32_t version, std::size_t size, std::string_view package);

// Opens the module `name` from velm's own module folders (those of the
// running binary, host/program_path.h) as OpenModuleIn does.
ModuleResult OpenModule(std::string_view name, std::uint32_t version, std::size_t size,
                        std::string_view package);

// The table of a module as its room's interface header declares it (a
// standard-layout struct starting with its ModuleTableHead), or null with
// the error.
template <typename Table>
struct OpenedTable {
  const Table* table = nullptr;
  std::string error;
};

template <typename Table>
OpenedTable<Table> TableOf(const ModuleResult& result) {
  static_assert(std::is_standard_layout_v<Table>);
  // The head is the table's first member, so the two share an address.
  return {reinterpret_cast<const Table*>(result.table), result.error};
}

// Opens the module `name` from velm's own module folders and returns its
// Table of interface version.
template <typename Table>
OpenedTable<Table> OpenModuleTable(std::string_view name, std::uint32_t version,
                                   std::string_view package) {
  return TableOf<Table>(OpenModule(name, version, sizeof(Table), package));
}

// Opens it from the folders given.
template <typename Table>
OpenedTable<Table> OpenModuleTableIn(const std::vector<std::string>& folders, std::string_view name,
                                     std::uint32_t version, std::string_view package) {
  return TableOf<Table>(OpenModuleIn(folders, name, version, sizeof(Table), package));
}

}  // namespace velm

// What every module and velm agree on, whatever else differs between them:
// the entry point's name and type, and the head its table starts with.
//
// A module may bring another C++ runtime than velm's, so only C types cross
// the boundary: pointers and lengths, plain structs, function pointers and
// callbacks with a context pointer. Errors come back as text in a buffer
// the caller owns; no exception, std::string, reference or allocation passes
// from one side to the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace velm {

// The first member of every module's table: the interface version the table
// is of, and the table's size as the module was built, so that velm refuses
// a table shorter than the one it was built with.
struct ModuleTableHead {
  std::uint32_t version = 0;
  std::uint32_t size = 0;
};

// The type of a module's entry point, velm_module_NAME: given the interface
// version the caller was built with, the head of that version's table, or
// null for a version the module does not have.
using ModuleEntry = const ModuleTableHead* (*)(std::uint32_t version);

// Returns the head of a Table of interface version.
template <typename Table>
constexpr ModuleTableHead HeadOf(std::uint32_t version) {
  return {.version = version, .size = static_cast<std::uint32_t>(sizeof(Table))};
}

}  // namespace velm

// Defines the entry point velm_module_NAME of a module whose table is the
// constant table (a standard-layout struct whose first member is its
// ModuleTableHead). Use once per module, at file scope outside namespaces.
#define VELM_MODULE_ENTRY(name, table)                                             \
  static_assert(std::is_standard_layout_v<std::remove_cvref_t<decltype(table)>> && \
                offsetof(std::remove_cvref_t<decltype(table)>, head) == 0 &&       \
                (table).head.size == sizeof(table));                               \
  extern "C" __attribute__((visibility("default")))                                \
  const ::velm::ModuleTableHead* velm_module_##name(std::uint32_t version) {       \
    return version == (table).head.version ? &(table).head : nullptr;              \
  }

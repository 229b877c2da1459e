// Where the running velm binary is: the one place velm asks, since its
// modules and message catalogs are found beside it.
#pragma once

#include <string>
#include <string_view>

namespace velm {

// Returns the absolute path of the running binary, as /proc/self/exe gives
// it, or the empty text when it cannot be read (a sandbox, a /proc mounted
// over) or is not absolute: never a path that would make the current folder
// velm's own.
std::string ProgramPath();

// Returns the folder of an absolute program path ("/usr/bin/velm" gives
// "/usr/bin"), or the empty text for an empty or relative one.
std::string ProgramFolder(std::string_view program);

}  // namespace velm

// The checks a module's file passes before velm maps it into the process.
#pragma once

#include <string>

namespace velm {

// Returns why the file at path (absolute, without symbolic links, as
// realpath gives it) may not be loaded, or the empty text:
//  - someone other than root or the user (the effective user) owns the file
//    or one of the folders above it, or may write to one: group or others'
//    write permission on the file, or on a folder without the sticky bit (in
//    a sticky folder such as /tmp others may add names but not replace the
//    user's, which the owner check of the name below covers);
//  - it is not a regular file, or not a whole shared object of this machine
//    (its ELF header, program headers or the segments they describe run
//    past the end of the file: a file cut short).
// The reason is one line, naming the folder or file at fault.
std::string ModuleFileFault(const std::string& path);

}  // namespace velm

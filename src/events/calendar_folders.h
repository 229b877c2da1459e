// The files --events reads: a file as named, a folder as the calendars it
// holds, one event a file, as calendar synchronizers and khal keep them.
#pragma once

#include <string>
#include <vector>

namespace velm {

struct CalendarFiles {
  std::vector<std::string> files;     // in the order given, a folder's by name
  std::vector<std::string> warnings;  // entries of a folder left out, one line each
  std::string error;                  // "DIR: reason", or empty
};

// Returns the files of the names: a name that is not a folder as it is (its
// reader says what is wrong with it), a folder as the regular files in it
// whose names end in ".ics" and do not begin with '.', sorted by name
// (not its subfolders). An entry so named that is not a regular file (a
// FIFO, a folder) is left out with a warning; a folder that cannot be read
// is the error.
CalendarFiles CalendarFilesOf(const std::vector<std::string>& names);

}  // namespace velm

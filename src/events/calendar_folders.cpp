/*
 * Turns a list of names into a flat list of paths to read. Each name is tested with stat: a folder
 * is expanded into its sorted calendar entries, anything else passes through as given. Both routes
 * append to one result, and the first folder that fails ends the expansion.
 */
#include "events/calendar_folders.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

#include "language/messages.h"

namespace velm {
namespace {

struct CloseFolder {
  void operator()(DIR* folder) const { closedir(folder); }
};

// The suffix match is case-sensitive, so "a.ICS" is passed over without a warning.
bool IsCalendarName(std::string_view name) {
  return !name.starts_with('.') && name.size() > 4 && name.ends_with(".ics");
}

// Adds the calendars of the folder to files; returns false with the error.
bool AddFolder(const std::string& folder, CalendarFiles& out) {
  const std::unique_ptr<DIR, CloseFolder> dir(opendir(folder.c_str()));
  if (!dir) {
    out.error = folder + ": " + ErrorReason(errno);
    return false;
  }
  std::vector<std::string> names;
  // readdir returns null both at the end and on failure; errno, cleared beforehand, tells the two
  // apart.
  errno = 0;
  while (const dirent* entry = readdir(dir.get())) {
    if (IsCalendarName(entry->d_name)) names.emplace_back(entry->d_name);
  }
  if (errno != 0) {
    out.error = folder + ": " + ErrorReason(errno);
    return false;
  }
  std::sort(names.begin(), names.end());
  const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
  for (const std::string& name : names) {
    const std::string path = prefix + name;
    struct stat status {};
    // stat follows symbolic links, so a link to a regular file is kept and a dangling one gets the
    // warning.
    if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      out.files.push_back(path);
    } else {
      out.warnings.push_back(path + ": " + Translate("not a regular file; it is left out"));
    }
  }
  return true;
}

}  // namespace

CalendarFiles CalendarFilesOf(const std::vector<std::string>& names) {
  CalendarFiles out;
  for (const std::string& name : names) {
    struct stat status {};
    if (stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
      if (!AddFolder(name, out)) return out;
    } else {
      out.files.push_back(name);
    }
  }
  return out;
}

}  // namespace velm

// The rule for symbolic links in a sticky folder that every user may write
// (such as /tmp): there a link is followed only when its owner is the
// folder's owner or the effective user of this process; a link anyone else
// planted is refused as a permission fault. Links in every other folder are
// followed as usual. The rule holds whatever the system's own setting for
// such links, and for every link met on the way: a folder on the path, the
// last component, and the links that their targets lead through.
//
// The opens below walk the path one component at a time, each opened in the
// descriptor of the folder before it, and follow links themselves, so a
// folder cannot be swapped between a check and the open. The last component
// is opened without following links when it was no link at the check; a link
// planted after the check is then judged as any other. Links inside /proc
// (the descriptors of a process, /proc/self) are left to the system, which
// alone knows where they lead; such folders are never sticky.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "host/descriptor.h"

namespace velm {

// What an open under the link rule gave.
struct RuledOpen {
  int fd = -1;           // the open descriptor, the caller's to close; -1 on failure
  int error = 0;         // the errno of a failure
  bool refused = false;  // the rule refused a link on the way (error is EACCES)
};

// The host's openat(2), or a stand-in that behaves as it does.
using OpenAtCall = std::function<int(int folder_fd, const char* name, int flags, mode_t mode)>;

// Opens the folder that path names, relative to the folder open as at_fd
// (AT_FDCWD for the current folder) unless path starts with "/", following
// links under the rule. The descriptor is opened with O_PATH | O_DIRECTORY.
// An empty path is at_fd's folder itself.
RuledOpen OpenFolderUnderLinkRule(int at_fd, std::string_view path);

// Opens name, a single path component ("." for the folder itself), in the
// folder open as folder_fd, as openat(2) does with flags and mode, the link
// rule applied to name and to every link its target leads through. The
// final open is made by open_at (the host's openat when empty); its errno
// is reported. With O_NOFOLLOW, or O_CREAT | O_EXCL, a link that is name
// itself is not followed, as openat(2) does.
RuledOpen OpenInFolderUnderLinkRule(int folder_fd, std::string_view name, int flags, mode_t mode,
                                    const OpenAtCall& open_at = {});

// Where a path leads under the link rule, found without opening it.
struct RuledPlace {
  OwnedFd folder;          // the folder holding the entry (O_PATH | O_DIRECTORY)
  std::string name;        // the entry's name in it ("." for the folder itself)
  struct stat status {};   // the entry's own status (not followed), when it exists
  bool exists = false;     // something (a file, a folder, a /proc link) is there
  bool proc_link = false;  // the entry is a link of /proc, which the system alone follows
  int error = 0;           // the errno of a failure; folder is then empty
  bool refused = false;    // the rule refused a link on the way (error is EACCES)
};

// Walks path from the folder open as at_fd (AT_FDCWD for the current folder)
// unless it starts with "/", following every link under the rule, the
// links at its end too, up to the entry they end at: one that is no link,
// a missing one, or a link of /proc. At most 40 links on the whole way
// (ELOOP beyond).
RuledPlace FindUnderLinkRule(int at_fd, std::string_view path);

// Opens path as open(2) does, under the link rule for every link on the way.
// Returns the descriptor, or -1 with errno set; a link the rule refuses
// fails with EACCES, with *refused set when refused is given.
int OpenUnderLinkRule(const char* path, int flags, mode_t mode, bool* refused = nullptr);

}  // namespace velm

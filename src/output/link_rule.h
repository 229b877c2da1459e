// The rule for symbolic links in a sticky folder that every user may write
// (such as /tmp): there a link is followed only when its owner is the
// folder's owner or the effective user of this process; a link anyone else
// planted is refused as a permission fault. Links in every other folder are
// followed as usual. The rule holds whatever the system's own setting for
// such links.
//
// The check and the open go through one open descriptor of the folder, so
// the folder cannot be swapped between them; when the name is no link at the
// check, it is opened without following links, so a link planted between the
// check and the open is refused as well.
#pragma once

#include <sys/types.h>

namespace velm {

enum class LinkVerdict {
  kAsUsual,      // not in a sticky folder every user may write: open as usual
  kNoLink,       // in such a folder and no link (or nothing) there: open without following links
  kTrustedLink,  // in such a folder, a link of the folder's owner or ours: it may be followed
  kRefused,      // in such a folder, a link of any other user: it must not be opened
};

// Judges name, a single path component, in the folder open as folder_fd (a
// descriptor of the folder itself, O_PATH is enough).
LinkVerdict JudgeLink(int folder_fd, const char* name);

// The flags under which a name with this verdict is opened: O_NOFOLLOW is
// added for kNoLink.
int LinkRuleFlags(LinkVerdict verdict, int flags);

// Whether an open with the flags of the verdict failed with error because a
// link was planted after the check: the verdict was kNoLink, the host
// refused the link (ELOOP, or EACCES when creating in such a folder) and a
// link stands there now.
bool PlantedSinceCheck(LinkVerdict verdict, int folder_fd, const char* name, int error);

// Opens name (a single path component) in the folder as openat(2) does, under
// the link rule. A refused link, or one planted between the check and the
// open, fails with EACCES.
int OpenAtUnderLinkRule(int folder_fd, const char* name, int flags, mode_t mode);

// Opens path as open(2) does, under the link rule for its last component:
// the folder that holds it is opened first and the name is opened in it.
// A path ending in "/" names a folder and is opened as usual.
int OpenUnderLinkRule(const char* path, int flags, mode_t mode);

}  // namespace velm

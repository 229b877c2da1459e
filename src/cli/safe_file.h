// Output files of the command line, written so that a failure never damages
// what was there.
//
// A regular file (or a name that does not exist yet) is written to a
// temporary file ".velm-XXXXXX" in the same folder, which is renamed over the
// name only when it is complete. An old file must be one the user may write
// (root may write any). The new file gets the old one's permission bits, the
// 0777 of them, not set-user-ID, set-group-ID or sticky (a new file gets 0666
// less the umask) and, where velm may, the old one's owner and group. A
// symbolic link is followed to the file it names, which is replaced; the link
// stays. Every link on the way is judged by the link rule
// (output/link_rule.h): one the rule refuses is Permission denied. A FIFO, a
// device, a file of /proc or /sys, or whatever a link of /proc leads to is
// written in place, as standard output is (/dev/stdout, /dev/stderr and
// /dev/fd/N are the descriptor itself; another regular file reached through
// /proc is cut first; one closed when velm started is EBADF). With no-clobber
// a name that exists in any form is refused, and the rename itself refuses to
// replace one that appears meanwhile.
//
// Every signal whose default action would end velm removes the temporary
// file first (console/ending_signals.h): a request to end and the other
// plain ones then end velm with status 128 + n; a fault (SIGSEGV, SIGBUS,
// SIGABRT...), a limit (SIGXCPU) or a broken pipe ends it as the signal
// would, with its core dump where one is due. Only SIGKILL (or a fault
// inside the clean-up) can leave a temporary behind.
#pragma once

#include <sys/stat.h>

#include <string>

namespace velm {

// The prefix of every temporary file velm makes.
inline constexpr char kTemporaryPrefix[] = ".velm-";

// Why an output file could not be opened.
struct OpenFault {
  int error = 0;       // the errno value of the refusal; 0: opened
  std::string folder;  // for EACCES or EPERM in making the temporary: the
                       // folder it needs to write, as the user names it
};

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { Abandon(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the file for writing (standard output for "-"); returns no fault,
  // or the refusal (EEXIST under no-clobber, EACCES for a link the link rule
  // refuses, an old file the user may not write or a folder where the
  // temporary may not be made). Nothing is changed on a refusal.
  OpenFault Open(const std::string& name, bool no_clobber);

  // The descriptor to write to; whoever writes closes it (standard output
  // included), and Commit comes after that close.
  int fd() const { return fd_; }

  // Puts the complete file in place: renames the temporary over the name,
  // after flushing its data to the disk when it replaces an old file (so a
  // crash leaves the old text or the new, never an empty file; a new name
  // has nothing to lose and is not waited for). Returns 0 or the errno value
  // of the failure, after which the temporary is gone and the old file is as
  // it was. Nothing to do when written in place.
  int Commit();

  // Removes the temporary file, if any; the old file stays as it was.
  void Abandon() noexcept;

 private:
  // Opens name for writing in place (a FIFO, a device, what a link of /proc
  // leads to); refuses a folder with EISDIR. descriptor is N when name leads
  // through velm's own /proc/self/fd/N, else -1.
  int OpenInPlace(const std::string& name, int descriptor = -1);
  // Makes the temporary file in the folder open as folder_fd and sets its
  // permission bits (and owner) from the old file, when exists.
  int MakeTemporary(const struct stat& old, bool exists);

  int fd_ = -1;
  int sync_fd_ = -1;       // the temporary again, to flush it before it replaces an old file
  int folder_fd_ = -1;     // the folder of the file the temporary replaces
  std::string temporary_;  // the temporary's name in it; empty when written in place
  std::string target_;     // the name of the file it replaces, in the same folder
  bool no_clobber_ = false;
};

// Installs what output files need for the run: every ending signal removes
// the temporary files, then ends velm as the header says (one ignored at
// start stays ignored); SIGXFSZ is ignored, so a write past the file size
// limit fails with EFBIG and is reported.
void InstallOutputSignals();

}  // namespace velm

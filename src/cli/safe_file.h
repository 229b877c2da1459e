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
// file first (host/ending_signals.h): a request to end and the other
// plain ones then end velm with status 128 + n; a fault (SIGSEGV, SIGBUS,
// SIGABRT...), a limit (SIGXCPU) or a broken pipe ends it as the signal
// would, with its core dump where one is due. Only SIGKILL (or a fault
// inside the clean-up) can leave a temporary behind.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velm {

// The prefix of every temporary file velm makes.
inline constexpr char kTemporaryPrefix[] = ".velm-";

// Why an output file could not be opened.
struct OpenFault {
  int error = 0;       // the errno value of the refusal; 0: opened
  std::string folder;  // for EACCES or EPERM in making the temporary: the
                       // folder it needs to write, as the user names it
};

class PendingFiles;

// A file as velm read it: where it is (its device and inode) and its text
// (its size and a hash of its bytes).
struct ReadState {
  dev_t device = 0;
  ino_t inode = 0;
  std::size_t size = 0;
  std::size_t hash = 0;
};

// Returns the state of a file read whole as text, status its fstat.
ReadState StateOfRead(const struct stat& status, std::string_view text);

// What a commit leaves out rather than put in place, for files that others
// (another run, the user's editor) may write while velm runs.
struct Yield {
  // A no-clobber file whose name appears before its rename is left out
  // instead of failing the commit: what appeared stays.
  bool to_new = false;
  // The old file as velm read it: when the file the new one replaces is no
  // longer that file with that text, the new text is left out and the old
  // file stays. (Only a change in the moment between the check and the
  // rename can still be missed.)
  std::optional<ReadState> unless_changed;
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
  // included), and Finish comes after that close.
  int fd() const { return fd_; }

  // Hands the complete temporary to pending, where it waits to be put in
  // place under name (as messages name it), unless yield says to leave it
  // out. Nothing to do when written in place.
  void Finish(PendingFiles& pending, const std::string& name, Yield yield = {});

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
  int folder_fd_ = -1;     // the folder of the file the temporary replaces
  std::string temporary_;  // the temporary's name in it; empty when written in place
  std::size_t slot_ = 0;   // its place on the signal handler's list
  std::string target_;     // the name of the file it replaces, in the same folder
  bool replaces_ = false;  // an old file is there
  bool no_clobber_ = false;
};

// Complete temporaries waiting to be put in place together, so that a run
// that replaces many files waits for the disk once: the data of all of
// them is flushed in one go (their write-outs started together, then each
// waited for with fdatasync, several at a time), then each is renamed over
// its name. The flush comes
// before any rename, so a crash leaves each old file or its new text, never
// a name on an empty file; when no old file is replaced, nothing is waited
// for.
class PendingFiles {
 public:
  PendingFiles() = default;
  ~PendingFiles() { Abandon(); }
  PendingFiles(const PendingFiles&) = delete;
  PendingFiles& operator=(const PendingFiles&) = delete;

  // The first failure of a commit: the file's name and the errno value.
  struct Failure {
    std::string name;
    int error = 0;  // 0: every file is in place
  };

  // Returns whether the batch holds as many files (4,096) or folders (64) as
  // it may; Commit before adding more, so that the descriptors and memory
  // a batch holds stay bounded.
  bool Full() const;

  // Flushes the data of the files that replace old ones, then renames each
  // over its name, in the order they came. After the first failure the
  // files not yet in place are removed and their old files left as they
  // were; the files before it stay in place. Returns the failure, if any.
  Failure Commit();

  // Removes every temporary waiting; the old files stay as they were.
  void Abandon() noexcept;

  // A file a commit left out as its Yield asked, by its name.
  struct LeftOut {
    std::string name;
    bool changed = false;  // the old file changed since it was read; else its name appeared
  };
  // Returns the files left out since the last call, in the order they came.
  std::vector<LeftOut> TakeLeftOut();

 private:
  friend class OutputFile;
  struct Folder {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
  };
  struct File {
    std::size_t folder = 0;  // in folders_
    std::string temporary;
    std::size_t slot = 0;
    std::string target;
    std::string name;
    bool replaces = false;
    bool no_clobber = false;
    Yield yield;
  };
  // Flushes the data of every file that replaces an old one; returns the
  // failure of the first of them, in the order they came, that failed.
  Failure Flush();

  std::vector<Folder> folders_;
  std::vector<File> files_;
  std::vector<LeftOut> left_out_;
};

// Installs what output files need for the run: every ending signal removes
// the temporary files, then ends velm as the header says (one ignored at
// start stays ignored); SIGXFSZ is ignored, so a write past the file size
// limit fails with EFBIG and is reported.
void InstallOutputSignals();

}  // namespace velm

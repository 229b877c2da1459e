// Run-time errors: the one way any operation of velm fails.
//
// A failing operation throws RunTimeError carrying the error code, the
// place that raised it and, for a failed host call, the host's errno. Nothing catches it except the
// end of the run, which writes the report (message, module name, location field) and ends the run.
//
// Raising sites are numbered explicitly, so a report stays the same when
// unrelated code moves. Each subsystem owns one block of site numbers:
//   0x01xx numbers        0x02xx calendar       0x03xx screen and keys
//   0x04xx print items    0x05xx file channels  0x06xx field editor
//   0x07xx document/flow  0x08xx terminal and end of run
#pragma once

#include <cstdint>
#include <exception>
#include <string_view>

namespace velm {

// Error codes raised by velm, with the texts of ErrorMessageTable.
namespace code {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kDivisionByZero = 11;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace code

// The number of the place that raised an error, shown in the report's
// location field after the fixed code-block number.
using Site = std::uint16_t;

class RunTimeError : public std::exception {
 public:
  RunTimeError(int code, Site site, int host_error = 0) noexcept
      : code_(code), site_(site), host_error_(host_error) {}
  int code() const noexcept { return code_; }
  Site site() const noexcept { return site_; }
  // The errno value of the host call whose failure the code stands for
  // (ENOSPC for a full disk, say); 0 when no host call failed. The report
  // shows the code alone; a caller that can say more says the host's reason.
  int host_error() const noexcept { return host_error_; }
  // The message text of the code.
  const char* what() const noexcept override;

 private:
  int code_;
  Site site_;
  int host_error_;
};

// Throws RunTimeError{code, site, host_error}.
[[noreturn]] void RaiseRunTimeError(int code, Site site, int host_error = 0);

// Returns the fixed message text of a code; "Unprintable error" for a code
// without an entry.
std::string_view ErrorMessageTable(int code);

// The start-up refusals, written when the run cannot begin: the terminal
// cannot be set up, or memory runs out before the dialogue starts.
inline constexpr std::string_view kRunTimeInitializationFailed =
    "Error during run-time initialization";
inline constexpr std::string_view kOutOfMemory = "Out of memory";

// Redirected input (or the terminal) ran out: the run ends as when the
// dialogue finishes, without a report.
class InputExhausted : public std::exception {
 public:
  const char* what() const noexcept override { return "input exhausted"; }
};

// Standard output can no longer be written: nothing more can be reported
// there. Carries the errno value of the failed write (EIO when it wrote
// nothing without saying why), for the one line on standard error.
class OutputLost : public std::exception {
 public:
  explicit OutputLost(int error) noexcept : error_(error) {}
  int error() const noexcept { return error_; }
  const char* what() const noexcept override { return "standard output lost"; }

 private:
  int error_;
};

// A signal sent from outside (SIGTERM, SIGHUP, SIGINT, SIGQUIT) ends the run.
class SignalEnding : public std::exception {
 public:
  explicit SignalEnding(int signal_number) noexcept : signal_number_(signal_number) {}
  int signal_number() const noexcept { return signal_number_; }
  const char* what() const noexcept override { return "ended by a signal"; }

 private:
  int signal_number_;
};

}  // namespace velm

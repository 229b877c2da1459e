// Runs the real velm binary for the command-line tests: with arguments, or
// as the dialogue with its keys piped in, in a folder of the test's choice.
#pragma once

#include <string>
#include <vector>

#include "support/scratch.h"
#include "support/tmux_session.h"

namespace velm::testing {

inline const std::string kVelmBinary = std::string(VELM_BINARY_DIR) + "/velm";

struct VelmOutcome {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs a shell command line in folder, standard input from /dev/null. Its
// standard error is caught in a file of its own outside folder, so that the
// outcome is the command's even where the user may not write (/, /proc) and
// the command sees the folder as the test left it.
inline VelmOutcome RunShell(const std::string& folder, const std::string& command) {
  const ScratchDir errors("velm-stderr");
  const std::string err = errors.ok() ? errors / "stderr" : "/dev/null";
  const CommandResult result =
      RunCommand({"sh", "-c", "cd " + ShellQuote(folder) + " || exit 127\n" + command}, err);
  return {result.status, result.out, ReadFile(err)};
}

// Runs velm with the arguments in folder.
inline VelmOutcome RunVelm(const std::string& folder, const std::vector<std::string>& args) {
  std::string command = "exec " + ShellQuote(kVelmBinary);
  for (const std::string& a : args) command += " " + ShellQuote(a);
  return RunShell(folder, command);
}

// Runs the dialogue with the answers piped in, each ended by a carriage
// return, the screen text thrown away; returns the file it wrote (named
// by the third answer, in folder), or the empty text. The options are
// given to velm as its arguments.
inline std::string DialogueFile(const std::string& folder, const std::string& month,
                                const std::string& year, const std::string& name = "DIALOGUE.TXT",
                                const std::vector<std::string>& options = {}) {
  const std::string keys = month + "\r" + year + "\r" + name + "\r";
  std::string velm = ShellQuote(kVelmBinary);
  for (const std::string& option : options) velm += " " + ShellQuote(option);
  const VelmOutcome outcome =
      RunShell(folder, "printf '%s' " + ShellQuote(keys) + " | " + velm + " > /dev/null");
  if (outcome.status != 0) return {};
  std::string file = ReadFile(folder + "/" + name);
  std::filesystem::remove(folder + "/" + name);
  return file;
}

}  // namespace velm::testing

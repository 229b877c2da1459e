// The whole run of velm: the command line decides between the dialogue, the
// documents, --help and --version.
#pragma once

namespace velm {

// Runs velm with its command-line arguments and returns the exit status.
int RunVelm(int argc, char** argv);

}  // namespace velm

// The whole run of velm, from the terminal's set-up to the exit status.
#pragma once

namespace velm {

// Runs velm with its command-line arguments and returns the exit status.
int RunVelm(int argc, char** argv);

}  // namespace velm

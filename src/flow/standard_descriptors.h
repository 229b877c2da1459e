// The standard descriptors at start: one that is closed is taken before
// anything else opens a file, so that no file the run opens lands on it.
#pragma once

namespace velm {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. It is
// opened as a path only (O_PATH): reading, writing, polling and every
// terminal call fail on it exactly as on the closed descriptor, so a closed
// standard output is still reported as lost output, and a closed standard
// input still ends the input at once. Called first thing in main.
void TakeClosedStandardDescriptors() noexcept;

}  // namespace velm

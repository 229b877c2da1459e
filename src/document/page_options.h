// How a month page is laid out where the command line may change it. The
// default of every member is the dialogue's own page, byte for byte, so a
// PageOptions{} leaves velm's page exactly as it has always been.
#pragma once

namespace velm {

struct PageOptions {
  // Each page option joins here with its default, the dialogue's layout;
  // the dialogue and the command-line documents both take them.
};

}  // namespace velm

// The command-line mode: the documents of the chosen months to standard
// output, to one file or to one file per month, with errors in the
// "velm: FILE: reason" form; and the texts of --help and --version.
#pragma once

#include <string>
#include <string_view>

#include "cli/options.h"

namespace velm {

// Writes the documents the options ask for and returns the exit status: 0,
// or 1 after an error reported on standard error (the output is then as the
// safe writer leaves it: an old file untouched, earlier --split files
// written).
int RunDocuments(const Options& options);

// The text --help writes: the usage line, every form, the options, the
// dialogue's keys, examples and the exit statuses.
std::string HelpText();

// The text --version writes: "velm VERSION", then the copyright and licence.
std::string VersionText();

// Writes text to standard output; on failure reports "velm: write error:
// REASON" on standard error and returns 1, else returns 0.
int WriteStandardOutput(std::string_view text);

// Writes "velm: " and the line to standard error, with a line end.
void ReportError(std::string_view line);

}  // namespace velm

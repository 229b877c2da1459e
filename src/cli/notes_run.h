// The command line's day and week notes (--split with a day or a week
// pattern): a note per day of the run's months, or per ISO week whose
// Thursday falls in them, each in the file its pattern names, in folders
// made as needed.
//
// The notes are the user's: one that exists is never replaced. The run
// writes the missing ones and ends with one line saying how many it left
// as they were. With --update it rewrites, in each note that exists, the
// part velm marked as its own (document/note_events.h) from the calendars
// given now, and no other byte; a note whose marks are gone, or that is
// no regular file (a folder, a FIFO, a link to no file), is named and left
// alone. What others write meanwhile stays: a note that appears before
// velm puts its own in place, and one changed after --update read it
// (named; cli/safe_file.h's Yield). Each note is written as every output file is (a temporary,
// then a rename; cli/safe_file.h); an error names the note and ends the
// run with status 1, the notes complete before it in place.
//
// Links between notes point only at notes that the run writes or that are
// there already, so that none dangles: the first day's note links to the
// day before when that note exists, and so on.
#pragma once

#include "cli/options.h"

namespace velm {

// Writes the notes the options ask for and returns the exit status: 0, 1
// after an error reported on standard error, 2 after a usage error (a
// template with an unknown placeholder, found before any note is written).
int RunNotes(const Options& options);

}  // namespace velm

// The command line's documents: the page of one month, written through the
// same print statements, number model and calendar as the dialogue's file.
#pragma once

#include "cli/month_arguments.h"
#include "cli/options.h"
#include "document/page_options.h"
#include "document/page_writer.h"
#include "output/runtime.h"

namespace velm {

class MonthDocuments {
 public:
  explicit MonthDocuments(const PageOptions& page) : pages_(page) {}

  // Writes the document of the month to file channel 1: byte for byte the
  // file the dialogue writes for the answers "month" and the year's four
  // characters (0005, -005) with the same page options. The channel must
  // stand at the start of a line. Raises the file channel's errors.
  void Write(Runtime& rt, CalendarMonth month);

 private:
  PageWriter pages_;
};

}  // namespace velm

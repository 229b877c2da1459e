// Writes month pages into file channel 1, one after another, in the format
// and with the settings of the options: the text layout through the print
// statements (velm's page of always with the default options, by
// WriteMonthGrid and WriteJournal), markdown or org by writers of their own.
// Every page is echoed on the screen in the text layout (when there is a
// screen).
#pragma once

#include <optional>
#include <utility>

#include "document/document.h"
#include "document/heading_ids.h"
#include "document/page.h"
#include "document/page_options.h"
#include "output/runtime.h"

namespace velm {

class PageWriter {
 public:
  explicit PageWriter(PageOptions options) : options_(std::move(options)) {}

  // Clears the screen (when there is one), then writes the page, which must
  // have been built with the options' week start, and its echo. File
  // channel 1 must be open and stand at the start of a line. Raises the
  // file channel's errors (61 for a full disk...).
  void Write(Runtime& rt, const MonthPage& page);

  const PageOptions& options() const { return options_; }

 private:
  PageOptions options_;
  MonthPageWriter text_of_always_;  // the default options' pages
  // Markdown: ids are unique in the whole file; made with the first page.
  std::optional<HeadingIds> heading_ids_;
};

}  // namespace velm

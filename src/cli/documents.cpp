#include "cli/documents.h"

namespace velm {

void MonthDocuments::Write(Runtime& rt, CalendarMonth month) {
  // The dialogue's answers become singles through ParseNumber and ToSingle
  // of the typed text; every whole number of these ranges is a single
  // exactly, so the same values are the numbers themselves.
  pages_.Write(rt, pages_.Prepare(static_cast<float>(month.month), static_cast<float>(month.year)));
}

}  // namespace velm

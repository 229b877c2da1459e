// A test driver for the terminal backend: one field edited on the console.
//
//   edit_driver_tool [numeric [keywait]]
//
// Clears the screen, marks the grid's far corners ("EDGE" ending in row 1,
// column 80; "BOTTOM" at row 25, column 1), writes a label on row 11 and
// edits a field of 54 cells on row 12 (numeric as given, default 0;
// inserting). The result goes to row 14 as "[result]".
//
// With keywait, the end of a run with an error is imitated afterwards: a
// pause, type-ahead discarded, "waiting" on row 16, one key of any kind,
// "got key" on row 16, and then the code of the next key, as the field
// editor would see it, on row 17 ("next 120" for x).
//
// Exit status: 0 after the edit; 1 when input ran out (or the terminal could
// not be set up, after the start-up refusal); 2 for a run-time error; 3 when
// standard output was lost; 128 + n after the terminating signal n.
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/screen.h"
#include "console/terminal.h"
#include "errors/errors.h"
#include "field_editor/field_editor.h"

namespace {

using velm::Console;

void WriteAt(Console& console, std::int16_t row, std::int16_t column, const std::string& text) {
  velm::SetCursor(console, row, column);
  velm::ScreenWrite(console, text);
}

void Pause() {
  struct timespec pause {
    0, 300 * 1000 * 1000
  };
  nanosleep(&pause, nullptr);
}

int Run(Console& console, velm::Terminal& terminal, int argc, char** argv) {
  const bool numeric = argc > 1 && std::atoi(argv[1]) != 0;
  const bool keywait = argc > 2 && std::string(argv[2]) == "keywait";

  velm::ClearScreen(console);
  WriteAt(console, 1, 77, "EDGE");
  WriteAt(console, 25, 1, "BOTTOM");
  WriteAt(console, 11, 2, "Type and press Enter:");
  const std::string result =
      velm::EditField(console, {.length = 54, .numeric = numeric, .insert = true}).text;
  WriteAt(console, 14, 2, "[" + result + "]");

  if (keywait) {
    terminal.Flush(console);
    Pause();
    terminal.DiscardTypeAhead(console);
    WriteAt(console, 16, 2, "waiting");
    terminal.WaitAnyKey(console);
    WriteAt(console, 16, 2, "got key");
    std::string key = velm::PollKey(console);
    while (key.empty()) {
      velm::WaitForKey(console);
      key = velm::PollKey(console);
    }
    WriteAt(console, 17, 2, "next " + std::to_string(static_cast<unsigned char>(key.back())));
  }
  terminal.Flush(console);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Console console;
  velm::Terminal terminal(0, 1);
  try {
    terminal.Start(console);
  } catch (const velm::TerminalSetupFailed&) {
    velm::WriteStartupRefusal(velm::kRunTimeInitializationFailed);
    return 1;
  }
  int status = 0;
  try {
    status = Run(console, terminal, argc, argv);
  } catch (const velm::InputExhausted&) {
    status = 1;
  } catch (const velm::RunTimeError&) {
    status = 2;
  } catch (const velm::OutputLost&) {
    status = 3;
  } catch (const velm::SignalEnding& ending) {
    status = 128 + ending.signal_number();
  }
  terminal.Restore();
  return status;
}

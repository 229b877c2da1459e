// The terminal matrix: the real velm in a tmux pane, once per TERM value,
// fed the raw bytes each terminal family sends for every editing key (xterm
// CSI and SS3, xterm with modifiers, VT220, rxvt, the Linux console, and
// tmux's own encoding of its key names), and keys that give nothing or only
// ring. Every key is tried in the month field (numeric, overwriting) and in
// the file-name field (text, inserting); Up and Down, which end a field, are
// tried in the month field, which asks again, and end the file-name field
// once per session, naming the file UP or DN.
//
// Then the whole dialogue in windows of other sizes: the grid is drawn at the
// top-left corner, so each window must show exactly the top-left part of what
// an 80x25 window shows, and the file must be the same.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/scratch.h"
#include "support/tmux_session.h"

namespace velm {
namespace {

using testing::PaneSize;
using testing::RunCommand;
using testing::ShellQuote;
using testing::TmuxSession;
using testing::WaitUntil;

const std::string kVelm = std::string(VELM_BINARY_DIR) + "/velm";

constexpr int kFieldRow = 12;

using testing::ScratchDir;

// The pane's command: velm started in dir with TERM set to term. Its exit
// status is written to kStatusFile in dir (tmux 3.3 does not always learn the
// status of a pane's process).
constexpr std::string_view kStatusFile = "velm.status";
std::string VelmCommand(const ScratchDir& dir, const std::string& term) {
  return "sh -c " +
         ShellQuote("env -C \"$1\" TERM=\"$2\" \"$3\"; echo $? > \"$1/" + std::string(kStatusFile) +
                    "\"") +
         " velm-run " + ShellQuote(dir.path().string()) + " " + ShellQuote(term) + " " +
         ShellQuote(kVelm);
}

// Writes the January 2000 file named name into dir by a run with redirected
// input (which writes the same bytes as a typed run); returns its content,
// empty when the run failed.
std::string RedirectedRunFile(const ScratchDir& dir, const std::string& name) {
  const auto run = RunCommand({"sh", "-c",
                               "cd " + ShellQuote(dir.path().string()) + " && printf '1\\r2000\\r" +
                                   name + "\\r' | " + ShellQuote(kVelm) + " > /dev/null"});
  if (run.status != 0) return {};
  return testing::ReadFile(dir / std::string(name));
}

// Returns the environment of the velm process whose current directory is
// dir, or the empty text when there is none.
std::string EnvironmentOfVelmIn(const ScratchDir& dir) {
  std::error_code error;
  const auto velm = std::filesystem::canonical(kVelm, error);
  for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
    const std::string pid = process.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (std::filesystem::read_symlink(process.path() / "cwd", error) == dir.path() &&
        std::filesystem::read_symlink(process.path() / "exe", error) == velm) {
      return testing::ReadFile(process.path() / "environ");
    }
  }
  return {};
}

// Waits until the velm run in dir has ended; returns its exit status (128 +
// n after signal n), or nothing after the timeout.
std::optional<int> ExitStatusOfVelmIn(const ScratchDir& dir) {
  std::string status;
  WaitUntil([&] {
    status = testing::ReadFile(dir / std::string(kStatusFile));
    return status.find('\n') != std::string::npos;
  });
  if (status.empty()) return std::nullopt;
  return std::stoi(status);
}

// Waits for velm's first prompt, the month, with the cursor in its field.
::testing::AssertionResult AtMonthPrompt(const TmuxSession& session) {
  if (!session.ok()) return ::testing::AssertionFailure() << session.error();
  if (!session.WaitForRow(11, " Month Number") || !session.WaitForCursor(kFieldRow, 2)) {
    return ::testing::AssertionFailure()
           << "no month prompt; row 11 reads \"" << session.Row(11) << "\"";
  }
  return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------
// The keys each terminal family sends.

enum class Effect { kLeft, kRight, kHome, kEnd, kDelete, kUp, kDown, kNothing };

struct KeyRow {
  std::string_view family;
  std::string_view key;
  std::string_view bytes;  // raw bytes, or a tmux key name for the tmux rows
  Effect effect;
  bool tmux_key_name = false;
};

constexpr std::string_view kTmuxKeys = "tmux key names";

// What each family sends, and what it must do in a field. The modifier forms
// follow xterm ("1;m", m = 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8); Shift
// leaves an editing key as it is. Keys that give nothing, and keys the field
// refuses with the bell, must leave the field as it was.
constexpr KeyRow kKeyRows[] = {
    {"xterm CSI", "Left", "\x1b[D", Effect::kLeft},
    {"xterm CSI", "Right", "\x1b[C", Effect::kRight},
    {"xterm CSI", "Home", "\x1b[H", Effect::kHome},
    {"xterm CSI", "End", "\x1b[F", Effect::kEnd},
    {"xterm CSI", "Delete", "\x1b[3~", Effect::kDelete},
    {"xterm CSI", "Up", "\x1b[A", Effect::kUp},
    {"xterm CSI", "Down", "\x1b[B", Effect::kDown},

    {"xterm SS3", "Left", "\x1bOD", Effect::kLeft},
    {"xterm SS3", "Right", "\x1bOC", Effect::kRight},
    {"xterm SS3", "Home", "\x1bOH", Effect::kHome},
    {"xterm SS3", "End", "\x1bOF", Effect::kEnd},
    {"xterm SS3", "Delete", "\x1b[3~", Effect::kDelete},
    {"xterm SS3", "Up", "\x1bOA", Effect::kUp},
    {"xterm SS3", "Down", "\x1bOB", Effect::kDown},

    {"xterm Shift", "Shift-Left", "\x1b[1;2D", Effect::kLeft},
    {"xterm Shift", "Shift-Right", "\x1b[1;2C", Effect::kRight},
    {"xterm Shift", "Shift-Home", "\x1b[1;2H", Effect::kHome},
    {"xterm Shift", "Shift-End", "\x1b[1;2F", Effect::kEnd},
    {"xterm Shift", "Shift-Delete", "\x1b[3;2~", Effect::kDelete},
    {"xterm Shift", "Shift-Up", "\x1b[1;2A", Effect::kUp},
    {"xterm Shift", "Shift-Down", "\x1b[1;2B", Effect::kDown},

    {"VT220", "Left", "\x1b[D", Effect::kLeft},
    {"VT220", "Right", "\x1b[C", Effect::kRight},
    {"VT220", "Find (Home)", "\x1b[1~", Effect::kHome},
    {"VT220", "Select (End)", "\x1b[4~", Effect::kEnd},
    {"VT220", "Remove (Delete)", "\x1b[3~", Effect::kDelete},
    {"VT220", "Up", "\x1b[A", Effect::kUp},
    {"VT220", "Down", "\x1b[B", Effect::kDown},

    {"rxvt", "Left", "\x1b[D", Effect::kLeft},
    {"rxvt", "Right", "\x1b[C", Effect::kRight},
    {"rxvt", "Home", "\x1b[7~", Effect::kHome},
    {"rxvt", "End", "\x1b[8~", Effect::kEnd},
    {"rxvt", "Delete", "\x1b[3~", Effect::kDelete},
    {"rxvt", "Up", "\x1b[A", Effect::kUp},
    {"rxvt", "Down", "\x1b[B", Effect::kDown},
    {"rxvt", "Shift-Left", "\x1b[d", Effect::kLeft},
    {"rxvt", "Shift-Right", "\x1b[c", Effect::kRight},
    {"rxvt", "Shift-Home", "\x1b[7$", Effect::kHome},
    {"rxvt", "Shift-End", "\x1b[8$", Effect::kEnd},
    {"rxvt", "Shift-Delete", "\x1b[3$", Effect::kDelete},
    {"rxvt", "Shift-Up", "\x1b[a", Effect::kUp},
    {"rxvt", "Shift-Down", "\x1b[b", Effect::kDown},

    {"Linux console", "Left", "\x1b[D", Effect::kLeft},
    {"Linux console", "Right", "\x1b[C", Effect::kRight},
    {"Linux console", "Home", "\x1b[1~", Effect::kHome},
    {"Linux console", "End", "\x1b[4~", Effect::kEnd},
    {"Linux console", "Delete", "\x1b[3~", Effect::kDelete},
    {"Linux console", "Up", "\x1b[A", Effect::kUp},
    {"Linux console", "Down", "\x1b[B", Effect::kDown},

    {kTmuxKeys, "Left", "Left", Effect::kLeft, true},
    {kTmuxKeys, "Right", "Right", Effect::kRight, true},
    {kTmuxKeys, "Home", "Home", Effect::kHome, true},
    {kTmuxKeys, "End", "End", Effect::kEnd, true},
    {kTmuxKeys, "Delete", "DC", Effect::kDelete, true},
    {kTmuxKeys, "Up", "Up", Effect::kUp, true},
    {kTmuxKeys, "Down", "Down", Effect::kDown, true},

    // Nothing for the field: no code, or a code the field refuses.
    {"xterm CSI", "Ctrl-Up", "\x1b[1;5A", Effect::kNothing},
    {"xterm CSI", "Ctrl-Down", "\x1b[1;5B", Effect::kNothing},
    {"xterm CSI", "Alt-Up", "\x1b[1;3A", Effect::kNothing},
    {"xterm CSI", "Alt-Down", "\x1b[1;3B", Effect::kNothing},
    {"xterm CSI", "Alt-Left", "\x1b[1;3D", Effect::kNothing},
    {"xterm CSI", "Ctrl-Left (rings)", "\x1b[1;5D", Effect::kNothing},
    {"xterm CSI", "Ctrl-End (rings)", "\x1b[1;5F", Effect::kNothing},
    {"xterm CSI", "Ctrl-Shift-Home", "\x1b[1;6H", Effect::kNothing},
    {"xterm CSI", "Meta-Left", "\x1b[1;9D", Effect::kNothing},
    {"xterm CSI", "Ctrl-Delete", "\x1b[3;5~", Effect::kNothing},
    {"xterm CSI", "Insert (rings)", "\x1b[2~", Effect::kNothing},
    {"xterm CSI", "Page Up (rings)", "\x1b[5~", Effect::kNothing},
    {"xterm CSI", "Page Down (rings)", "\x1b[6~", Effect::kNothing},
    {"xterm CSI", "keypad centre", "\x1b[E", Effect::kNothing},
    {"xterm CSI", "focus in", "\x1b[I", Effect::kNothing},
    {"xterm CSI", "unknown number", "\x1b[99~", Effect::kNothing},
    {"xterm CSI", "three parameters", "\x1b[1;2;3A", Effect::kNothing},
    {"xterm CSI", "mouse report", "\x1b[<0;10;12M", Effect::kNothing},
    {"xterm CSI", "F5 (rings)", "\x1b[15~", Effect::kNothing},
    {"xterm CSI", "F12 (rings)", "\x1b[24~", Effect::kNothing},
    {"xterm CSI", "Shift-F1 (rings)", "\x1b[1;2P", Effect::kNothing},
    {"xterm SS3", "F1 (rings)", "\x1bOP", Effect::kNothing},
    {"xterm SS3", "F4 (rings)", "\x1bOS", Effect::kNothing},
    {"xterm SS3", "keypad centre", "\x1bOE", Effect::kNothing},
    {"xterm", "Alt-X (rings)", "\x1bx", Effect::kNothing},
    {"rxvt", "Ctrl-Up", "\x1bOa", Effect::kNothing},
    {"rxvt", "Ctrl-Left (rings)", "\x1bOd", Effect::kNothing},
    {"rxvt", "Alt-Up", "\x1b\x1b[A", Effect::kNothing},
    {"rxvt", "Alt-Home", "\x1b\x1b[7~", Effect::kNothing},
    {"rxvt", "Ctrl-Delete", "\x1b[3^", Effect::kNothing},
    {"Linux console", "F1 (rings)", "\x1b[[A", Effect::kNothing},
    {"Linux console", "F5 (rings)", "\x1b[[E", Effect::kNothing},
    {"Linux console", "keypad centre", "\x1b[G", Effect::kNothing},
    {kTmuxKeys, "C-Up", "C-Up", Effect::kNothing, true},
    {kTmuxKeys, "M-Up", "M-Up", Effect::kNothing, true},
    {kTmuxKeys, "F1 (rings)", "F1", Effect::kNothing, true},
    {kTmuxKeys, "IC (rings)", "IC", Effect::kNothing, true},
};

// Before every row the field holds 12345 with the cursor on the 4 (column
// 5): the field is emptied (End, Delete blanks the last cell; Home, then
// Delete eight times), 12345 is typed and the cursor moved left twice.
const std::string kEmptyField = "\x1b[F\x1b[3~\x1b[H" + [] {
  std::string deletes;
  for (int i = 0; i < 8; ++i) deletes += "\x1b[3~";
  return deletes;
}();
const std::string kSetUp = kEmptyField + "12345\x1b[D\x1b[D";

// After the key, a 9 is typed: that it shows proves the key was taken in
// whole (and nothing it left over was typed too).
constexpr std::string_view kProbe = "9";

struct FieldState {
  std::string row;  // row 12 as shown
  int column;       // the cursor's column on row 12
};

// Returns row 12 and the cursor after the key and then the probe, from
// 12345 with the cursor on the 4. A month field overwrites; the file-name
// field inserts. At the field's last cell (column 55) the 9 replaces the
// blank there and the cursor stays. Up and Down end the month field, which
// is asked again: blanked, the 9 in its first cell.
FieldState AfterKeyAndProbe(Effect effect, bool numeric) {
  const std::string last_cell = " 12345" + std::string(48, ' ') + "9";
  switch (effect) {
    case Effect::kLeft:
      return numeric ? FieldState{" 12945", 5} : FieldState{" 129345", 5};
    case Effect::kRight:
      return numeric ? FieldState{" 12349", 7} : FieldState{" 123495", 7};
    case Effect::kHome:
      return numeric ? FieldState{" 92345", 3} : FieldState{" 912345", 3};
    case Effect::kEnd:
      return {last_cell, 55};
    case Effect::kDelete:
      return numeric ? FieldState{" 1239", 6} : FieldState{" 12395", 6};
    case Effect::kUp:
    case Effect::kDown:
      return {" 9", 3};
    case Effect::kNothing:
      break;
  }
  return numeric ? FieldState{" 12395", 6} : FieldState{" 123945", 6};
}

// Waits until row 12 and the cursor are as wanted; on failure tells what the
// pane shows.
::testing::AssertionResult FieldShows(const TmuxSession& session, const FieldState& want) {
  std::string row;
  std::pair<int, int> cursor;
  const bool shown = WaitUntil([&] {
    row = session.Row(kFieldRow);
    cursor = session.Cursor();
    return row == want.row && cursor == std::make_pair(kFieldRow, want.column);
  });
  if (shown) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "row 12 reads \"" << row << "\" with the cursor at " << cursor.first << ","
         << cursor.second << "; expected \"" << want.row << "\" at 12," << want.column;
}

bool Press(const TmuxSession& session, const KeyRow& key) {
  return key.tmux_key_name ? session.SendKeys({std::string(key.bytes)})
                           : session.SendBytes(key.bytes);
}

// Sends every key of kKeyRows (but Up and Down in the file-name field)
// in the field the session waits in.
void RunKeyRows(const TmuxSession& session, bool numeric) {
  for (const KeyRow& key : kKeyRows) {
    const bool ends_field = key.effect == Effect::kUp || key.effect == Effect::kDown;
    if (!numeric && ends_field) continue;
    SCOPED_TRACE(std::string(key.family) + ", " + std::string(key.key) + " in the " +
                 (numeric ? "month" : "file-name") + " field");
    ASSERT_TRUE(session.SendBytes(kSetUp));
    ASSERT_TRUE(FieldShows(session, {" 12345", 5})) << "setting up the field";
    ASSERT_TRUE(Press(session, key));
    ASSERT_TRUE(session.SendBytes(kProbe));
    EXPECT_TRUE(FieldShows(session, AfterKeyAndProbe(key.effect, numeric)));
  }
}

// ---------------------------------------------------------------------------
// The TERM columns.

struct TermColumn {
  std::string term;
  KeyRow ending;  // the key that ends the file-name field
  std::string file_name;
};

void PrintTo(const TermColumn& column, std::ostream* out) { *out << "TERM=" << column.term; }

class TerminalMatrix : public ::testing::TestWithParam<TermColumn> {};

TEST_P(TerminalMatrix, EditingKeysOfEveryFamilyActAndOtherKeysLeaveTheFieldAlone) {
  VELM_REQUIRE_TMUX();
  const TermColumn& column = GetParam();
  ScratchDir dir{"velm-matrix"};
  ASSERT_TRUE(dir.ok());
  const std::string expected_file = RedirectedRunFile(dir, "REF.TXT");
  ASSERT_EQ(expected_file.size(), 662u);

  TmuxSession session(VelmCommand(dir, column.term), PaneSize{80, 25});
  ASSERT_TRUE(AtMonthPrompt(session));
  const std::string environment = EnvironmentOfVelmIn(dir);
  EXPECT_NE(environment.find(std::string("TERM=") + column.term + '\0'), std::string::npos)
      << "the pane's command does not see TERM=" << column.term;

  RunKeyRows(session, true);
  if (HasFatalFailure()) return;

  // January 2000, then the file-name field.
  ASSERT_TRUE(session.SendBytes(kEmptyField + "1\r"));
  ASSERT_TRUE(session.WaitForRow(11, " January of what year?")) << session.Row(11);
  ASSERT_TRUE(session.SendBytes("2000\r"));
  ASSERT_TRUE(session.WaitForRow(11, " Give the name\\path for VELM file for January of 2000"))
      << session.Row(11);
  ASSERT_TRUE(FieldShows(session, {"", 2}));

  RunKeyRows(session, false);
  if (HasFatalFailure()) return;

  SCOPED_TRACE(std::string(column.ending.family) + ", " + std::string(column.ending.key) +
               " ends the file-name field");
  ASSERT_TRUE(Press(session, column.ending));
  EXPECT_EQ(ExitStatusOfVelmIn(dir), 0);
  EXPECT_TRUE(session.WaitForRow(21, "          CALLED " + column.file_name))
      << "row 21: " << session.Row(21);
  EXPECT_EQ(testing::ReadFile(dir / std::string(column.file_name)), expected_file);
}

INSTANTIATE_TEST_SUITE_P(
    Terms, TerminalMatrix,
    ::testing::Values(
        TermColumn{"xterm-256color", {"xterm SS3", "Up", "\x1bOA", Effect::kUp}, "UP"},
        TermColumn{"screen-256color", {"xterm CSI", "Down", "\x1b[B", Effect::kDown}, "DN"},
        TermColumn{"tmux-256color", {kTmuxKeys, "Down", "Down", Effect::kDown, true}, "DN"},
        TermColumn{"linux", {"rxvt", "Shift-Up", "\x1b[a", Effect::kUp}, "UP"}),
    [](const ::testing::TestParamInfo<TermColumn>& column) {
      std::string name = column.param.term;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

// ---------------------------------------------------------------------------
// Windows of other sizes.

// Returns the top-left rows x columns of a screen (rows beyond it are empty),
// trailing blanks removed.
std::vector<std::string> TopLeft(const std::vector<std::string>& screen, PaneSize size) {
  std::vector<std::string> part;
  for (std::size_t r = 0; r < static_cast<std::size_t>(size.rows); ++r) {
    std::string row = r < screen.size() ? screen[r] : std::string();
    row = row.substr(0, std::min(row.size(), static_cast<std::size_t>(size.columns)));
    while (!row.empty() && row.back() == ' ') row.pop_back();
    part.push_back(row);
  }
  return part;
}

// Waits until the window shows the top-left part of what the 80x25 reference
// shows. After the run (ended), a window whose bottom row shows text has
// scrolled up one line, so that the shell's prompt starts a line of its own.
::testing::AssertionResult ShowsTopLeftOf(const TmuxSession& window, PaneSize size,
                                          const TmuxSession& reference, bool ended = false) {
  std::vector<std::string> shown;
  std::vector<std::string> wanted;
  const bool same = WaitUntil([&] {
    shown = TopLeft(window.Screen(), size);
    wanted = TopLeft(reference.Screen(), size);
    if (ended && !wanted.empty() && !wanted.back().empty()) {
      wanted.erase(wanted.begin());
      wanted.emplace_back();
    }
    return shown == wanted;
  });
  if (same) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  for (std::size_t r = 0; r < shown.size(); ++r) {
    if (shown[r] != wanted[r]) {
      failure << "row " << r + 1 << " reads \"" << shown[r] << "\", wanted \"" << wanted[r]
              << "\"\n";
    }
  }
  return failure;
}

struct WindowCase {
  std::string name;
  PaneSize size;
};

void PrintTo(const WindowCase& window, std::ostream* out) {
  *out << window.size.columns << "x" << window.size.rows;
}

class WindowSize : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowSize, DialogueWorksAndShowsTheTopLeftOfTheScreen) {
  VELM_REQUIRE_TMUX();
  const PaneSize size = GetParam().size;
  ScratchDir dir{"velm-matrix"};
  ScratchDir reference_dir{"velm-matrix"};
  ASSERT_TRUE(dir.ok() && reference_dir.ok());
  const std::string expected_file = RedirectedRunFile(dir, "REF.TXT");
  ASSERT_EQ(expected_file.size(), 662u);

  TmuxSession reference(VelmCommand(reference_dir, "xterm-256color"), PaneSize{80, 25});
  TmuxSession window(VelmCommand(dir, "xterm-256color"), size);
  ASSERT_TRUE(AtMonthPrompt(reference));
  ASSERT_TRUE(window.ok()) << window.error();
  ASSERT_TRUE(window.WaitForCursor(kFieldRow, 2));
  EXPECT_EQ(window.Screen().size(), static_cast<std::size_t>(size.rows));
  EXPECT_TRUE(ShowsTopLeftOf(window, size, reference));

  // The same keys to both: a refused month, January, 2000, and a file name
  // typed with an edit in it. Each step waits until the reference shows row
  // 11, row 12 and the cursor as given, and then the window its top-left part.
  struct Step {
    std::string keys;
    std::string prompt;  // row 11
    std::string field;   // row 12
    int column;
  };
  const std::vector<Step> steps = {
      {"13", " Month Number", " 13", 4},
      {"\r", " Month Number", "", 2},
      {"1\r", " January of what year?", "", 2},
      {"2000\r", " Give the name\\path for VELM file for January of 2000", "", 2},
      {"CALTXT\x1b[D\x1b[D\x1b[D.", " Give the name\\path for VELM file for January of 2000",
       " CAL.TXT", 6},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE("after " + step.field + " at column " + std::to_string(step.column));
    ASSERT_TRUE(reference.SendBytes(step.keys) && window.SendBytes(step.keys));
    ASSERT_TRUE(reference.WaitForRow(11, step.prompt)) << reference.Row(11);
    ASSERT_TRUE(FieldShows(reference, {step.field, step.column}));
    ASSERT_TRUE(window.WaitForCursor(kFieldRow, step.column));
    EXPECT_TRUE(ShowsTopLeftOf(window, size, reference));
  }

  ASSERT_TRUE(reference.SendBytes("\r") && window.SendBytes("\r"));
  EXPECT_EQ(ExitStatusOfVelmIn(reference_dir), 0);
  EXPECT_EQ(ExitStatusOfVelmIn(dir), 0);
  EXPECT_TRUE(reference.WaitForRow(21, "          CALLED CAL.TXT"));
  EXPECT_TRUE(ShowsTopLeftOf(window, size, reference, true));
  // Nothing that lies outside the window was scrolled or wrapped into it.
  const std::vector<std::string> shown = window.Screen();
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "          CALLED CAL.TXT") != shown.end(),
            size.rows >= 21 && size.columns >= 24);
  EXPECT_EQ(testing::ReadFile(dir / "CAL.TXT"), expected_file);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowSize,
                         ::testing::Values(WindowCase{"w80x24", {80, 24}},
                                           WindowCase{"w60x20", {60, 20}},
                                           WindowCase{"w100x30", {100, 30}}),
                         [](const ::testing::TestParamInfo<WindowCase>& window) {
                           return window.param.name;
                         });

}  // namespace
}  // namespace velm

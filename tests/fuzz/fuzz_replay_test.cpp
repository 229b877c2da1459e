// Replays the committed fuzz corpus (the seeds and every input that once
// found a fault) through the same checks the libFuzzer targets run, and
// checks that those checks catch what they are there to catch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../fuzz/command_line_check.h"
#include "../../fuzz/events_reader_check.h"
#include "../../fuzz/keys_editor_check.h"
#include "../../fuzz/markdown_body_check.h"
#include "../../fuzz/note_events_check.h"
#include "../../fuzz/numbers_check.h"
#include "calendar/civil_days.h"
#include "events/event_days.h"
#include "modules/module.h"
#include "support/scratch.h"

namespace velm::fuzz {
namespace {

std::vector<std::filesystem::path> CorpusFiles(const std::string& target) {
  const std::filesystem::path dir = std::filesystem::path(VELM_SOURCE_DIR) / "fuzz/corpus" / target;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

template <typename Check>
void Replay(const std::string& target, Check check) {
  const auto files = CorpusFiles(target);
  ASSERT_FALSE(files.empty()) << "no corpus for " << target;
  for (const auto& file : files) {
    const std::string bytes = testing::ReadFile(file);
    EXPECT_EQ(check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "")
        << file.filename();
  }
}

TEST(FuzzReplay, KeysEditorCorpusHolds) { Replay("keys_editor", CheckKeysAndEditor); }

TEST(FuzzReplay, NumbersCorpusHolds) { Replay("numbers", CheckNumbers); }

TEST(FuzzReplay, CommandLineCorpusHolds) { Replay("command_line", CheckCommandLine); }

TEST(FuzzReplay, MarkdownBodyCorpusHolds) { Replay("markdown_body", CheckMarkdownBody); }

TEST(FuzzReplay, NoteEventsCorpusHolds) { Replay("note_events", CheckNoteEvents); }

// The calendar reader's corpus through the module velm opens.
TEST(FuzzReplay, EventsReaderCorpusHolds) {
  const OpenedTable<EventsModule> module = OpenModuleTableIn<EventsModule>(
      {VELM_BINARY_DIR "/lib/velm"}, "events", kEventsInterfaceVersion, kEventsPackage);
  ASSERT_NE(module.table, nullptr) << module.error;
  const EventsModule& events = *module.table;
  Replay("events_reader", [&events](const std::uint8_t* data, std::size_t size) {
    return CheckEventsReader(events, data, size);
  });
}

// The markdown body check's closing line is the one that closes what the
// refusal names.
TEST(FuzzChecks, ClosingLinesCloseWhatIsLeftOpen) {
  const std::pair<std::vector<std::string>, std::string> rows[] = {
      {{"````"}, "````"}, {{"<PRE>"}, "</pre>"}, {{"<!--"}, "-->"},
      {{"<?"}, "?>"},     {{"<!X"}, ">"},        {{"<![CDATA["}, "]]>"},
  };
  for (const auto& [body, closing] : rows) {
    SCOPED_TRACE(body.front());
    EXPECT_EQ(ClosingLine(MarkdownBodyFault(body)), closing);
  }
}

// The note check's oracle finds a byte of the user's changed, lost or
// added, and a part put where no marks are; it takes a rewrite that only
// replaced the lines between paired marks.
TEST(FuzzChecks, UsersBytesFaultFindsEveryChangeOutsideTheParts) {
  const std::string begin = "<!-- velm events 2026-01-05 -->\n";
  const std::string end = "<!-- velm events end -->\n";
  const std::string note = "mine\n" + begin + "- old\n- older\n" + end + "more\n";
  const std::string part = std::string(kSentinel) + "2026-01-05\n";
  const std::pair<std::string, bool> rows[] = {
      {"mine\n" + begin + part + end + "more\n", true},
      {"mind\n" + begin + part + end + "more\n", false},
      {"mine\n" + begin + part + end + "more", false},
      {"mine\n" + begin + part + end + "more\n\n", false},
      {"mine\n" + begin + part + "- older\n" + end + "more\n", false},
      {"mine\n" + part + begin + "- old\n- older\n" + end + "more\n", false},
      {"mine\n" + begin + std::string(kSentinel) + "2026-01-06\n" + end + "more\n", false},
  };
  for (const auto& [rewritten, good] : rows) {
    SCOPED_TRACE(rewritten);
    EXPECT_EQ(UsersBytesFault(note, rewritten, NoteFormat::kMarkdown).empty(), good);
  }
}

// The calendar reader check refuses a message that names no line of the
// file or is not one line, and an occurrence that is no real time, ends
// before it starts, misses the days or carries a text it was not given.
TEST(FuzzChecks, EventsReaderCheckFindsBadMessagesAndOccurrences) {
  const std::pair<std::string, bool> messages[] = {
      {"fuzz.ics:8: x", true},     {"fuzz.ics:1: x", true},     {"fuzz.ics:9: x", false},
      {"fuzz.ics:0: x", false},    {"fuzz.ics: x", false},      {"cal.ics:2: x", false},
      {"fuzz.ics:2: a\nb", false}, {"fuzz.ics:2: a\rb", false},
  };
  for (const auto& [text, good] : messages) {
    SCOPED_TRACE(text);
    EXPECT_EQ(MessageFault(text, 8, false).empty(), good);
  }
  EXPECT_EQ(MessageFault("fuzz.ics: not an iCalendar file", 8, true), "");

  auto at = [](int y, int m, int d, int h) {
    CivilTime t;
    t.year = y;
    t.month = m;
    t.day = d;
    t.hour = h;
    return t;
  };
  // The days 2026-03-01..2026-03-02.
  const std::int64_t first = DaysFromCivil(2026, 3, 1) * 86400;
  const std::int64_t end = first + 2 * 86400;
  struct Row {
    const char* what;
    EventOccurrence occurrence;
    bool good;
  };
  const Row rows[] = {
      {"inside", {at(2026, 3, 1, 9), at(2026, 3, 1, 10), 0, 0}, true},
      {"begun before, ending inside", {at(2026, 2, 27, 9), at(2026, 3, 1, 1), 0, 0}, true},
      {"no length, at the first midnight", {at(2026, 3, 1, 0), at(2026, 3, 1, 0), 0, 0}, true},
      {"ending at the first midnight", {at(2026, 2, 28, 9), at(2026, 3, 1, 0), 0, 0}, false},
      {"starting at the end", {at(2026, 3, 3, 0), at(2026, 3, 3, 1), 0, 0}, false},
      {"day 0", {at(2026, 3, 0, 9), at(2026, 3, 1, 10), 0, 0}, false},
      {"29 February of a common year", {at(2026, 2, 29, 9), at(2026, 3, 1, 10), 0, 0}, false},
      {"ending before its start", {at(2026, 3, 1, 9), at(2026, 3, 1, 8), 0, 0}, false},
      {"all day at 09:00", {at(2026, 3, 1, 9), at(2026, 3, 2, 0), 1, 0}, false},
      {"a text not given", {at(2026, 3, 1, 9), at(2026, 3, 1, 10), 0, 1}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EventsRead read;
    read.texts.emplace_back("a", "");
    read.occurrences.push_back(row.occurrence);
    EXPECT_EQ(OccurrenceFault(read, first, end).empty(), row.good);
  }
}

// The reference parser follows the typed-number rules on their own examples,
// so a fault it reports in ParseNumber is ParseNumber's.
TEST(FuzzChecks, ReferenceParserFollowsTheRules) {
  struct Row {
    std::string text;
    double value;
  };
  const Row rows[] = {
      {"", 0},
      {"-", 0},
      {".", 0},
      {"1-2", 1},
      {"1.2.3", 1.2},
      {"1 2", 12},
      {" 12", 12},
      {"-.5", -0.5},
      {"- 1 2 . 5", -12.5},
      {"--5", 0},
      {"..5", 0},
      {".5.5", 0.5},
      {"0012", 12},
      {"5.", 5},
      {"+7", 7},
      {"1E3", 1000},
      {"2d-2", 0.02},
      {"1 e 2", 100},
      {"\r5", 5},
      {"0.0001234", 0.0001234},
      {"1234567890123456789", 1234567890123456780.0},
      {"1.2345678901234567891", 1.23456789012345678},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("\"" + row.text + "\"");
    const ReferenceNumber r = ReferenceParseNumber(row.text);
    EXPECT_FALSE(r.overflow);
    EXPECT_EQ(r.value, row.value);
  }
  EXPECT_TRUE(ReferenceParseNumber("1E400").overflow);
  EXPECT_TRUE(ReferenceParseNumber("9E308").overflow);
  // Only 255 characters are examined: 309 nines are read as 255 of them.
  EXPECT_FALSE(ReferenceParseNumber(std::string(309, '9')).overflow);
  EXPECT_FALSE(ReferenceParseNumber(std::string(255, ' ') + std::string(308, '9')).overflow);
  // Counting starts after leading blanks, tabs and line feeds but not CRs.
  EXPECT_EQ(ReferenceParseNumber(std::string(255, '\r') + "7").value, 0);
  EXPECT_EQ(ReferenceParseNumber(std::string(254, '\r') + "7").value, 7);
}

// The form check refuses texts that break the number text's invariants.
TEST(FuzzChecks, NumberTextFormCheckRefusesBadForms) {
  struct Row {
    float v;
    const char* text;
    bool good;
  };
  const Row rows[] = {
      {0.5f, " .5", true},
      {0.5f, " 0.5", false},
      {-0.01f, "-.01", true},
      {-0.01f, " -.01", false},
      {0.0f, " 0", true},
      {-0.0f, " 0", true},
      {1e7f, " 1E+07", true},
      {1e7f, " 10000000", false},
      {1234567.0f, " 1234567", true},
      {1234567.0f, " 1.234567E+06", false},
      {1.2e-7f, " 1.2E-07", true},
      {1e-7f, " .0000001", true},
      {1e-7f, " 1E-07", false},
      {2.0f, " 2.", false},
      {2.5f, " 2.50", false},
      {1.0f, " 1 ", false},
      {1.0f, "1", false},
      {0.1f, " .12345678", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(CheckNumberTextForm(row.v, row.text).empty(), row.good);
  }
}

// The screen check of an edit finds a field cell that disagrees with the
// result, and a result position that changed where nothing was written.
TEST(FuzzChecks, BufferOnScreenCheckFindsDisagreement) {
  EditorScript s;
  s.length = 4;
  s.default_text = "ab";
  const Console before = MarkedConsole();
  Console after = before;
  after.cells[kFieldRow - 1][1] = 'x';  // position 1 written as x
  EXPECT_EQ(CheckBufferOnScreen(after, before, s, "xb"), "");
  EXPECT_NE(CheckBufferOnScreen(after, before, s, "yb"), "");
  EXPECT_NE(CheckBufferOnScreen(after, before, s, "xc"), "");
}

}  // namespace
}  // namespace velm::fuzz

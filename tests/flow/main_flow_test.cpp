// The whole dialogue on the console model, keys scripted, the file real.
#include "flow/main_flow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/key_codes.h"
#include "errors/errors.h"
#include "support/scratch.h"

namespace velm {
namespace {

namespace fs = std::filesystem;

class MainFlowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }

  // Queues each byte of the text as one ordinary key.
  void Type(const std::string& text) {
    for (const char ch : text) rt_.console.keys.emplace_back(1, ch);
  }
  void Press(ExtendedKey key) { rt_.console.keys.push_back(KeyText(key)); }

  std::string Row(int r) const {
    const auto& cells = rt_.console.cells[static_cast<std::size_t>(r - 1)];
    std::string text(cells.begin(), cells.end());
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  std::string Read(const std::string& name) const { return dir_.Read(name); }
  // Runs the flow until it ends; returns the code of a run-time error, 0
  // for a normal end, -1 when the keys ran out.
  int Run() {
    try {
      MainFlow(rt_);
      return 0;
    } catch (const RunTimeError& e) {
      return e.code();
    } catch (const InputExhausted&) {
      return -1;
    }
  }
  std::string Path(const std::string& name) const { return dir_ / name; }

  Runtime rt_;
  testing::ScratchDir dir_{"velm-flow"};
};

TEST_F(MainFlowTest, JanuaryTwoThousandEndsWithTheClosingMessage) {
  Type("1\r2000\r" + Path("CAL.TXT") + "\r");
  ASSERT_EQ(Run(), 0);
  const std::string file = Read("CAL.TXT");
  EXPECT_EQ(file.size(), 662u);
  EXPECT_EQ(file.substr(0, 25), std::string(10, ' ') + "January, 2000\r\n");
  EXPECT_EQ(Row(1), std::string(10, ' ') + "January, 2000");
  EXPECT_EQ(Row(13), "Sa 1 --");
  EXPECT_EQ(Row(19), "     .... A VELM PIM FORM LIKE THIS");
  EXPECT_EQ(Row(20), "          WAS WRITTEN TO A FILE");
  EXPECT_EQ(Row(21), "          CALLED " + Path("CAL.TXT"));
  EXPECT_EQ(rt_.console.cells[20][17], static_cast<unsigned char>(Path("CAL.TXT")[0]));
  EXPECT_EQ(Row(22), "");
  EXPECT_EQ(rt_.console.row, 23);
  EXPECT_EQ(rt_.console.column, 1);
  EXPECT_EQ(rt_.console.bells, 0u);
  EXPECT_EQ(rt_.files[1], nullptr);
}

TEST_F(MainFlowTest, BannerAndPromptsOnTheirRows) {
  Type("00000000000000002\r");  // 17 characters: February
  ASSERT_EQ(Run(), -1);         // the keys end in the year prompt
  EXPECT_EQ(Row(1), std::string(80, '*'));
  EXPECT_EQ(Row(9), std::string(80, '*'));
  EXPECT_EQ(Row(10), "");
  EXPECT_EQ(Row(11), " Febuary of what year?");
  // The year prompt blanks 16 columns: the rest of the longer earlier
  // answer stays visible.
  EXPECT_EQ(Row(12), std::string(17, ' ') + "2");
  EXPECT_EQ(rt_.console.row, 12);
  EXPECT_EQ(rt_.console.column, 2);
  EXPECT_TRUE(rt_.console.visible);
}

TEST_F(MainFlowTest, RefusedAnswersRingOnceEachAndAskAgain) {
  struct Case {
    std::string keys;
    std::string row11;  // the prompt row once the keys run out
    std::uint64_t bells;
  };
  const Case cases[] = {
      {"13\r0\r-1\r\r12.5\r", " Month Number", 5},
      {"12\r", " December of what year?", 0},
      {"0.99999999\r", " January of what year?", 0},
      {"1.5\r", " Febuary of what year?", 0},
      {"1\r199\r19999\r\r", " January of what year?", 3},
      {"1\r-005\r", " Give the name\\path for VELM file for January of-5", 0},
      {"3\r1999\r", " Give the name\\path for VELM file for March of 1999", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    rt_ = Runtime{};
    Type(c.keys);
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(Row(11), c.row11);
    EXPECT_EQ(rt_.console.bells, c.bells);
  }
}

TEST_F(MainFlowTest, UpAndDownAreOnlyTexts) {
  // Up in the month prompt is the text UP: 0, refused. Right then 999 is a
  // four-character year.
  Press(ExtendedKey::kUp);
  Type("1\r");
  Press(ExtendedKey::kDown);
  Press(ExtendedKey::kRight);
  Type("999\r");
  ASSERT_EQ(Run(), -1);
  EXPECT_EQ(rt_.console.bells, 2u);
  EXPECT_EQ(Row(11), " Give the name\\path for VELM file for January of 999");
}

TEST_F(MainFlowTest, ARightKeyInsideTheMonthMakesDecember) {
  Type("1");
  Press(ExtendedKey::kRight);
  Type("2\r");
  ASSERT_EQ(Run(), -1);
  EXPECT_EQ(Row(11), " December of what year?");
}

TEST_F(MainFlowTest, FailuresRaiseTheirCodes) {
  struct Case {
    std::string keys;
    int code;
  };
  const Case cases[] = {
      {"1\r2000\r\r", 52},               // an empty file name
      {std::string(39, '9') + "\r", 6},  // a month too large for a single
      {"1\r2000\r" + Path("no/such/dir/X") + "\r", 76},
      {"1\r2000\r" + Path("a.tar.gz") + "\r", 64},
      {"1\r2000\rKYBD:\r", 68},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    rt_ = Runtime{};
    Type(c.keys);
    EXPECT_EQ(Run(), c.code);
  }
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

// Redirected, the dialogue goes to standard output as bytes: the screen's
// line ends as CR LF, the fit rule and the tabs counting the characters
// since the last line end, the field editor's echo as it writes it.
TEST_F(MainFlowTest, RedirectedOutputCarriesTheDialogueAsBytes) {
  rt_.console.redirected.on = true;
  const std::string name = "OUT.TXT";
  Type("1\r2000\r" + name + "\r");
  const auto cwd = fs::current_path();
  fs::current_path(dir_.path());
  const int result = Run();
  fs::current_path(cwd);
  ASSERT_EQ(result, 0);

  std::string expected;
  const std::string stars(80, '*'), empty = "*" + std::string(78, ' ') + "*";
  const auto text = [](const std::string& t) {
    return "*" + std::string(10, ' ') + t + std::string(12, ' ') + "*";
  };
  for (const std::string& line :
       {stars, empty, text(std::string(21, '>') + "MOBRILTON" + std::string(25, '<') + " "), empty,
        text("VELM -- Produces an ASCII CALENDAR and JOURNAL TEMPLATE "),
        text("That can be loaded into a word processor to serve as  a "),
        text("Personal Information Manager, Diary, To-do List,  ETC.  "), empty, stars}) {
    expected += line + "\r\n";
  }
  expected += std::string(11, ' ') + "\r\nMonth Number\r\n1";
  expected += std::string(16, ' ') + "\r\nJanuary of what year?\r\n2000";
  expected +=
      std::string(17, ' ') + "\r\nGive the name\\path for VELM file for January of 2000 \r\n";
  // Each typed character of the text field shifts the cells right of it.
  for (std::size_t p = 1; p <= name.size(); ++p) expected += std::string(54 - p, ' ') + name[p - 1];
  // The title's tab is left of that long line's print position: a new line.
  expected += "\r\n" + std::string(10, ' ') + "January, 2000\r\n\r\n";
  expected += "Su    M   Tu    W   Th    F   Sa\r\n\r\n";
  expected += std::string(30, ' ') + " 1   \r\n";
  for (int first = 2; first <= 23; first += 7) {
    for (int d = first; d < first + 7; ++d) {
      expected += (d < 10 ? " " : "") + std::to_string(d) + "   ";
    }
    expected += "\r\n";
  }
  expected += "30   31   \r\n\r\nDay by day for January 2000\r\nSa 1 -- \r\n";
  expected += " .... A VELM PIM FORM LIKE THIS\r\n      WAS WRITTEN TO A FILE  \r\n";
  expected += "      CALLED OUT.TXT\r\n\r\n";
  EXPECT_EQ(rt_.console.out, expected);
  EXPECT_EQ(Read(name).size(), 662u);
}

}  // namespace
}  // namespace velm

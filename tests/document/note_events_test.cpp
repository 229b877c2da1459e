// Rewriting the marked events of a note: only the lines between a pair of
// marks change; a note whose marks do not pair up is left alone.
#include "document/note_events.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace velm {
namespace {

using Outcome = RewrittenNote::Outcome;

// The lines for the two days a note may hold here; any other date is not
// one of the note's.
std::optional<std::string> Lines(std::string_view date) {
  if (date == "2026-01-05") return "- new\n";
  if (date == "2026-01-06") return std::string();
  return std::nullopt;
}

TEST(NoteEvents, OnlyTheLinesBetweenPairedMarksAreRewritten) {
  const std::string begin5 = "<!-- velm events 2026-01-05 -->";
  const std::string begin6 = "<!-- velm events 2026-01-06 -->";
  const std::string end = "<!-- velm events end -->";
  struct Row {
    const char* what;
    std::string note;
    Outcome outcome;
    std::string text{};
  };
  const std::vector<Row> rows = {
      {"a part rewritten, the rest kept",
       "mine\n" + begin5 + "\n- old\n- older\n" + end + "\nmine\n", Outcome::kChanged,
       "mine\n" + begin5 + "\n- new\n" + end + "\nmine\n"},
      {"two parts, the last line without its LF",
       begin5 + "\n" + end + "\nx\n" + begin6 + "\n- gone\n" + end, Outcome::kChanged,
       begin5 + "\n- new\n" + end + "\nx\n" + begin6 + "\n" + end},
      {"already as it should be", "a\n" + begin5 + "\n- new\n" + end + "\n", Outcome::kUnchanged},
      {"CR LF lines get CR LF lines", "a\r\n" + begin5 + "\r\n" + end + "\r\nb\r\n",
       Outcome::kChanged, "a\r\n" + begin5 + "\r\n- new\r\n" + end + "\r\nb\r\n"},
      {"blanks after a mark", begin5 + "  \n- old\n" + end + "\t\n", Outcome::kChanged,
       begin5 + "  \n- new\n" + end + "\t\n"},
      {"no marks", "# my note\n- old\n", Outcome::kUnmarked},
      {"a begin without its end", begin5 + "\n- old\n", Outcome::kUnmarked},
      {"an end without its begin", "- old\n" + end + "\n" + begin5 + "\n" + end + "\n",
       Outcome::kUnmarked},
      {"a begin inside a part", begin5 + "\n" + begin6 + "\n" + end + "\n", Outcome::kUnmarked},
      {"a mark of another day", "<!-- velm events 2026-02-01 -->\n" + end + "\n",
       Outcome::kUnmarked},
      {"a begin mark without its date is text",
       "<!-- velm events -->\n" + begin5 + "\n" + end + "\n", Outcome::kChanged,
       "<!-- velm events -->\n" + begin5 + "\n- new\n" + end + "\n"},
      {"a mark inside a line is no mark", "see " + begin5 + "\n- old\n" + end + "\n",
       Outcome::kUnmarked},
      {"marks in the user's fenced code are text",
       "```html\n" + begin5 + "\n- theirs\n" + end + "\n```\n" + begin5 + "\n" + end + "\n",
       Outcome::kChanged,
       "```html\n" + begin5 + "\n- theirs\n" + end + "\n```\n" + begin5 + "\n- new\n" + end + "\n"},
      {"a fence closes only with its own kind and length",
       "  ````\n```\n~~~~\n" + begin5 + "\n" + end + "\n```` x\n ````` \n" + begin5 + "\n" + end +
           "\n",
       Outcome::kChanged,
       "  ````\n```\n~~~~\n" + begin5 + "\n" + end + "\n```` x\n ````` \n" + begin5 + "\n- new\n" +
           end + "\n"},
      {"a fence left open runs to the end", "~~~\n" + begin5 + "\n" + end + "\n",
       Outcome::kUnmarked},
      {"no fence: indented four, or backticks in its info",
       "    ```\n``` a`b\n" + begin5 + "\n" + end + "\n", Outcome::kChanged,
       "    ```\n``` a`b\n" + begin5 + "\n- new\n" + end + "\n"},
      {"a fence in velm's part is velm's",
       begin5 + "\n```\n" + end + "\n" + begin6 + "\n" + end + "\n", Outcome::kChanged,
       begin5 + "\n- new\n" + end + "\n" + begin6 + "\n" + end + "\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const RewrittenNote rewritten = RewriteMarkedEvents(row.note, NoteFormat::kMarkdown, Lines);
    EXPECT_EQ(rewritten.outcome, row.outcome);
    if (row.outcome == Outcome::kChanged) {
      EXPECT_EQ(rewritten.text, row.text);
    }
  }
}

TEST(NoteEvents, OrgMarksAreCommentLines) {
  const std::string note =
      "#+TITLE: x\n# velm events 2026-01-05\n* Old <2026-01-05 Mon>\n# velm events end\n* Mine\n";
  const RewrittenNote rewritten = RewriteMarkedEvents(note, NoteFormat::kOrg, Lines);
  ASSERT_EQ(rewritten.outcome, Outcome::kChanged);
  EXPECT_EQ(rewritten.text,
            "#+TITLE: x\n# velm events 2026-01-05\n- new\n# velm events end\n* Mine\n");
  // Marks in a verbatim block that has its end are the user's text; a
  // block without its end is no block.
  const std::string part = "# velm events 2026-01-05\n# velm events end\n";
  const std::string in_blocks = "#+begin_src org\n" + part + "#+END_SRC\n  #+BEGIN_EXAMPLE\n" +
                                part + "#+end_example\n#+begin_quote\n" + part +
                                "#+end_quote\n#+begin_verse\n";
  const RewrittenNote blocks = RewriteMarkedEvents(in_blocks + part, NoteFormat::kOrg, Lines);
  ASSERT_EQ(blocks.outcome, Outcome::kChanged);
  std::string expected = in_blocks;
  expected.replace(expected.find("#+end_quote") - part.size(), part.size(),
                   "# velm events 2026-01-05\n- new\n# velm events end\n");
  EXPECT_EQ(blocks.text, expected + "# velm events 2026-01-05\n- new\n# velm events end\n");
  // Markdown's marks mean nothing in an org note.
  EXPECT_EQ(RewriteMarkedEvents("<!-- velm events 2026-01-05 -->\n<!-- velm events end -->\n",
                                NoteFormat::kOrg, Lines)
                .outcome,
            Outcome::kUnmarked);
}

// Returns the note without the lines between paired marks, as a reader of
// the user's part sees it; written apart from the rewriter, line by line.
std::string UsersPart(const std::string& note) {
  std::string kept;
  bool inside = false;
  std::size_t start = 0;
  while (start < note.size()) {
    std::size_t end = note.find('\n', start);
    end = end == std::string::npos ? note.size() : end + 1;
    const std::string line = note.substr(start, end - start);
    std::string bare = line;  // a mark is a whole line, but for its end
    while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.pop_back();
    const bool end_mark = bare == "<!-- velm events end -->";
    if (!inside || end_mark) kept += line;
    if (bare == "<!-- velm events 2026-01-05 -->" || bare == "<!-- velm events 2026-01-06 -->") {
      inside = true;
    }
    if (end_mark) inside = false;
    start = end;
  }
  return kept;
}

// Notes made of random lines (marks of the note's days and of another,
// events, the user's words, CR LF ends, a last line without its end): a
// rewritten note keeps the user's part byte for byte, and rewriting it
// again changes nothing.
TEST(NoteEvents, ARewriteKeepsTheUsersPartOfAnyNote) {
  const std::vector<std::string> pieces = {"<!-- velm events 2026-01-05 -->\n",
                                           "<!-- velm events 2026-01-06 -->\n",
                                           "<!-- velm events 2026-01-05 -->\r\n",
                                           "<!-- velm events end -->\n",
                                           "<!-- velm events end -->\r\n",
                                           "<!-- velm events 2026-02-01 -->\n",
                                           "- an event\n",
                                           "my words\n",
                                           "\n",
                                           "words\r\n",
                                           "<!-- velm events end -->",
                                           "<!-- velm events 2026-01-05 -->"};
  std::mt19937 random(28);
  int rewritten = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string note;
    const int lines = static_cast<int>(random() % 9);
    for (int l = 0; l < lines; ++l) note += pieces[random() % pieces.size()];
    SCOPED_TRACE(note);
    const RewrittenNote first = RewriteMarkedEvents(note, NoteFormat::kMarkdown, Lines);
    if (first.outcome == Outcome::kUnmarked) continue;
    const std::string& text = first.outcome == Outcome::kChanged ? first.text : note;
    ASSERT_EQ(UsersPart(text), UsersPart(note));
    ASSERT_EQ(RewriteMarkedEvents(text, NoteFormat::kMarkdown, Lines).outcome, Outcome::kUnchanged);
    rewritten += first.outcome == Outcome::kChanged;
  }
  EXPECT_GT(rewritten, 300);  // the notes did exercise the rewrite
}

}  // namespace
}  // namespace velm

/*
 * Pins the exact text MarkdownBodyFault returns for body lines that leave a block open, and the
 * empty string it returns for lines it accepts.
 */
#include "document/markdown_body.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velm {
namespace {

// What each refused body is told it leaves open, and bodies that only look
// alike. (ReadersTest.TheBodyCheckRefusesWhatTheCommonMarkReadersSwallow
// holds the verdicts against the real readers.)
TEST(MarkdownBodyTest, NamesWhatIsLeftOpen) {
  struct Case {
    std::vector<std::string> body;
    std::string fault;  // empty: accepted
  };
  // Shared tail of the expected messages; it starts with the comma, so each case's text must stop
  // right before it.
  const std::string swallow = ", which would swallow the headings after them";
  // A closing fence must be at least as long as its opener, so four tildes leave five open. The
  // opener is quoted as written, the closing tag in lower case. A block inside a quote or list
  // item ends with it.
  const Case cases[] = {
      {{"```"}, "its lines open a code block (```) that they do not close" + swallow},
      {{"~~~~~", "~~~~"}, "its lines open a code block (~~~~~) that they do not close" + swallow},
      {{"<Script src=x>"},
       "its lines open an HTML block (<Script) that they do not close with </script>" + swallow},
      {{"<!-- notes"},
       "its lines open an HTML block (<!--) that they do not close with -->" + swallow},
      {{"<?php"}, "its lines open an HTML block (<?) that they do not close with ?>" + swallow},
      {{"<!doctype"}, "its lines open an HTML block (<!) that they do not close with >" + swallow},
      {{"<![CDATA[ x"},
       "its lines open an HTML block (<![CDATA[) that they do not close with ]]>" + swallow},
      {{"> <pre>", "```"}, "its lines open a code block (```) that they do not close" + swallow},
      {{}, ""},
      {{"", "", ""}, ""},
      {{"- [ ] ", "### Notes", "<div>", "```"}, ""},
      {{"  - ```", "    # in the item's code"}, ""},
      {{"<textarea>", "</TEXTAREA>"}, ""},
  };
  for (const Case& c : cases) {
    // An empty body is one of the cases, and front() on an empty vector is undefined.
    SCOPED_TRACE(c.body.empty() ? "(none)" : c.body.front());
    EXPECT_EQ(MarkdownBodyFault(c.body), c.fault);
  }
}

}  // namespace
}  // namespace velm

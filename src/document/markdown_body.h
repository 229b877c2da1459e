// What a markdown page's body lines may hold. A body is the user's own
// Markdown and is written as it stands, followed by an empty line and the
// next day's heading. Only a body that would make a reader take that heading
// (and every later one) for its own text is refused, judged by CommonMark's
// block rules: one that leaves open
//   - a fenced code block (``` or ~~~) that no fence of the same kind and at
//     least its length closes, or
//   - an HTML block of the kinds that end only at their closing text: <pre,
//     <script, <style or <textarea (closed by </pre>... on a line), <!--
//     (-->), <? (?>), <! and a letter (>), <![CDATA[ (]]>).
// Such a block inside a block quote or a list item closes with its
// container, which the heading's line (not indented, no ">") ends, and is
// accepted; so is every block that an empty line ends. The rules followed
// are those that CommonMark 0.30 and 0.31 share: where they differ (the HTML
// block tags "source" and "search") the stricter reading is taken.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velm {

// Returns what the lines leave open that would swallow the page after them
// ("they open a code block (```) that they do not close"), or the empty
// text. Takes time linear in the lines' length.
std::string MarkdownBodyFault(const std::vector<std::string>& lines);

// Returns the length of the run of fence characters that opens a fenced code
// block at the very start of text, three or more "`" (with no "`" in the
// rest of the line) or "~", and sets fence to its character; 0 for none.
std::size_t MarkdownFenceLength(std::string_view text, char& fence);

}  // namespace velm

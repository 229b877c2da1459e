// The ids a markdown reader gives the headings of a file, so that links can
// name them. A heading's slug is its text in lower case with letters,
// numbers, marks, connector punctuation ("_", "‿") and "-" kept, each blank
// or other space made a "-" and everything else dropped (document/
// slug_table.h). The first heading with a slug has it as its id, the next ones
// slug-1, slug-2 ...: a count for each slug, as GitHub's markdown reader of
// pandoc counts. (That count does not look at other slugs: after "a" and
// "A" a heading "a-1" has the id a-1 too, and no link can tell the two
// apart; GitHub's pages would give the last one a-1-1.)
//
// The bookkeeping costs O(1) per heading, and over many months it stays
// small: the count of a slug is forgotten when a later year begins, where
// the plan of the headings (HeadingPlan) shows that no later heading can
// have that slug.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/names.h"
#include "document/page_options.h"

namespace velm {

// Returns the slug of a heading's text, before it is made unique.
std::string HeadingSlug(std::string_view text);

// Returns the year a slug carries, or nullopt for one that carries none. It
// is the leading number of a slug that starts with one and "-" or nothing
// after it ("2000-01-01", "0005-01-01", "-5-01-01", "2000"); otherwise the
// last number after a letter and a "-" ("saturday-1-january-2000"), or
// after a letter and "--" for a negative year ("january--5"), written as
// std::to_string writes it.
std::optional<std::int64_t> IdYear(std::string_view slug);

// Returns the texts, as the reader shows them, of the headings among a
// day's body lines: "# text" lines, a text line underlined with "===" or
// "---", also inside a quote or a list item; not the lines of code.
std::vector<std::string> BodyHeadings(const std::vector<std::string>& lines);

// Returns true when a day's body lines open a code block ("```") or an HTML
// comment ("<!--") that they do not close: the reader would take the rest
// of the file, every later day's heading with it, for its text.
bool BodyLeavesBlockOpen(const std::vector<std::string>& lines);

// What the headings of the pages written with a set of options can be,
// apart from their dates.
struct HeadingPlan {
  // The slugs of headings that any page may hold, again and again: the
  // body's headings, and the day headings of a format without numbers.
  std::vector<std::string> lasting;
  // The slugs of the body's headings, in their order under each day.
  std::vector<std::string> body;
  // True when the slug of every other heading (the titles and the day
  // headings) tells the year of its page, so that no heading of another
  // year can have it: the titles' and the day headings' slugs carry it
  // (IdYear), or the day headings' have it after numbers of a fixed width.
  bool dated = false;
  // Where the year starts in the day headings' slugs of that last kind.
  std::optional<std::size_t> year_at;
};

// Returns the plan of the markdown pages written with the options and names.
HeadingPlan PlanHeadings(const PageOptions& options, const CalendarNames& names);

// The counts of the slugs the headings of one file have had so far.
class HeadingIds {
 public:
  // Keeps the count of every slug of the file.
  HeadingIds() = default;
  // Forgets, as each year begins, the counts of slugs that the plan shows no
  // later heading can have.
  explicit HeadingIds(HeadingPlan plan);

  // Tells that the headings that follow are those of a page of the year.
  // Pages come in the order of time.
  void StartPage(std::int64_t year);

  // Returns the id of the next heading with this text or slug. An empty id
  // means the heading has none.
  std::string Add(std::string_view text) { return AddSlug(HeadingSlug(text)); }
  std::string AddSlug(const std::string& slug);

  // The slugs of the body's headings, in their order under each day.
  const std::vector<std::string>& body() const { return body_; }
  // The number of slugs counted, for the tests of memory.
  std::size_t size() const { return counts_.size(); }
  // False once every count is kept for the rest of the file.
  bool forgets() const { return dated_; }

 private:
  struct Count {
    std::uint64_t headings = 0;  // so far with the slug
    std::int64_t year = 0;       // of the page of the first
  };
  std::unordered_map<std::string, Count> counts_;
  std::unordered_set<std::string> lasting_;
  std::vector<std::string> body_;
  bool dated_ = false;
  std::optional<std::size_t> year_at_;
  std::optional<std::int64_t> year_;
};

}  // namespace velm

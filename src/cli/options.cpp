/*
 * Turns the argument list into Options or one usage message, stopping at the first fault. A loop
 * over getopt_long takes the options one by one, refuses bad values at once and remembers which
 * options belong to one format or to documents; rules between options wait until the loop has
 * ended, since options may come in any order. ChooseNotes then settles the notes' patterns and
 * format, which the format checks after it read, and last the positional arguments become the
 * run's first month and length. Getopt's position is global state, so each parse resets it and two
 * must not overlap.
 */
#include "cli/options.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/month_arguments.h"
#include "cli/note_patterns.h"
#include "cli/option_table.h"
#include "cli/option_value_fault.h"
#include "cli/quote.h"
#include "cli/split_pattern.h"
#include "document/page_writer.h"
#include "language/messages.h"
#include "pdf/paper.h"

namespace velm {
namespace {

// The Options beside a fault are fresh ones, so settings stored before the fault was found do not
// reach the caller.
ParsedCommandLine Error(std::string text) { return {Options{}, std::move(text)}; }

// The value of an option that takes one of a few words, or nullopt.
template <typename Value, std::size_t N>
std::optional<Value> OneOf(std::string_view text,
                           const std::array<std::pair<std::string_view, Value>, N>& words) {
  for (const auto& [word, value] : words) {
    if (text == word) return value;
  }
  return std::nullopt;
}

constexpr std::array<std::pair<std::string_view, PageFormat>, 4> kFormats{
    {{"text", PageFormat::kText},
     {"markdown", PageFormat::kMarkdown},
     {"org", PageFormat::kOrg},
     {"pdf", PageFormat::kPdf}}};
constexpr std::array<std::pair<std::string_view, LinkStyle>, 2> kLinkWords{
    {{"relative", LinkStyle::kRelative}, {"wiki", LinkStyle::kWiki}}};
constexpr std::array<std::pair<std::string_view, LineEnds>, 3> kLineEndWords{
    {{"original", LineEnds::kOriginal}, {"crlf", LineEnds::kCrLf}, {"lf", LineEnds::kLf}}};
constexpr std::array<std::pair<std::string_view, Anchors>, 2> kAnchorWords{
    {{"html", Anchors::kHtml}, {"attributes", Anchors::kAttributes}}};
constexpr std::array<std::pair<std::string_view, bool>, 2> kDayStampWords{
    {{"active", false}, {"inactive", true}}};

// Sets the notes of the options when --split has day or week patterns
// (each -o one of them, one of each kind at most): their patterns and their
// format, markdown unless --format or the first pattern's ".org" says org.
// Returns the usage fault, or the empty text. notes_option is the last
// option given that only notes take.
std::string ChooseNotes(Options& options, bool format_given, const std::string& notes_option) {
  // One day or week pattern among the -o values makes the whole run a notes run; a month pattern
  // beside it is then a fault in the loop below.
  const bool notes =
      options.split &&
      std::any_of(options.outputs.begin(), options.outputs.end(), [](const std::string& pattern) {
        return SplitKindOf(pattern) != SplitKind::kMonth;
      });
  if (!notes) {
    if (notes_option.empty()) return {};
    return Translate(
        "option %s applies to day and week notes (--split -o with a day or week pattern)",
        {"'" + notes_option + "'"});
  }
  for (const std::string& pattern : options.outputs) {
    const SplitKind kind = SplitKindOf(pattern);
    if (kind == SplitKind::kMonth) {
      return Translate(
          "the --split pattern %s names no day (%%d, %%j) or week (%%V): notes take one day "
          "pattern and one week pattern at most",
          {Quote(pattern)});
    }
    if (std::string fault = NotePatternFault(pattern); !fault.empty()) return fault;
    // A reference into options, so an empty text means that no pattern of this kind has come yet.
    // With two day patterns the second finds the first here, and the message names both. The
    // parser refuses an empty -o, so a stored pattern cannot look like a missing one.
    std::string& chosen = kind == SplitKind::kDay ? options.day_notes : options.week_notes;
    if (!chosen.empty()) {
      return Translate("the --split patterns %s and %s name the same notes: give one of each kind",
                       {Quote(chosen), Quote(pattern)});
    }
    chosen = pattern;
  }
  // Only the first pattern decides: a day pattern ending in ".org" followed by a week pattern
  // ending in ".md" makes both notes org, and the other order makes both markdown. An explicit
  // --format wins over either.
  if (!format_given) {
    options.page.format =
        options.outputs.front().ends_with(".org") ? PageFormat::kOrg : PageFormat::kMarkdown;
  }
  if (options.page.format != PageFormat::kMarkdown && options.page.format != PageFormat::kOrg) {
    return Translate("day and week notes are markdown or org (--format=markdown or --format=org)");
  }
  options.notes.format =
      options.page.format == PageFormat::kOrg ? NoteFormat::kOrg : NoteFormat::kMarkdown;
  if (options.notes.format == NoteFormat::kOrg && options.notes.links == LinkStyle::kWiki) {
    return Translate("option '--links=wiki' applies to markdown notes (org notes link to files)");
  }
  // A wiki link names a note by its file name alone, wherever its folder.
  if (options.notes.links == LinkStyle::kWiki) {
    for (const std::string& pattern : options.outputs) {
      // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
      // pattern. From "%Y/%m/%d.md" only "%d.md" is left.
      const std::string file = pattern.substr(pattern.find_last_of('/') + 1);
      // The file name has to pass as a pattern by itself. Its kind differs when the day or week
      // stood only in a folder, as in "%d/note.md".
      if (SplitKindOf(file) != SplitKindOf(pattern) || !NotePatternFault(file).empty()) {
        return Translate(
            "option '--links=wiki' names a note by its file name, and the file names of %s do "
            "not name each note once (the folders do not count)",
            {Quote(pattern)});
      }
    }
  }
  return {};
}

}  // namespace

std::string UsageLine() {
  // TRANSLATORS: translate "usage", OPTION, MONTH and YEAR, not the rest.
  return Translate("usage: velm [OPTION]... [[MONTH] YEAR]");
}

ParsedCommandLine ParseCommandLine(std::span<const std::string> arguments) {
  // getopt_long wants a mutable argv; with "-" first it does not permute it.
  std::vector<std::string> storage{"velm"};
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  // These pointers, and optarg later, lead into the strings of storage, so it must not grow or
  // change once argv is filled. Both share their indexes: storage[optind] is the text of
  // argv[optind].
  std::vector<char*> argv;
  for (std::string& element : storage) argv.push_back(element.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());
  const std::string short_options = ShortOptions();
  const std::vector<option> long_options = LongOptions();

  Options options;
  std::vector<std::string> positional;
  bool months_given = false;
  std::string months_digits;  // the count as typed, without sign and leading zeros
  std::string locale_word;    // the argument right after a bare --locale
  bool line_ends_given = false;
  bool format_given = false;
  std::string notes_option;           // the last option only notes use, as typed
  std::string markdown_option;        // the last option only the markdown format uses, as typed
  std::string org_option;             // the last option only the org format uses, as typed
  std::string first_document_option;  // the first option only a document uses, as typed
  int locale_word_index = -1;         // the element after a bare --locale
  std::string pdf_option;             // the last option only the pdf format uses, as typed
  const auto document_option = [&](int code, std::string_view element) {
    if (first_document_option.empty()) first_document_option = TypedName(code, element);
  };

  // A full reset of getopt's state, as glibc defines it: a call with optind
  // 0 forgets where an earlier parse stopped, even inside "-abc". It is made
  // on the program name alone, so that the loop below may look at the first
  // element before getopt does.
  opterr = 0;
  optind = 0;
  // glibc reads the leading "-" of the short options during this resetting call, so it must get
  // the same option strings as the loop.
  std::array<char*, 2> name_only{argv[0], nullptr};
  getopt_long(1, name_only.data(), short_options.c_str(), long_options.data(), nullptr);
  optind = 1;
  bool in_cluster = false;  // getopt is part way through "-abc"
  for (;;) {
    // With "3 -44", getopt hands over "3" as code 1 and "-44" is taken here, so positional keeps
    // the typed order. The "-5" of "-n -5" does not come here, because getopt consumes it together
    // with its option.
    if (!in_cluster && optind < argc && LooksNegative(storage[static_cast<std::size_t>(optind)])) {
      positional.push_back(storage[static_cast<std::size_t>(optind++)]);
      continue;
    }
    // Taken before the call because getopt_long moves optind on, by two for "-o file"; afterwards
    // this index still leads to the element that held the option.
    const int element_index = optind;
    const int code =
        getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(), nullptr);
    if (code == -1) break;
    const std::string element =
        element_index < argc ? storage[static_cast<std::size_t>(element_index)] : "";
    // After the "m" of "-mw" optind has not moved, so the next turn goes straight back to getopt.
    // After the "w" it has, and the next element may be a negative year.
    in_cluster = optind == element_index && !element.starts_with("--");
    switch (code) {
      case 1:
        // The word after a bare --locale is remembered but still counts as an argument; whether it
        // was meant as a name is decided after the loop.
        if (element_index == locale_word_index) locale_word = optarg;
        positional.emplace_back(optarg);
        break;
      case kHelp:
        // Later elements are not examined, while a fault in an earlier one has already been
        // returned: "--help --nonsense" asks for the help, "--nonsense --help" gives the fault.
        options.action = Options::Action::kHelp;
        return {options, {}};
      case kVersion:
        options.action = Options::Action::kVersion;
        return {options, {}};
      case kOutput:
        document_option(code, element);
        options.output = optarg;
        // Notes need every -o, so all are kept here, while options.output holds the last one for
        // the checks at the end.
        options.outputs.push_back(options.output);
        if (options.output.empty())
          return Error(
              Translate("option %s: empty file name", {"'" + TypedName(code, element) + "'"}));
        break;
      case kMonths: {
        document_option(code, element);
        // The default count depends on the positional arguments, which are complete only after the
        // loop, so a typed count has to be told apart from it.
        months_given = true;
        const auto count = MonthCount(optarg, months_digits);
        if (!count) {
          return Error(
              Translate("invalid number of months %s (a whole number from 1 on)", {Quote(optarg)}));
        }
        options.months = *count;
        break;
      }
      case kSplit:
        document_option(code, element);
        options.split = true;
        break;
      case kNoClobber:
        document_option(code, element);
        options.no_clobber = true;
        break;
      case kLinks: {
        document_option(code, element);
        const auto links = OneOf(optarg, kLinkWords);
        if (!links) {
          return Error(Translate("invalid links %s (relative or wiki)", {Quote(optarg)}));
        }
        options.notes.links = *links;
        notes_option = TypedName(code, element);
        break;
      }
      case kTemplate:
        document_option(code, element);
        if (*optarg == '\0') {
          return Error(
              Translate("option %s: empty file name", {"'" + TypedName(code, element) + "'"}));
        }
        options.note_template = optarg;
        notes_option = TypedName(code, element);
        break;
      case kUpdate:
        document_option(code, element);
        options.update = true;
        notes_option = TypedName(code, element);
        break;
      case kMonday:
        options.page.week_start = WeekStart::kMonday;
        break;
      case kSunday:
        options.page.week_start = WeekStart::kSunday;
        break;
      case kWeekNumbers:
        options.page.week_numbers = true;
        break;
      case kFormat: {
        const auto format = OneOf(optarg, kFormats);
        if (!format) {
          return Error(
              Translate("invalid format %s (text, markdown, org or pdf)", {Quote(optarg)}));
        }
        options.page.format = *format;
        format_given = true;
        break;
      }
      case kLineEnds: {
        const auto ends = OneOf(optarg, kLineEndWords);
        if (!ends) {
          return Error(Translate("invalid line ends %s (original, crlf or lf)", {Quote(optarg)}));
        }
        options.page.line_ends = *ends;
        line_ends_given = true;
        break;
      }
      case kAnchors: {
        const auto anchors = OneOf(optarg, kAnchorWords);
        if (!anchors) {
          return Error(Translate("invalid anchors %s (html or attributes)", {Quote(optarg)}));
        }
        options.page.anchors = *anchors;
        markdown_option = TypedName(code, element);
        break;
      }
      case kGridLinks:
        options.page.grid_links = true;
        org_option = TypedName(code, element);
        break;
      case kDayStamps: {
        const auto inactive = OneOf(optarg, kDayStampWords);
        // Asks whether the word was known, not which it was: "active" gives an optional that holds
        // false, and passes.
        if (!inactive) {
          return Error(Translate("invalid day stamps %s (active or inactive)", {Quote(optarg)}));
        }
        options.page.inactive_day_stamps = *inactive;
        org_option = TypedName(code, element);
        break;
      }
      case kDay:
        if (std::string fault =
                ControlCharacterFault(code, optarg, Untranslated("a day line is one line"));
            !fault.empty()) {
          return Error(std::move(fault));
        }
        // Parse reports a bad format by an exception, which becomes a usage fault like the others
        // here. A later --day replaces an earlier one, whereas --body lines add up.
        try {
          options.page.day = DayFormat::Parse(optarg);
        } catch (const BadDayFormat& e) {
          return Error(e.what());
        }
        break;
      case kBody:
        if (std::string fault = ControlCharacterFault(
                code, optarg, Untranslated("give each body line its own --body"));
            !fault.empty()) {
          return Error(std::move(fault));
        }
        options.page.body.emplace_back(optarg);
        break;
      case kLocale:
        options.locale = optarg != nullptr ? optarg : "";
        // optind already stands at the element after --locale, the one that may be a misplaced
        // name. With "--locale=fr" optarg is set and nothing is marked.
        if (optarg == nullptr) locale_word_index = optind;
        break;
      case kPaper:
        options.paper = pdf::PaperNamed(optarg);
        if (!options.paper) {
          return Error(Translate(
              "invalid paper %s (a4, letter, a5, WIDTHxHEIGHTmm of 90 to 1200 mm a side, or a "
              "tablet: see --help)",
              {Quote(optarg)}));
        }
        pdf_option = TypedName(code, element);
        break;
      case kHand:
        if (std::string_view(optarg) == "right") {
          options.hand = pdf::Hand::kRight;
        } else if (std::string_view(optarg) == "left") {
          options.hand = pdf::Hand::kLeft;
        } else {
          return Error(Translate("invalid hand %s (right or left)", {Quote(optarg)}));
        }
        pdf_option = TypedName(code, element);
        break;
      case kDaysPerPage: {
        // The result is tested for being empty before it is read, so the order of the conditions
        // matters. Past them the number lies between 1 and kMostDaysPerPage, and the cast to int
        // loses nothing.
        const auto days = WholeNumber(optarg, 99);
        if (!days || *days < 1 || *days > pdf::kMostDaysPerPage) {
          return Error(Translate("invalid number of days per page %s (1 to %s)",
                                 {Quote(optarg), std::to_string(pdf::kMostDaysPerPage)}));
        }
        options.days_per_page = static_cast<int>(*days);
        pdf_option = TypedName(code, element);
        break;
      }
      case kEvents:
        if (*optarg == '\0') return Error(Translate("option %s: empty file name", {"'--events'"}));
        options.events.emplace_back(optarg);
        break;
      case kTimezone:
        // Checked against the system's zones once parsed, as --locale is.
        options.timezone = optarg;
        break;
      case ':':
        // A long option's name is worked out from the element. A letter has to come from optopt,
        // since the element "-mo" holds the "m" as well.
        if (element.starts_with("--")) return Error(LongOptionError(element, true));
        return Error(Translate("option requires an argument -- %s",
                               {"'" + std::string(1, static_cast<char>(optopt)) + "'"}));
      default:  // '?'
        // getopt_long answers '?' both for an unknown long option and for a value the option does
        // not take. Long elements must branch off first: for "--split=x" optopt is 256, which is
        // no character.
        if (element.starts_with("--")) return Error(LongOptionError(element, false));
        return Error(
            Translate("invalid option -- %s", {Quote(std::string(1, static_cast<char>(optopt)))}));
    }
  }
  // After "--" every element is an argument.
  for (int i = optind; i < argc; ++i) positional.push_back(storage[static_cast<std::size_t>(i)]);
  // Comes before the checks below because it may still set the format: a day pattern ending in
  // ".org" allows --grid-links without any --format, and makes --anchors a fault.
  if (std::string fault = ChooseNotes(options, format_given, notes_option); !fault.empty()) {
    return Error(std::move(fault));
  }
  if (std::string fault = PageOptionsFault(options.page); !fault.empty()) {
    return Error(std::move(fault));
  }
  // Markdown and org are written with LF: asking for it is no fault.
  if (line_ends_given && options.page.format != PageFormat::kText &&
      (options.page.line_ends != LineEnds::kLf || options.page.format == PageFormat::kPdf)) {
    // Reached with original or crlf for markdown and org, and with any of the three words for pdf.
    return Error(Translate(
        "option '--line-ends' applies to the text format only (markdown and org use LF)"));
  }
  // The format is final only now, so "--anchors=html --format=markdown" is accepted in either
  // order.
  if (!markdown_option.empty() && options.page.format != PageFormat::kMarkdown) {
    return Error(Translate("option %s applies to the markdown format only (--format=markdown)",
                           {"'" + markdown_option + "'"}));
  }
  if (!org_option.empty() && options.page.format != PageFormat::kOrg) {
    return Error(Translate("option %s applies to the org format only (--format=org)",
                           {"'" + org_option + "'"}));
  }
  const bool pdf = options.page.format == PageFormat::kPdf;
  if (!pdf_option.empty() && !pdf) {
    return Error(Translate("option %s applies to the pdf format only (--format=pdf)",
                           {"'" + pdf_option + "'"}));
  }

  if (options.timezone && options.events.empty()) {
    return Error(
        Translate("option '--timezone' needs --events: it is the zone events are shown in"));
  }

  // "--locale fr 2000": the name was meant for the option, which takes one
  // only after "=".
  if (int year = 0; !locale_word.empty() && ParseMonthArgument(locale_word) == 0 &&
                    !ParseYearArgument(locale_word, year)) {
    // Reached only when the word is neither a month nor a year, so "--locale 5 2000" goes on as
    // May 2000.
    return Error(Translate("option '--locale' takes its NAME only after '=', as in %s",
                           {Quote("--locale=" + locale_word)}));
  }

  // Without arguments only the dialogue is left, and options that shape a document have nothing to
  // apply to: "-n 3" alone is a fault, named by the first such option typed.
  if (positional.empty()) {
    if (pdf) {
      return Error(
          Translate("the pdf format needs a MONTH and YEAR, or a YEAR (not the dialogue)"));
    }
    if (!first_document_option.empty()) {
      return Error(Translate("option %s needs a MONTH and YEAR, or a YEAR",
                             {"'" + first_document_option + "'"}));
    }
    return {options, {}};
  }
  if (positional.size() > 2) {
    return Error(Translate("unexpected argument %s", {Quote(positional[2])}));
  }

  options.action = Options::Action::kDocuments;
  if (positional.size() == 1) {
    // The year is tried first, so a lone "5" is the year 5, while a lone "May" gets the message
    // about the missing year.
    if (!ParseYearArgument(positional[0], options.first_year)) {
      if (ParseMonthArgument(positional[0]) != 0) {
        return Error(Translate("missing YEAR after the month %s", {Quote(positional[0])}));
      }
      return Error(
          Translate("invalid year %s (a whole number from -999 to 9999)", {Quote(positional[0])}));
    }
    options.first_month = 1;
    // A typed count stands, so "-n 3 2000" runs from January to March 2000.
    if (!months_given) options.months = 12;
  } else {
    options.first_month = ParseMonthArgument(positional[0]);
    if (options.first_month == 0) {
      return Error(Translate("invalid month %s (1-12, a month name or its first three letters)",
                             {Quote(positional[0])}));
    }
    if (!ParseYearArgument(positional[1], options.first_year)) {
      return Error(
          Translate("invalid year %s (a whole number from -999 to 9999)", {Quote(positional[1])}));
    }
    if (!months_given) options.months = 1;
  }

  // Counts months from January of kFirstYear, which is 0: March of the following year is 1 * 12 +
  // 2 = 14.
  const long first = (options.first_year - kFirstYear) * 12L + (options.first_month - 1);
  options.first = first;
  // The last month has the index first + months - 1, so a run may end exactly at kMostMonths - 1.
  // The message prefers the digits as typed to options.months.
  if (first + options.months > kMostMonths) {
    return Error(Translate("%s months from %s run past December 9999",
                           {months_digits.empty() ? std::to_string(options.months) : months_digits,
                            MonthYearText(options.first_month, options.first_year)}));
  }

  const bool to_standard_output = options.output.empty() || options.output == "-";
  // ChooseNotes has already checked the patterns of a notes run; what is left here is a split by
  // month, whose pattern is the last -o.
  if (options.split && options.day_notes.empty() && options.week_notes.empty()) {
    if (to_standard_output) {
      return Error(Translate("option '--split' needs -o PATTERN naming the files"));
    }
    // Compares the years of the first and the last month. Three months from a November start at 10
    // within their year and end at 10 + 3 - 1 = 12, which falls in the next.
    const bool several_years = first / 12 != (first + options.months - 1) / 12;
    if (std::string fault = SplitPatternFault(options.output, several_years); !fault.empty()) {
      return Error(fault);
    }
  }
  return {options, {}};
}

}  // namespace velm

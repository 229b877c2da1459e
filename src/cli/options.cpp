#include "cli/options.h"

#include <getopt.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calendar/calendar.h"
#include "cli/quote.h"
#include "document/page_writer.h"
#include "events/event_days.h"
#include "language/catalog.h"
#include "language/messages.h"
#include "language/utf8.h"
#include "modules/module.h"
#include "pdf/paper.h"

namespace velm {
namespace {

// The codes getopt_long gives for each option: the short letter where there
// is one, a number above the byte range where there is none.
enum OptionCode : int {
  kHelp = 'h',
  kVersion = 'V',
  kOutput = 'o',
  kMonths = 'n',
  kMonday = 'm',
  kSunday = 's',
  kWeekNumbers = 'w',
  kSplit = 256,
  kNoClobber,
  kFormat,
  kLineEnds,
  kDay,
  kBody,
  kLocale,
  kPaper,
  kDaysPerPage,
  kEvents,
  kTimezone,
};

// One row per option: its long name, whether it takes a value, and its code;
// the short form is the code itself when the code is a letter. Long names
// follow util-linux cal where the meaning is the same (-n, --months).
struct OptionRow {
  const char* name;
  int has_arg;  // no_argument, required_argument or optional_argument
  int code;
};
constexpr std::array kOptionTable{
    OptionRow{"help", no_argument, kHelp},
    OptionRow{"version", no_argument, kVersion},
    OptionRow{"output", required_argument, kOutput},
    OptionRow{"months", required_argument, kMonths},
    OptionRow{"split", no_argument, kSplit},
    OptionRow{"no-clobber", no_argument, kNoClobber},
    OptionRow{"monday", no_argument, kMonday},
    OptionRow{"sunday", no_argument, kSunday},
    OptionRow{"week-numbers", no_argument, kWeekNumbers},
    OptionRow{"format", required_argument, kFormat},
    OptionRow{"line-ends", required_argument, kLineEnds},
    OptionRow{"day", required_argument, kDay},
    OptionRow{"body", required_argument, kBody},
    OptionRow{"locale", optional_argument, kLocale},
    OptionRow{"paper", required_argument, kPaper},
    OptionRow{"days-per-page", required_argument, kDaysPerPage},
    OptionRow{"events", required_argument, kEvents},
    OptionRow{"timezone", required_argument, kTimezone},
};

bool IsShort(int code) { return code > 0 && code < 128; }

// "-" first: arguments come back in order as code 1, so a negative YEAR can
// be recognised before getopt would read it as options; ":" next: a missing
// value is told apart from an unknown option, and getopt prints nothing.
std::string ShortOptions() {
  std::string text = "-:";
  for (const OptionRow& row : kOptionTable) {
    if (!IsShort(row.code)) continue;
    text += static_cast<char>(row.code);
    if (row.has_arg == required_argument) text += ":";
    if (row.has_arg == optional_argument) text += "::";
  }
  return text;
}

std::vector<option> LongOptions() {
  std::vector<option> table;
  for (const OptionRow& row : kOptionTable) {
    table.push_back(option{row.name, row.has_arg, nullptr, row.code});
  }
  table.push_back(option{nullptr, 0, nullptr, 0});
  return table;
}

// The name of an option as the user may write it, for messages.
std::string OptionName(int code) {
  for (const OptionRow& row : kOptionTable) {
    if (row.code == code) {
      return IsShort(code) ? "-" + std::string(1, static_cast<char>(code))
                           : "--" + std::string(row.name);
    }
  }
  return "?";
}

// The name of an option as this element wrote it: the long name when the
// element is a long option ("--out=x" is '--output'), else the letter.
std::string TypedName(int code, std::string_view element) {
  for (const OptionRow& row : kOptionTable) {
    if (row.code == code && (element.starts_with("--") || !IsShort(code))) {
      return "--" + std::string(row.name);
    }
  }
  return OptionName(code);
}

// The message for a long option getopt refused: unknown, ambiguous, a value
// it does not take, or a missing value. The element is the argument as typed.
std::string LongOptionError(std::string_view element, bool missing_value) {
  std::string_view name = element.substr(2);
  const bool has_value = name.find('=') != std::string_view::npos;
  name = name.substr(0, name.find('='));
  int matches = 0;
  const OptionRow* match = nullptr;
  for (const OptionRow& row : kOptionTable) {
    const std::string_view full = row.name;
    if (full == name) {
      matches = 1;
      match = &row;
      break;
    }
    if (full.starts_with(name)) {
      ++matches;
      match = &row;
    }
  }
  const std::string quoted = Quote("--" + std::string(name));
  if (matches == 0) return Translate("unrecognized option %s", {Quote(element)});
  if (matches > 1) return Translate("option %s is ambiguous", {quoted});
  const std::string full = "'--" + std::string(match->name) + "'";
  if (missing_value) return Translate("option %s requires an argument", {full});
  if (has_value) return Translate("option %s doesn't allow an argument", {full});
  return Translate("invalid option %s", {quoted});
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An element that starts like a negative number is an argument, not options.
bool LooksNegative(std::string_view element) {
  return element.size() >= 2 && element[0] == '-' && IsDigit(element[1]);
}

// A whole number with an optional sign and any leading zeros, within limit;
// nullopt for anything else.
std::optional<long> WholeNumber(std::string_view text, long limit) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  long value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return negative ? -value : value;
}

// A count of months: a whole number from 1 on, with an optional '+' and any
// leading zeros; nullopt for anything else. A count above every run's length
// is kept as kMostMonths + 1, however long, so that the range check can say
// from which month it runs past December 9999; digits receives the count as
// that message shows it (no sign, no leading zeros).
std::optional<long> MonthCount(std::string_view text, std::string& digits) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  long value = 0;
  digits.clear();
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    if (!digits.empty() || c != '0') digits += c;
    value = std::min(value * 10 + (c - '0'), kMostMonths + 1);
  }
  if (value < 1) return std::nullopt;
  return value;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Checks a --split pattern for months that run into more than one year
// when several_years; returns the fault, or the empty text.
std::string SplitPatternFault(std::string_view pattern, bool several_years) {
  bool month = false;
  bool year = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    if (i + 1 == pattern.size()) {
      return Translate("the --split pattern %s ends in '%%'", {Quote(pattern)});
    }
    const char conversion = pattern[++i];
    if (conversion == 'm') month = true;
    if (conversion == 'Y') year = true;
    if (conversion != 'm' && conversion != 'Y' && conversion != '%') {
      return Translate(
          "unknown conversion %s in the --split pattern %s (%%Y, %%m and %%%% are known)",
          {Quote("%" + std::string(1, conversion)), Quote(pattern)});
    }
  }
  if (!month) return Translate("the --split pattern %s has no %%m", {Quote(pattern)});
  // Without %Y a later year's months would replace the earlier ones.
  if (!year && several_years) {
    return Translate("the --split pattern %s has no %%Y, and the months run into another year",
                     {Quote(pattern)});
  }
  return {};
}

// A user's text in a message, on one line whatever it holds (cli/quote.h).
std::string Quoted(std::string_view text) { return Quote(text); }

std::string MonthYearText(int month, int year) {
  return std::string(kEnglishMonthNames[static_cast<std::size_t>(month - 1)]) + " " +
         std::to_string(year);
}

ParsedCommandLine Error(std::string text) { return {Options{}, std::move(text)}; }

// The fault of a --day or --body value that holds a control character (a C0
// byte other than the tab, DEL, a C1 control as a character or as a byte
// alone, such as 0x9B) or a line or paragraph separator (U+2028, U+2029): a
// day line, a heading and a body line are each one line, and a terminal or
// a reader would take these for line breaks or commands. The value itself
// is not repeated, since it is what would break the message. Returns the
// empty text for a value without one.
std::string ControlCharacterFault(int code, std::string_view value, const char* what) {
  for (std::size_t i = 0; i < value.size();) {
    const auto byte = static_cast<unsigned char>(value[i]);
    const char32_t c = NextUtf8Character(value, i);
    char number[16] = {};
    const char* named = nullptr;
    if ((c < 0x20 && c != '\t') || c == 0x7F ||
        (c == kIllFormedUtf8 && byte >= 0x80 && byte <= 0x9F)) {
      std::snprintf(number, sizeof number, "0x%02X", byte);
      named = Translate("the control character %s");
    } else if (c >= 0x80 && c <= 0x9F) {
      std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c));
      named = Translate("the control character %s");
    } else if (c == 0x2028 || c == 0x2029) {
      std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c));
      named = c == 0x2028 ? Translate("the line separator %s")
                          : Translate("the paragraph separator %s");
    } else {
      continue;
    }
    return Translate("option %s holds %s (%s)",
                     {"'" + OptionName(code) + "'", FillMessage(named, {number}), Translate(what)});
  }
  return {};
}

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
constexpr std::array<std::pair<std::string_view, LineEnds>, 3> kLineEndWords{
    {{"original", LineEnds::kOriginal}, {"crlf", LineEnds::kCrLf}, {"lf", LineEnds::kLf}}};

}  // namespace

std::string ChooseTimeZone(const Options& options) {
  if (!options.timezone) return {};
  if (!IsKnownTimeZone(*options.timezone)) {
    return Translate(
        "unknown time zone %s (a name of the system's zone data, such as Europe/Berlin or UTC)",
        {"'" + *options.timezone + "'"});
  }
  if (setenv("TZ", options.timezone->c_str(), 1) != 0) return Translate("cannot set TZ");
  tzset();
  return {};
}

std::string UsageLine() {
  // TRANSLATORS: translate "usage", OPTION, MONTH and YEAR, not the rest.
  return Translate("usage: velm [OPTION]... [[MONTH] YEAR]");
}

LocaleFault LoadLocale(Options& options, const std::string& program) {
  if (!options.locale) return {};
  try {
    options.page.names = LocaleNames(*options.locale);
  } catch (const LocaleUnavailable& e) {
    return {Translate("locale %s is not installed", {Quote(e.name())}), {}};
  }
  const std::string chosen = ChosenTimeLocale(*options.locale);
  LocaleDates::Opened opened = LocaleDates::Open(chosen, ModuleFolders(program));
  if (!opened.dates) return {{}, opened.error};
  options.page.dates = std::move(opened.dates);
  options.page.words = LocalePageWords(chosen, LocaleFolders(program));
  return {};
}

int ParseMonthArgument(std::string_view text) {
  if (const auto number = WholeNumber(text, 99)) {
    return *number >= 1 && *number <= 12 ? static_cast<int>(*number) : 0;
  }
  // The English names as people spell them, and velm's own ("Febuary").
  for (std::size_t i = 0; i < kEnglishMonthNames.size(); ++i) {
    const std::string_view name = kEnglishMonthNames[i];
    if (SameLetters(text, name) || SameLetters(text, name.substr(0, 3)) ||
        SameLetters(text, MonthName(static_cast<std::int16_t>(i + 1)))) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

bool ParseYearArgument(std::string_view text, int& year) {
  const auto number = WholeNumber(text, 99999);
  if (!number || *number < kFirstYear || *number > kLastYear) return false;
  year = static_cast<int>(*number);
  return true;
}

std::string FourCharacterYear(int year) {
  char text[8];
  std::snprintf(text, sizeof text, year < 0 ? "-%03d" : "%04d", year < 0 ? -year : year);
  return text;
}

std::string ExpandSplitPattern(std::string_view pattern, int month, int year) {
  std::string name;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      name += pattern[i];
      continue;
    }
    const char conversion = pattern[++i];
    if (conversion == 'Y') {
      name += FourCharacterYear(year);
    } else if (conversion == 'm') {
      name += static_cast<char>('0' + month / 10);
      name += static_cast<char>('0' + month % 10);
    } else {
      name += conversion;
    }
  }
  return name;
}

ParsedCommandLine ParseCommandLine(std::span<const std::string> arguments) {
  // getopt_long wants a mutable argv; with "-" first it does not permute it.
  std::vector<std::string> storage{"velm"};
  storage.insert(storage.end(), arguments.begin(), arguments.end());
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
  std::array<char*, 2> name_only{argv[0], nullptr};
  getopt_long(1, name_only.data(), short_options.c_str(), long_options.data(), nullptr);
  optind = 1;
  bool in_cluster = false;  // getopt is part way through "-abc"
  for (;;) {
    if (!in_cluster && optind < argc && LooksNegative(storage[static_cast<std::size_t>(optind)])) {
      positional.push_back(storage[static_cast<std::size_t>(optind++)]);
      continue;
    }
    const int element_index = optind;
    const int code =
        getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(), nullptr);
    if (code == -1) break;
    const std::string element =
        element_index < argc ? storage[static_cast<std::size_t>(element_index)] : "";
    in_cluster = optind == element_index && !element.starts_with("--");
    switch (code) {
      case 1:
        if (element_index == locale_word_index) locale_word = optarg;
        positional.emplace_back(optarg);
        break;
      case kHelp:
        options.action = Options::Action::kHelp;
        return {options, {}};
      case kVersion:
        options.action = Options::Action::kVersion;
        return {options, {}};
      case kOutput:
        document_option(code, element);
        options.output = optarg;
        if (options.output.empty())
          return Error(
              Translate("option %s: empty file name", {"'" + TypedName(code, element) + "'"}));
        break;
      case kMonths: {
        document_option(code, element);
        months_given = true;
        const auto count = MonthCount(optarg, months_digits);
        if (!count) {
          return Error(Translate("invalid number of months %s (a whole number from 1 on)",
                                 {Quoted(optarg)}));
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
              Translate("invalid format %s (text, markdown, org or pdf)", {Quoted(optarg)}));
        }
        options.page.format = *format;
        break;
      }
      case kLineEnds: {
        const auto ends = OneOf(optarg, kLineEndWords);
        if (!ends) {
          return Error(Translate("invalid line ends %s (original, crlf or lf)", {Quoted(optarg)}));
        }
        options.page.line_ends = *ends;
        line_ends_given = true;
        break;
      }
      case kDay:
        if (std::string fault =
                ControlCharacterFault(code, optarg, Untranslated("a day line is one line"));
            !fault.empty()) {
          return Error(std::move(fault));
        }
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
        if (optarg == nullptr) locale_word_index = optind;
        break;
      case kPaper:
        options.paper = pdf::PaperNamed(optarg);
        if (!options.paper) {
          return Error(Translate("invalid paper %s (a4, letter or a5)", {Quoted(optarg)}));
        }
        pdf_option = TypedName(code, element);
        break;
      case kDaysPerPage: {
        const auto days = WholeNumber(optarg, 99);
        if (!days || *days < 1 || *days > pdf::kMostDaysPerPage) {
          return Error(Translate("invalid number of days per page %s (1 to %s)",
                                 {Quoted(optarg), std::to_string(pdf::kMostDaysPerPage)}));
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
        if (element.starts_with("--")) return Error(LongOptionError(element, true));
        return Error(Translate("option requires an argument -- %s",
                               {"'" + std::string(1, static_cast<char>(optopt)) + "'"}));
      default:  // '?'
        if (element.starts_with("--")) return Error(LongOptionError(element, false));
        return Error(
            Translate("invalid option -- %s", {Quote(std::string(1, static_cast<char>(optopt)))}));
    }
  }
  // After "--" every element is an argument.
  for (int i = optind; i < argc; ++i) positional.push_back(storage[static_cast<std::size_t>(i)]);
  if (std::string fault = PageOptionsFault(options.page); !fault.empty()) {
    return Error(std::move(fault));
  }
  // Markdown and org are written with LF: asking for it is no fault.
  if (line_ends_given && options.page.format != PageFormat::kText &&
      (options.page.line_ends != LineEnds::kLf || options.page.format == PageFormat::kPdf)) {
    return Error(Translate(
        "option '--line-ends' applies to the text format only (markdown and org use LF)"));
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
    return Error(Translate("option '--locale' takes its NAME only after '=', as in %s",
                           {Quote("--locale=" + locale_word)}));
  }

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
    return Error(Translate("unexpected argument %s", {Quoted(positional[2])}));
  }

  options.action = Options::Action::kDocuments;
  if (positional.size() == 1) {
    if (!ParseYearArgument(positional[0], options.first_year)) {
      if (ParseMonthArgument(positional[0]) != 0) {
        return Error(Translate("missing YEAR after the month %s", {Quoted(positional[0])}));
      }
      return Error(
          Translate("invalid year %s (a whole number from -999 to 9999)", {Quoted(positional[0])}));
    }
    options.first_month = 1;
    if (!months_given) options.months = 12;
  } else {
    options.first_month = ParseMonthArgument(positional[0]);
    if (options.first_month == 0) {
      return Error(Translate("invalid month %s (1-12, a month name or its first three letters)",
                             {Quoted(positional[0])}));
    }
    if (!ParseYearArgument(positional[1], options.first_year)) {
      return Error(
          Translate("invalid year %s (a whole number from -999 to 9999)", {Quoted(positional[1])}));
    }
    if (!months_given) options.months = 1;
  }

  const long first = (options.first_year - kFirstYear) * 12L + (options.first_month - 1);
  options.first = first;
  if (first + options.months > kMostMonths) {
    return Error(Translate("%s months from %s run past December 9999",
                           {months_digits.empty() ? std::to_string(options.months) : months_digits,
                            MonthYearText(options.first_month, options.first_year)}));
  }

  const bool to_standard_output = options.output.empty() || options.output == "-";
  if (options.split) {
    if (to_standard_output) {
      return Error(Translate("option '--split' needs -o PATTERN naming the files"));
    }
    const bool several_years = first / 12 != (first + options.months - 1) / 12;
    if (std::string fault = SplitPatternFault(options.output, several_years); !fault.empty()) {
      return Error(fault);
    }
  }
  return {options, {}};
}

}  // namespace velm

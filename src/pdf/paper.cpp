#include "pdf/paper.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace velm::pdf {
namespace {

constexpr double kMillimetre = 72.0 / 25.4;

struct Sheet {
  std::string_view name;
  int width_mm, height_mm;  // as LC_PAPER gives them
  double width, height;     // in points
};

// A4 and A5 are 210 x 297 and 148 x 210 mm; US Letter is 8.5 x 11 inches,
// which LC_PAPER rounds to 216 x 279 mm.
constexpr std::array kSheets{
    Sheet{"a4", 210, 297, 210 * kMillimetre, 297 * kMillimetre},
    Sheet{"letter", 216, 279, 8.5 * 72, 11 * 72},
    Sheet{"a5", 148, 210, 148 * kMillimetre, 210 * kMillimetre},
};

Paper PaperOf(const Sheet& sheet) {
  return {.name = std::string(sheet.name), .width = sheet.width, .height = sheet.height};
}

// A tablet's screen as its maker gives it: pixels across and down in
// portrait, and pixels per inch.
struct Screen {
  std::string_view name;
  int width_px, height_px, dpi;
};

// reMarkable 1 and 2, Supernote A5X: 10.3 inches, 1404 x 1872 at 226 dpi;
// reMarkable Paper Pro: 11.8 inches, 1620 x 2160 at 229; Kindle Scribe:
// 10.2 inches, 1860 x 2480 at 300; Supernote A6X: 7.8 inches, 1404 x 1872 at
// 300; Boox Note Air: 10.3 inches, 1404 x 1872 at 227.
constexpr std::array kScreens{
    Screen{"remarkable", 1404, 1872, 226},    Screen{"remarkable-paper-pro", 1620, 2160, 229},
    Screen{"kindle-scribe", 1860, 2480, 300}, Screen{"supernote-a6x", 1404, 1872, 300},
    Screen{"boox-note-air", 1404, 1872, 227},
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The paper file's name: the first word of its first line that is neither
// blank nor a comment.
std::string_view FileName(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    std::size_t word = 0;
    while (word < line.size() && !IsBlank(line[word])) ++word;
    return line.substr(0, word);
  }
  return {};
}

// The first 4 KiB of a regular file (a paper file is a line), or nullopt
// when it cannot be opened or is something else: a FIFO or a terminal would
// wait for a writer or for the keyboard. Opened without waiting, and never as
// the controlling terminal.
std::optional<std::string> ReadSmallFile(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  std::string text(4096, '\0');
  std::size_t size = 0;
  while (size < text.size()) {
    const ssize_t n = read(fd, text.data() + size, text.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size += static_cast<std::size_t>(n);
  }
  close(fd);
  text.resize(size);
  return text;
}

bool SameName(std::string_view typed, std::string_view name) {
  if (typed.size() != name.size()) return false;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (Lower(typed[i]) != name[i]) return false;
  }
  return true;
}

// The sheet to print of a name (a4, letter, a5) in any letter case.
std::optional<Paper> PrintSheetNamed(std::string_view name) {
  for (const Sheet& sheet : kSheets) {
    if (SameName(name, sheet.name)) return PaperOf(sheet);
  }
  return std::nullopt;
}

// The millimetres of a side: digits, then at most two decimals after a
// point; nullopt for anything else.
std::optional<double> Millimetres(std::string_view text) {
  double value = 0;
  int digits = 0, decimals = -1;
  for (const char c : text) {
    if (c == '.' && decimals < 0 && digits > 0) {
      decimals = 0;
    } else if (c >= '0' && c <= '9' && digits < 5 && decimals < 2) {
      value = value * 10 + (c - '0');
      decimals >= 0 ? ++decimals : ++digits;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || decimals == 0) return std::nullopt;
  for (int i = 0; i < decimals; ++i) value /= 10;
  return value;
}

// WIDTHxHEIGHTmm, each side kSmallestSide..kLargestSide.
std::optional<Paper> SizedSheet(std::string_view name) {
  if (name.size() < 2 || !SameName(name.substr(name.size() - 2), "mm")) return std::nullopt;
  const std::string_view sides = name.substr(0, name.size() - 2);
  const std::size_t by = sides.find_first_of("xX");
  if (by == std::string_view::npos) return std::nullopt;
  const auto width = Millimetres(sides.substr(0, by));
  const auto height = Millimetres(sides.substr(by + 1));
  for (const auto& side : {width, height}) {
    if (!side || *side < kSmallestSide || *side > kLargestSide) return std::nullopt;
  }
  std::string canonical(sides);
  canonical[by] = 'x';
  return Paper{
      .name = canonical + "mm", .width = *width * kMillimetre, .height = *height * kMillimetre};
}

}  // namespace

std::optional<Paper> PaperNamed(std::string_view name) {
  if (auto sheet = PrintSheetNamed(name)) return sheet;
  for (const Screen& screen : kScreens) {
    if (SameName(name, screen.name)) {
      return Paper{.name = std::string(screen.name),
                   .width = 72.0 * screen.width_px / screen.dpi,
                   .height = 72.0 * screen.height_px / screen.dpi,
                   .tablet = true};
    }
  }
  return SizedSheet(name);
}

Paper ChoosePaper(const PaperSources& sources) {
  // The printing system's names are the sheets to print.
  if (sources.variable) {
    if (auto paper = PrintSheetNamed(*sources.variable)) return *paper;
  }
  if (sources.file) {
    if (auto paper = PrintSheetNamed(FileName(*sources.file))) return *paper;
  }
  for (const Sheet& sheet : kSheets) {
    if (sheet.width_mm == sources.locale_width && sheet.height_mm == sources.locale_height) {
      return PaperOf(sheet);
    }
  }
  return PaperOf(kSheets[0]);
}

PlannerSheet SheetOf(const Paper& paper, int days_per_page, Hand hand) {
  const bool compact = paper.height < 700;
  double margin = (compact ? 10.0 : 12.7) * kMillimetre;
  double left = 20 * kMillimetre, right = margin;
  if (paper.tablet) {
    margin = 6 * kMillimetre;
    const double toolbar = margin + 12 * kMillimetre;
    left = hand == Hand::kRight ? toolbar : margin;
    right = hand == Hand::kRight ? margin : toolbar;
  }
  return {.width = paper.width,
          .height = paper.height,
          .margin_left = left,
          .margin_right = right,
          .margin_top = margin,
          .margin_bottom = margin,
          .compact = compact ? 1 : 0,
          .days_per_page = days_per_page > 0 ? days_per_page
                           : compact         ? 3
                                             : 4};
}

PaperSources SystemPaperSources() {
  PaperSources sources;
  if (const char* variable = std::getenv("PAPERSIZE"); variable != nullptr && *variable != '\0') {
    sources.variable = variable;
  }
  const char* conf = std::getenv("PAPERCONF");
  sources.file = ReadSmallFile(conf != nullptr && *conf != '\0' ? conf : "/etc/papersize");
  if (const locale_t locale = newlocale(LC_PAPER_MASK, "", nullptr); locale != nullptr) {
    // glibc gives the numbers in the place of the pointer.
    sources.locale_width =
        static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, locale)));
    sources.locale_height =
        static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, locale)));
    freelocale(locale);
  }
  return sources;
}

}  // namespace velm::pdf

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

Paper PaperOf(const Sheet& sheet) { return {std::string(sheet.name), sheet.width, sheet.height}; }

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

}  // namespace

std::optional<Paper> PaperNamed(std::string_view name) {
  for (const Sheet& sheet : kSheets) {
    if (name.size() != sheet.name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size(); ++i) same = same && Lower(name[i]) == sheet.name[i];
    if (same) return PaperOf(sheet);
  }
  return std::nullopt;
}

Paper ChoosePaper(const PaperSources& sources) {
  if (sources.variable) {
    if (auto paper = PaperNamed(*sources.variable)) return *paper;
  }
  if (sources.file) {
    if (auto paper = PaperNamed(FileName(*sources.file))) return *paper;
  }
  for (const Sheet& sheet : kSheets) {
    if (sheet.width_mm == sources.locale_width && sheet.height_mm == sources.locale_height) {
      return PaperOf(sheet);
    }
  }
  return PaperOf(kSheets[0]);
}

PlannerSheet SheetOf(const Paper& paper, int days_per_page) {
  const bool compact = paper.height < 700;
  const double margin = (compact ? 10.0 : 12.7) * kMillimetre;
  return {.width = paper.width,
          .height = paper.height,
          .margin_left = margin,
          .margin_right = margin,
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

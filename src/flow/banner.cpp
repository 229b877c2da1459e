#include "flow/banner.h"

#include <array>
#include <string>
#include <string_view>

namespace velm {
namespace {

constexpr std::string_view kEdge = "*";

// The four 56-character texts, each with its own trailing blanks.
constexpr std::string_view kLabel = ">>>>>>>>>>>>>>>>>>>>>MOBRILTON<<<<<<<<<<<<<<<<<<<<<<<<< ";
constexpr std::string_view kFirstDescription =
    "VELM -- Produces an ASCII CALENDAR and JOURNAL TEMPLATE ";
constexpr std::string_view kSecondDescription =
    "That can be loaded into a word processor to serve as  a ";
constexpr std::string_view kThirdDescription =
    "Personal Information Manager, Diary, To-do List,  ETC.  ";

std::string FullLine() { return std::string(80, '*'); }

std::string EmptyLine() { return std::string(kEdge) + std::string(78, ' ') + std::string(kEdge); }

// Edge, 10 blanks, the text, 12 blanks, edge: the text stands in columns 12-67.
std::string TextLine(std::string_view text) {
  return std::string(kEdge) + std::string(10, ' ') + std::string(text) + std::string(12, ' ') +
         std::string(kEdge);
}

}  // namespace

void ShowBanner(Runtime& rt) {
  SetCursor(rt.console, 1, 1);
  const std::array<std::string, 9> lines = {
      FullLine(),
      EmptyLine(),
      TextLine(kLabel),
      EmptyLine(),
      TextLine(kFirstDescription),
      TextLine(kSecondDescription),
      TextLine(kThirdDescription),
      EmptyLine(),
      FullLine(),
  };
  // Each 80-character line fills its row: the wrap is pending after column
  // 80, and the line end moves to the next row only once.
  for (const std::string& line : lines) PrintText(rt, line, Separator::kEnd);
}

}  // namespace velm

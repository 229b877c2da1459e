/*
 * Looks messages up through gettext, and makes sure before each lookup that the locale categories
 * and the catalog folder have been set.
 */
#include "language/messages.h"

#include <libintl.h>
#include <locale.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "host/program_path.h"
#include "language/catalog.h"

namespace velm {
namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Sets the categories gettext reads and binds velm's domain, once.
void BindCatalogs() {
  static const bool bound = [] {
    setlocale(LC_MESSAGES, "");
    setlocale(LC_CTYPE, "");
    for (const std::string& folder : LocaleFolders(ProgramPath())) {
      // Only the first folder that exists is bound; with none, gettext keeps its default folder.
      if (IsFolder(folder)) {
        bindtextdomain(std::string(kTextDomain).c_str(), folder.c_str());
        break;
      }
    }
    return true;
  }();
  (void)bound;
}

}  // namespace

const char* Translate(const char* message) {
  BindCatalogs();
  return dgettext(std::string(kTextDomain).c_str(), message);
}

std::string Translate(const char* message, std::initializer_list<std::string_view> values) {
  return FillMessage(Translate(message), values);
}

std::string ErrorReason(int error) {
  // strerror words its text by LC_MESSAGES, which may not be set yet if no message was translated
  // before.
  BindCatalogs();
  return std::strerror(error);
}

}  // namespace velm

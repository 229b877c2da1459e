// The calendar reader's messages through the real velm under a German or
// French environment: the faults that stop the run (a missing file, a
// broken line, a file cut short) and the events left out speak the
// language the output file's errors speak, in the documents and in the
// dialogue; with LANG=C they stay as they were.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <string.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "support/locales.h"
#include "support/scratch.h"
#include "support/velm_run.h"

namespace velm {
namespace {

// The C library's reason for an errno value in a locale, as velm's own
// file errors give it.
std::string ReasonIn(const char* locale, const char* language, int error) {
  const locale_t l = newlocale(LC_ALL_MASK, locale, nullptr);
  if (l == nullptr) return {};
  setenv("LANGUAGE", language, 1);
  std::string reason = strerror_l(error, l);
  unsetenv("LANGUAGE");
  freelocale(l);
  return reason;
}

TEST(CalendarMessages, FollowTheLanguageOfVelmsMessages) {
  const testing::ScratchDir dir;
  std::ofstream(dir / "broken.ics", std::ios::binary)
      << "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:2027062T9999999\r\nEND:VEVENT\r\n";
  std::ofstream(dir / "cut.ics", std::ios::binary) << "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n";
  std::ofstream(dir / "zone.ics", std::ios::binary)
      << "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;TZID=Mars/Base:20260105T100000\r\n"
         "SUMMARY:Dentist\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  struct Language {
    const char* locale;
    const char* language;
    std::string broken;  // what each file gives, after "velm: FILE..."
    std::string cut;
    std::string zone;
  };
  const std::vector<Language> languages = {
      {"C.UTF-8", "", ":3: DTSTART: 2027062T9999999 is no real date or time",
       ":2: the file ends inside the VEVENT begun on line 2",
       ":2: the event 'Dentist' is left out: its time zone 'Mars/Base' is neither in the file nor "
       "in the system's"},
      {"de_DE.UTF-8", "de",
       ":3: DTSTART: 2027062T9999999 ist kein echtes Datum und keine echte Uhrzeit",
       ":2: die Datei endet innerhalb des in Zeile 2 begonnenen VEVENT",
       ":2: das Ereignis 'Dentist' wird weggelassen: seine Zeitzone 'Mars/Base' ist weder in der "
       "Datei noch in denen des Systems"},
      {"fr_FR.UTF-8", "fr",
       ":3: DTSTART : 2027062T9999999 n’est pas une vraie date ni une vraie heure",
       ":2: le fichier se termine dans le VEVENT commencé à la ligne 2",
       ":2: l’événement 'Dentist' est omis : son fuseau horaire 'Mars/Base' n’est ni dans le "
       "fichier ni dans ceux du système"},
  };
  const std::string velm = testing::ShellQuote(testing::kVelmBinary);
  for (const Language& l : languages) {
    SCOPED_TRACE(l.locale);
    if (std::string(l.locale) != "C.UTF-8") VELM_REQUIRE_LOCALE(l.locale);
    const std::string env = std::string("env LC_ALL=") + l.locale + " LANGUAGE=" + l.language +
                            " TZ=UTC timeout -s KILL 60 " + velm;
    const std::string missing = ReasonIn(l.locale, l.language, ENOENT);
    struct Case {
      std::string arguments;
      int status;
      std::string err;
    };
    const std::vector<Case> cases = {
        {"--events=missing.ics 1 2026 -o out.txt", 1, "velm: missing.ics: " + missing + "\n"},
        {"--events=broken.ics 1 2026 -o out.txt", 1, "velm: broken.ics" + l.broken + "\n"},
        {"--events=cut.ics 1 2026 -o out.txt", 1, "velm: cut.ics" + l.cut + "\n"},
        {"--events=zone.ics 1 2026 -o out.txt", 0, "velm: zone.ics" + l.zone + "\n"},
        // The dialogue checks the files before it starts, and names what
        // its page left out after it ends.
        {"--events=broken.ics < keys > /dev/null", 1, "velm: broken.ics" + l.broken + "\n"},
        {"--events=zone.ics < keys > /dev/null", 0, "velm: zone.ics" + l.zone + "\n"},
    };
    std::ofstream(dir / "keys", std::ios::binary) << "1\r2026\rF.TXT\r";
    for (const Case& c : cases) {
      SCOPED_TRACE(c.arguments);
      const testing::VelmOutcome run = testing::RunShell(dir.path(), env + " " + c.arguments);
      EXPECT_EQ(run.status, c.status);
      EXPECT_EQ(run.err, c.err);
    }
  }
}

}  // namespace
}  // namespace velm

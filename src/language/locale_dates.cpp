/*
 * Wraps the dates module's C table in a shared object. Open finds the table in the module folders,
 * has it make the locale's formatters and hands both to a LocaleDates, whose destructor gives the
 * formatters back through the same table. Failures to open come back as text, while a failed
 * format throws through Checked.
 */
#include "language/locale_dates.h"

#include <array>
#include <stdexcept>

#include "host/program_path.h"
#include "modules/module.h"

namespace velm {
namespace {

// Room for the longest full date of any locale, many times over.
constexpr std::size_t kTextSize = 512;

std::string Checked(long length, const std::array<char, kTextSize>& out) {
  // A negative length means out holds the reason, NUL-terminated, in place of a date.
  if (length < 0) throw std::runtime_error(std::string("ICU: ") + out.data());
  return std::string(out.data(), static_cast<std::size_t>(length));
}

}  // namespace

LocaleDates::Opened LocaleDates::Open(const std::string& locale) {
  return Open(locale, ModuleFolders(ProgramPath()));
}

LocaleDates::Opened LocaleDates::Open(const std::string& locale,
                                      const std::vector<std::string>& module_folders) {
  const OpenedTable<DatesInterface> module = OpenModuleTableIn<DatesInterface>(
      module_folders, kDatesModule, kDatesInterfaceVersion, kDatesPackage);
  if (module.table == nullptr) return {nullptr, module.error};
  const DatesInterface* interface = module.table;
  std::array<char, kTextSize> error{};
  LocaleDateFormatters* formatters = interface->open(locale.c_str(), error.data(), error.size());
  if (formatters == nullptr) {
    return {nullptr, "locale '" + locale + "': no date patterns (" + error.data() + ")"};
  }
  // The constructor is private, so make_shared could not call it; from here the shared object owns
  // the formatters.
  return {std::shared_ptr<const LocaleDates>(new LocaleDates(interface, formatters)), {}};
}

LocaleDates::~LocaleDates() { interface_->close(formatters_); }

std::string LocaleDates::FullDate(int year, int month, int day) const {
  std::array<char, kTextSize> out{};
  return Checked(interface_->full_date(formatters_, year, month, day, out.data(), out.size()), out);
}

std::string LocaleDates::MonthYear(int year, int month) const {
  std::array<char, kTextSize> out{};
  return Checked(interface_->month_year(formatters_, year, month, out.data(), out.size()), out);
}

}  // namespace velm

// Locales for the tests that read names from one: whether the system has
// it, and a skip that says so outside CI (under CI=true a missing locale is
// a failure: .ci/run generates de_DE.UTF-8 and fr_FR.UTF-8).
#pragma once

#include <gtest/gtest.h>
#include <locale.h>

#include <string>

#include "support/scratch.h"

namespace velm::testing {

inline bool LocaleInstalled(const std::string& name) {
  const locale_t locale = newlocale(LC_TIME_MASK, name.c_str(), nullptr);
  if (locale == nullptr) return false;
  freelocale(locale);
  return true;
}

}  // namespace velm::testing

// Skips the test when the locale is not installed (fails under CI=true).
#define VELM_REQUIRE_LOCALE(name)                                                           \
  do {                                                                                      \
    if (!::velm::testing::LocaleInstalled(name)) {                                          \
      if (::velm::testing::UnderCi()) FAIL() << "locale " << (name) << " is not installed"; \
      GTEST_SKIP() << "locale " << (name) << " is missing (scripts/make-test-locales)";     \
    }                                                                                       \
  } while (false)

// The same for a program the test runs.
#define VELM_REQUIRE_PROGRAM(program, package)                                              \
  do {                                                                                      \
    if (!::velm::testing::ProgramInPath(program)) {                                         \
      if (::velm::testing::UnderCi()) FAIL() << program " is not installed";                \
      GTEST_SKIP() << program " is not installed (scripts/install-deps test: " package ")"; \
    }                                                                                       \
  } while (false)

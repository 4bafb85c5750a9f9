// A locale that writes decimal commas, for the tests of numbers that must keep their point.
#pragma once

#include <clocale>
#include <string>

namespace vornelle::test {

// Switches LC_NUMERIC to German for as long as it lives, and back after. `ok` is false when
// the system has no such locale (scripts/setup-packages makes de_DE.UTF-8 on Linux; Wine may
// have none).
class CommaLocale {
 public:
  CommaLocale() {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    saved_ = old ? old : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"})
      if (std::setlocale(LC_NUMERIC, name)) {
        ok = true;
        break;
      }
  }
  ~CommaLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  bool ok = false;

 private:
  std::string saved_;
};

}  // namespace vornelle::test

// Fails on Linux, where the locale is part of the test set-up; skips on Windows, whose C
// library (under Wine in the tests) need not have it.
#ifdef _WIN32
#define REQUIRE_COMMA_LOCALE(locale) \
  if ((void)(locale), true) GTEST_SKIP() << "the comma locale is tested on Linux"
#else
#define REQUIRE_COMMA_LOCALE(locale) \
  ASSERT_TRUE((locale).ok) << "no de_DE.UTF-8 locale: scripts/setup-packages makes it"
#endif

// A numeric locale that writes decimals with a comma, as many users' locales do, for the tests of
// number texts that must read and write a point whatever the process's locale. It is made with
// localedef in a folder of its own; where that cannot be done the test is skipped.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/os/child_process.h"
#include "test_dir.h"

class CommaLocale {
 public:
  CommaLocale() {
    setenv("LOCPATH", dir_.path().c_str(), 1);
    platform::os::ChildProcess make = platform::os::ChildProcess::Start(
        "localedef", {"-i", "de_DE", "-f", "UTF-8", dir_ / "de_DE.UTF-8"}, {.quiet = true});
    active_ = make.Wait().Succeeded() && std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  }
  ~CommaLocale() {
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
  }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  // False when this machine cannot make the locale.
  bool active() const { return active_; }

 private:
  TestDir dir_;
  bool active_ = false;
};

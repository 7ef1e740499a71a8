/*
 * Checks what the three libraries print through the shared console: which lines a level lets
 * through, how long a line may be, and that the print hook can be replaced. Levels and hooks are
 * global to each library, so they last beyond the call that sets them.
 */
#include "ir/fixtures.hpp"

namespace talov7::test {
namespace {

using testing::MatchesRegex;

TEST(Diagnostics, TheLevelChoosesTheLinesOfOneLibrary) {
  ConsoleCapture console;
  // Provokes a debug line and an error from the first library and one error from each of the
  // others, in that order.
  const auto speak = [&] {
    vadozaess::check_stretch_param({.enable = 0});
    vadozaess::check_stretch_param({.enable = 2});
    rirudov::y14_to_y8(nullptr, 1, nullptr);
    ruzuze::distance_calculate(0);
    return console.take();
  };
  const std::string place = "\\[auto_gain.cpp:[0-9]+/check_stretch_param\\] ";
  const std::string debug = "libvadozaess debug " + place + "stretch disabled\n";
  const std::string error = "libvadozaess error " + place + "error parameter:stretch_param.enable\n";

  EXPECT_EQ(speak(), "");
  vadozaess::vadoza_log_register(0);
  EXPECT_THAT(speak(), MatchesRegex(debug + error));
  vadozaess::vadoza_log_register(1);
  EXPECT_THAT(speak(), MatchesRegex(error));
  // Going back to 0 first makes the library talk again, so the silence must come from the level
  // under test.
  for (const int level : {2, -1}) {
    vadozaess::vadoza_log_register(0);
    vadozaess::vadoza_log_register(level);
    EXPECT_EQ(speak(), "");
  }
  // The first library is still silent at -1, so just two lines are expected.
  rirudov::rirudov_log_register(1);
  ruzuze::ruzuze_log_register(1);
  EXPECT_THAT(speak(), MatchesRegex("librirudov error .* data is NULL\nlibruzuze error .* x is invalid\n"));
}

TEST(Diagnostics, LongLinesAreCut) {
  ConsoleCapture console;
  ruzuze::ruzuze_error_info("%s\n", std::string(300, 'x').c_str());
  // The cut takes the line's newline too.
  EXPECT_EQ(console.take(), std::string(199, 'x'));
}

TEST(Diagnostics, EachLibraryNamesItsVersion) {
  EXPECT_STREQ(rirudov::rirudov_version(), "librirudov 0.3.0");
  EXPECT_STREQ(vadozaess::vadoza_version(), "libvadozaess 0.8.1");
  EXPECT_STREQ(ruzuze::ruzuze_version(), "libruzuze 0.12.0 alpha");
}

const char* lastFormat = nullptr;

// A plain function pointer carries no state, so the format goes to a global. The arguments are
// ignored, and the test sees the placeholders unfilled.
void rememberFormat(const char* format, ...) {
  lastFormat = format;
}

TEST(Diagnostics, AHostCanInstallItsOwnHook) {
  rirudov::rirudov_error_print = rememberFormat;
  rirudov::rgb_to_bgr(nullptr, 1, nullptr);
  EXPECT_STREQ(lastFormat, "librirudov error [%s:%d/%s] data is NULL\n");
}

}  // namespace
}  // namespace talov7::test

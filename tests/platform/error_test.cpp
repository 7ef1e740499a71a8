/*
 * Checks how localizedDescription joins an error's name, code and entries into one line, by
 * comparing a table of errors with the exact text expected.
 */
#include "talov7/platform/error.hpp"

#include <gmock/gmock.h>

namespace talov7::test {
namespace {

// A host that prints only the description still learns the cause, whichever entry holds it.
TEST(Error, TheDescriptionCarriesTheCause) {
  // A description is followed by the failure reason if that says something new, and otherwise by
  // the code. Without a description the name and code come first, then the reason, then info: code
  // 5 has both of these, and info is left out.
  const struct {
    Error error;
    const char* description;
  } cases[] = {
      {{"Calibration Error", -101, {{"info", "no low point has been measured"}}},
       "Calibration Error (error -101): no low point has been measured"},
      {{"Kit", 3, {{"description", "It failed."}, {"failureReason", "It is streaming."}}},
       "It failed. It is streaming."},
      {{"Kit", 4, {{"description", "Session is not opened."}, {"failureReason", "Session is not opened."}}},
       "Session is not opened. (error 4)"},
      {{"Kit", 64, {{"description", "Unknown error."}, {"failureReason", "Unknown error."}}},
       "Unknown error. (error 64)"},
      {{"Kit", 80, {{"description", "Unknown error."}}}, "Unknown error. (error 80)"},
      {{"Kit", 5, {{"failureReason", "the camera is gone"}, {"info", "ignored"}}},
       "Kit (error 5): the camera is gone"},
      {{"flash read data invalid", -1010, {}}, "flash read data invalid (error -1010)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.localizedDescription(), c.description);
}

}  // namespace
}  // namespace talov7::test

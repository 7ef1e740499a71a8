#pragma once

// The ISP's records, built as a set-up builds them, for the tests of single modules and stages.

#include <gmock/gmock.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/harness.hpp"
#include "isp/stages/stage.hpp"

namespace talov7::test {

using Samples = std::vector<std::uint16_t>;

/// The end of a chain, which notes what reaches it.
class EndStage final : public isp::TQISPPipline {
 public:
  explicit EndStage(isp::StageContext& context) : TQISPPipline(context, "EndStage") {}

  int frames = 0;

 private:
  Outcome work() override {
    ++frames;
    return Outcome::passed;
  }
};

class IspTest : public testing::Test {
 protected:
  IspTest();
  ~IspTest() override;

  /// Builds the records for an image with this configuration file, in high gain. The sensor frame is the
  /// image itself, unless `context.configer` has been given a frame size. No table file exists until it is
  /// written.
  void setUpRecords(int width, int height, std::string_view json = "{}");

  /// The text of the bundle's configuration file for a gain.
  static std::string shippedJson(bool gainHigh = true);

  /// Writes a file, such as `context.configer.kt_path`, from a vector, an array or a string.
  template <typename Contiguous>
  static void writeFile(const Path& path, const Contiguous& values) {
    ASSERT_TRUE(files::replace(path, bytesOf(values)));
  }

  /// The image in a frame buffer, and the other way round.
  static Samples imageIn(const std::uint16_t* buffer);
  static void fill(std::uint16_t* buffer, const Samples& samples);

  /// Runs one stage, with `end` behind it, on `input` if that is given.
  int run(isp::TQISPPipline& stage, std::uint16_t* input = nullptr);

  /// The same while a calibration holds `flag` up, which takes `step` on the parked frame. The stage must
  /// offer it.
  int runWithCalibration(isp::TQISPPipline& stage, isp::CalibrationFlag& flag,
                         const std::function<void()>& step, std::uint16_t* input = nullptr);

  /// The samples of a file of the debug data fetch; empty when there is none.
  Samples dumped(const std::string& name) const;

  isp::StageContext context;
  EndStage end{context};
};

/// `count` samples from `first` on, `step` apart.
Samples ramp(std::size_t count, int first = 0, int step = 1);

/// A drift offset table that adds `offset` at every focal-plane temperature that the tests reach. A camera's
/// table is never flat, and a flat one is refused, so its last entry differs.
Samples neutralOffsets(int offset);

/// Sets a parameter from a value, and gets one; a failure fails the test.
template <typename T, typename Set>
void setParam(Set set, isp::isp_module_handle_t& handle, std::uint32_t id, T value) {
  EXPECT_EQ(set(&handle, id, &value), 0) << "id " << id;
}

template <typename T, typename Get>
T getParam(Get get, isp::isp_module_handle_t& handle, std::uint32_t id) {
  T value{};
  EXPECT_EQ(get(&handle, id, &value), 0) << "id " << id;
  return value;
}

}  // namespace talov7::test

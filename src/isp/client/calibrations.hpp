#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "isp/client/user_files.hpp"
#include "isp/stages/stage.hpp"

namespace talov7::isp {

/// What a procedure leaves for the calibration queue to do once the frames run again.
struct CalibrationResult {
  /// A copy of a new table, the file that is to hold it (nothing when its folder cannot be made), and the
  /// checks that it must pass to be saved.
  struct Table {
    std::string name;
    /// Where it is saved; with `whyNoFile`, where it would be had its folder been made.
    Path file;
    Data content;
    TableKind kind;
    std::string whyNoFile = {};  ///< Why its folder could not be made, when it could not.
  };

  bool success = false;
  std::vector<Table> tables = {};  ///< Saved together or not at all.
  /// Gives the ISP back the tables that it had before, for when the new ones cannot be saved. Under the
  /// `StateLock`, on the same set-up.
  std::function<void()> undo = {};
  /// The files only cache the tables, which serve as measured whether or not the save succeeds.
  bool filesAreCaches = false;
  /// Why it failed, in words for the host; empty where the procedure does not know.
  std::string failure = {};

  /// A failure for `why`.
  static CalibrationResult failed(std::string why) { return {.failure = std::move(why)}; }
};

/// The calibration procedures. Each is called on the calibration queue, on an ISP that is set up, under the
/// `StateLock`, which it lets go of only to wait. So no frame ever sees half a table.
class Calibrations {
 public:
  Calibrations(StageContext& context, const UserFiles& userFiles)
      : context_(context), userFiles_(userFiles) {}

  /// Forgets the measurements of the previous set-up.
  void reset();

  enum class Scene { low, high };

  CalibrationResult averageScene(Scene scene);
  CalibrationResult calculateGains();
  CalibrationResult measureOffsets();
  CalibrationResult findOffsetCodes();
  CalibrationResult findDeadPixels();
  CalibrationResult markDeadPixel(std::uint16_t row, std::uint16_t column);
  CalibrationResult measureHousing();
  CalibrationResult singlePoint(float celsius);
  CalibrationResult doublePoint(Scene scene, float celsius);

  /// Makes a `measureOffsets` that has taken a frame end at its next one.
  void cutOffsetsShort();

 private:
  using Session = CalibrationHandOver::Session;

  /// Runs `step` on one frame and gives the table that it has changed.
  CalibrationResult onOneFrame(CalibrationFlag& flag, const std::function<int()>& step,
                               CalibrationResult::Table (*table)(const Path& file), const Path& file,
                               std::function<void()> undo, bool fileIsCache);

  /// A table of the user calibration folder.
  CalibrationResult::Table userTable(const char* name, Data content, TableKind kind) const;

  /// Takes the frames of one point of the second calibration; why not, when they do not come.
  std::optional<std::string> averageBlackbody();
  CalibrationResult installDrift(const std::uint16_t* kt, const std::int16_t* bt);

  StageContext& context_;
  const UserFiles& userFiles_;
  bool hasLowScene_ = false;
  bool hasHighScene_ = false;
  int bcalibration_frame_cnt = 0;
  bool offsetsCutShort_ = false;
};

}  // namespace talov7::isp

/*
 * Looks for a hot spot by comparing two frames: saturated pixels of the first are joined into
 * regions, and each round enough region is then measured in the second. `sd_init` creates the one
 * detector, and the other `sd_` functions reach it under the `StateLock`. A check goes down the
 * rows once: `scanRow` finds runs, `update_info` attaches them to regions, and
 * `update_region_info` completes the row above and has ended regions judged. Settings belong to
 * the detector, so they must be made after `sd_init` and are lost when it is called again.
 */
#include "talov7/isp/sensor/hot_spot.hpp"

#include <array>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

#include "isp/core/memory.hpp"
#include "isp/core/samples.hpp"
#include "isp/core/state_lock.hpp"
#include "platform/immortal.hpp"
#include "talov7/platform/console.hpp"

namespace talov7::isp {
namespace {

/// Columns or rows, both ends included.
struct Extent {
  int first = 0;
  int last = 0;
};

/// Joins the saturated runs of each row into regions, and judges each region in the row after its last.
class SD {
 public:
  /// The one detector; null before the first `init`. Guarded by the `StateLock`.
  static std::unique_ptr<SD>& ptr() {
    static Immortal<std::unique_ptr<SD>> detector;
    return *detector;
  }

  static void init(int height, int width);

  // The label buffer has two extra rows and columns for the ring of zeros, and it may fail to
  // allocate, which `init` checks before it publishes the detector.
  SD(int height, int width)
      : height_(height), width_(width), labels_(static_cast<std::size_t>(height + 2) * (width + 2)) {}

  void setAreaCirParam_(const std::string& key, float value) { circularity_[key] = value; }
  void setRectValidateAreaParam_(const std::string& key, std::uint32_t value) { rectangle_[key] = value; }
  void setEdgeDropIntensityParam_(const std::string& key, float value) { edgeDrop_[key] = value; }
  void setSaturation(int threshold) { saturation_ = threshold; }

  int check_(const std::uint16_t* frame, const std::uint16_t* secondFrame);

 private:
  using Label = std::uint32_t;

  // Labels are positions in `regions_` plus one, so this also bounds the labels of one check.
  static constexpr std::size_t kMaxRegions = 10000;

  struct Run {
    Extent columns;
    Label label = 0;
    bool continued = false;  ///< A run of the next row has taken the label over.
  };

  /// A label passes to one run of the next row at most, so a region has exactly one run in each of its rows.
  struct Region {
    int top = 0;
    Extent columns;
    std::vector<Extent> runs = {};
    std::uint32_t area = 0;
    std::uint32_t perimeter = 0;
  };

  void scanRow(const std::uint16_t* samples, Extent columns, int row);
  void update_info(Extent columns, int row);
  int update_region_info(int row, const std::uint16_t* secondFrame);
  int object_detect(const std::uint16_t* secondFrame);
  float medianEdgeDrop(const Region& region, const std::uint16_t* secondFrame);

  Region& regionOf(Label label) { return regions_[label - 1]; }

  /// The labels have a ring of zeros around them, so columns and rows start at −1.
  Label& labelAt(int column, int row) const {
    // With a width of 4 a row takes 6 entries: column −1 of row −1 is entry 0, and column 0 of row
    // 0 is entry 7. The ring lets the neighbour test run at the frame's edges without bounds
    // checks.
    return labels_[static_cast<std::size_t>(row + 1) * (width_ + 2) + column + 1];
  }

  int height_;
  int width_;
  int saturation_ = kY14Max;
  // Despite their names, these two bound the circularity, not an area.
  std::map<std::string, float> circularity_ = {{"minArea", 1.0F}, {"maxArea", 1.5F}};
  std::map<std::string, std::uint32_t> rectangle_ = {
      {"X1", 0}, {"X2", INT32_MAX}, {"Y1", 0}, {"Y2", INT32_MAX}};
  std::map<std::string, float> edgeDrop_ = {
      {"gapThresh", 9000.0F}, {"cntThresh", 0.1F}, {"d1", 0.0F}, {"d2", 5.0F}, {"d", 30.0F}};

  // The state of one check.
  Buffer<Label> labels_;
  std::vector<Run> previousRuns_;
  std::vector<Run> currentRuns_;
  std::vector<Region> regions_;
};

void SD::init(int height, int width) {
  // The old detector goes first, so its memory is free before the new one is allocated, and a size
  // that is refused leaves no detector at all. `sd_check` then answers `kNoHotSpot`, and the
  // setters do nothing.
  ptr().reset();
  if (std::min(height, width) < 1 || std::max(height, width) > UINT16_MAX) return;
  auto detector = std::make_unique<SD>(height, width);
  if (detector->labels_) ptr() = std::move(detector);
}

/// The part of `first` to `last` that lies below `length`; it ends before it starts when there is none.
Extent within(std::uint32_t first, std::uint32_t last, int length) {
  // With a length of 640, 0 to `INT32_MAX` becomes 0 to 639, while 700 to 800 becomes 640 to 639,
  // over which the loops run zero times. The length must be at least 1, which `init` ensures.
  return {static_cast<int>(std::min<std::uint32_t>(first, length)),
          static_cast<int>(std::min<std::uint32_t>(last, length - 1))};
}

int SD::check_(const std::uint16_t* frame, const std::uint16_t* secondFrame) {
  if (frame == nullptr || secondFrame == nullptr) return kHotSpotBadInput;
  if (rectangle_["X1"] > rectangle_["X2"] || rectangle_["Y1"] > rectangle_["Y2"]) return kHotSpotBadInput;
  const Extent columns = within(rectangle_["X1"], rectangle_["X2"], width_);
  const Extent rows = within(rectangle_["Y1"], rectangle_["Y2"], height_);

  // Labels start again at 1 in each check, so those of the last frame would be taken for regions
  // of this one if they stayed.
  std::fill_n(labels_.data(), labels_.size(), 0);
  int result = kNoHotSpot;
  // The row must be scanned before `update_region_info` runs, because that needs the new labels to
  // finish the row above. The first result other than `kNoHotSpot` ends the check.
  for (int row = rows.first; row <= rows.last && result == kNoHotSpot; ++row) {
    scanRow(frame + static_cast<std::size_t>(row) * width_, columns, row);
    result = update_region_info(row, secondFrame);
  }
  // An early end leaves runs and regions behind; kept, they would join the first row of the next
  // check.
  previousRuns_.clear();
  regions_.clear();
  return result;
}

/// Saturated pixels that follow a run after a gap of one start no run of their own. They extend it only if
/// they reach the end of the row.
void SD::scanRow(const std::uint16_t* samples, Extent columns, int row) {
  enum class State { outside, inRun, gap };
  State state = State::outside;
  Extent run;
  for (int column = columns.first; column <= columns.last; ++column) {
    if (samples[column] >= saturation_) {
      if (state == State::outside) {
        run.first = column;
        state = State::inRun;
      }
      // With columns 3 and 4 saturated, 5 not and 6 saturated again, the run is 3 to 4 if column 7
      // lies below the threshold. If 6 is the last column scanned, the run becomes 3 to 6 and
      // takes column 5 in.
      if (state == State::inRun || column == columns.last) run.last = column;
    } else if (state == State::inRun) {
      state = State::gap;
    } else if (state == State::gap) {
      update_info(run, row);
      state = State::outside;
    }
  }
  if (state != State::outside) update_info(run, row);
}

// Gives a run the label of the first run above that shares a column with it and has not been
// continued yet, or else a new region. When a region forks, its leftmost branch keeps the label
// and the other starts afresh; when two regions meet, the left one goes on and the other ends.
void SD::update_info(Extent columns, int row) {
  // Touching at a corner is not enough: a run over columns 4 to 9 is continued by 9 to 12, but not
  // by 10 to 12.
  const auto above = std::find_if(previousRuns_.begin(), previousRuns_.end(), [columns](const Run& run) {
    return !run.continued && run.columns.first <= columns.last && run.columns.last >= columns.first;
  });
  Label label = 0;
  if (above != previousRuns_.end()) {
    above->continued = true;
    label = above->label;
  } else {
    // At the limit the run is dropped: it gets no label, so it neither counts towards a region nor
    // is judged.
    if (regions_.size() == kMaxRegions) return;
    regions_.push_back({.top = row, .columns = columns});
    label = static_cast<Label>(regions_.size());
  }
  currentRuns_.push_back({columns, label});

  const int length = columns.last - columns.first + 1;
  std::fill_n(&labelAt(columns.first, row), length, label);
  // Taken only now, because adding a region above may move the others in memory.
  Region& region = regionOf(label);
  region.area += length;
  region.runs.push_back(columns);
  region.columns = {std::min(region.columns.first, columns.first),
                    std::max(region.columns.last, columns.last)};
}

int SD::update_region_info(int row, const std::uint16_t* secondFrame) {
  // Only now are all the neighbours of the row above known.
  const int y = row - 1;
  for (const Run& run : previousRuns_) {
    for (int x = run.columns.first; x <= run.columns.last; ++x) {
      const bool inner = labelAt(x - 1, y) == run.label && labelAt(x + 1, y) == run.label &&
                         labelAt(x, y - 1) == run.label && labelAt(x, y + 1) == run.label;
      // The perimeter is a count of pixels with at least one of their four neighbours outside the
      // region, not a length of edges. A block of 5 by 5 has 16.
      if (!inner) ++regionOf(run.label).perimeter;
    }
  }
  // Must follow the loop, since a region that ended in row `y` has its full perimeter only then,
  // and must precede the swap, since it judges the runs of that row.
  const int result = object_detect(secondFrame);
  previousRuns_.swap(currentRuns_);
  currentRuns_.clear();
  return result;
}

int SD::object_detect(const std::uint16_t* secondFrame) {
  for (const Run& run : previousRuns_) {
    // A run that was taken over belongs to a region that is still growing.
    if (run.continued) continue;
    const Region& region = regionOf(run.label);
    const double perimeter = region.perimeter;
    // 4π · area / perimeter². As the perimeter counts pixels, small blocks come out above 1: 5 by
    // 5 gives 314.2 / 256 = 1.23, within the default limits, while 3 by 3 gives 113.1 / 64 = 1.77
    // and 10 by 10 gives 0.97, both outside. The perimeter is never zero, because the region's top
    // row has no pixel of the region above it.
    const auto circularity =
        static_cast<float>(region.area * (4 * std::numbers::pi) / (perimeter * perimeter));
    console::log("x1:%d|x2:%d|区域编号: %u", run.columns.first, run.columns.last, run.label);
    console::log("area（面积）:%u", region.area);
    console::log("round（周长）:%u", region.perimeter);
    console::log("圆度 :%g", circularity);
    if (circularity < circularity_["minArea"] || circularity > circularity_["maxArea"]) return kNoHotSpot;

    const float drop = medianEdgeDrop(region, secondFrame);
    // A small drop means that the second frame is still bright just outside the region, and that
    // is what counts as a hot spot.
    if (drop < edgeDrop_["gapThresh"]) {
      console::log("gapThresh median: %g", drop);
      return kHotSpotFound;
    }
  }
  return kNoHotSpot;
}

/// How far below saturation the second frame lies beyond the region's four ends.
float SD::medianEdgeDrop(const Region& region, const std::uint16_t* secondFrame) {
  const std::int64_t offset =
      std::int64_t{truncateTo<int>(edgeDrop_["d1"])} + truncateTo<int>(edgeDrop_["d2"]);
  enum Side { top, bottom, left, right, sideCount };
  std::array<float, sideCount> drops{};
  std::array<float, sideCount> counts{};
  const auto sample = [&](Side side, std::int64_t column, std::int64_t row) {
    // Samples beyond the frame are taken from its nearest edge pixel, so a region at the border
    // still gets a value for each side.
    const std::int64_t index = std::clamp<std::int64_t>(row, 0, height_ - 1) * width_ +
                               std::clamp<std::int64_t>(column, 0, width_ - 1);
    drops[side] += static_cast<float>(saturation_ - secondFrame[index]);
    ++counts[side];
  };

  int row = region.top;
  for (const Extent run : region.runs) {
    // The left and right ends are sampled just in the rows that reach the region's outermost
    // columns. At least one row does for each side, so no count stays zero for the division below.
    if (run.first == region.columns.first) sample(left, run.first - offset, row);
    if (run.last == region.columns.last) sample(right, run.last + offset, row);
    ++row;
  }
  for (int x = region.runs.front().first; x <= region.runs.front().last; ++x)
    sample(top, x, region.top - offset);
  // `row` has moved one past the region's last row by now, hence the −1.
  for (int x = region.runs.back().first; x <= region.runs.back().last; ++x)
    sample(bottom, x, row - 1 + offset);

  for (std::size_t side = 0; side < drops.size(); ++side) drops[side] /= counts[side];
  std::sort(drops.begin(), drops.end());
  // The median of four is the mean of the middle two, so one odd side cannot decide: 2000, 7000,
  // 8000 and 12000 give 7500.
  return (drops[1] + drops[2]) / 2;
}

}  // namespace

void sd_init(std::int32_t height, std::int32_t width) {
  const StateLock lock;
  SD::init(height, width);
}

int sd_check(const std::uint16_t* frame, const std::uint16_t* second_frame) {
  const StateLock lock;
  return SD::ptr() ? SD::ptr()->check_(frame, second_frame) : kNoHotSpot;
}

void sd_set_area_cir_param(const std::string& key, float value) {
  const StateLock lock;
  if (SD::ptr()) SD::ptr()->setAreaCirParam_(key, value);
}

void sd_set_rect_validate_area_param(const std::string& key, std::uint32_t value) {
  const StateLock lock;
  if (SD::ptr()) SD::ptr()->setRectValidateAreaParam_(key, value);
}

void sd_set_edge_drop_intensity_param(const std::string& key, float value) {
  const StateLock lock;
  if (SD::ptr()) SD::ptr()->setEdgeDropIntensityParam_(key, value);
}

void sd_set_sat_thresh(std::uint16_t threshold) {
  const StateLock lock;
  if (SD::ptr()) SD::ptr()->setSaturation(threshold);
}

}  // namespace talov7::isp

#pragma once

#include <cstdint>
#include <optional>

#include "talov7/platform/image.hpp"
#include "talov7/view/text.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// The kind of a measurement item.
enum class TQCanvasShapeType : std::uint64_t { none = 0, dot = 1, line = 2, rect = 3, circle = 4 };

/// Whether the overlay keeps one item of each kind or several.
enum class TQCanvasDrawType : std::uint64_t { single = 0, multiple = 1 };

/// The overlay's set-up. Each new item takes its values from here, so a later change reaches only the items
/// drawn after it. Main thread.
struct TQCanvasConfig {
  /// The overlay's size in points.
  std::int64_t contentWidth = 192;
  std::int64_t contentHeight = 256;

  /// The items' outlines; the width is in points.
  ui::Color borderColor = ui::colors::white;
  std::int64_t borderWidth = 1;

  ui::Color labelColor = ui::colors::red;
  ui::Font labelFont = ui::Font::system(12);

  /// Kept for the host, which makes the markers; the overlay does not read them.
  ui::Color minTempColor = ui::colors::blue;
  ui::Color maxTempColor = ui::colors::red;

  /// A dot's diameter in points.
  double tempPointRadius = 3;

  /// The thermal image's size in pixels. The host must set it: while it is 0, every line and rectangle is
  /// too small to be kept.
  std::int64_t imageWidth = 0;
  std::int64_t imageHeight = 0;

  /// Shows no result tables.
  bool disableMeasureResultView = false;

  /// Shown for each dot in place of its ring.
  std::optional<Image> dotIconImage;

  /// Names items by their custom names alone.
  bool enableCustomTagName = false;
};

}  // namespace talov7
#pragma GCC visibility pop

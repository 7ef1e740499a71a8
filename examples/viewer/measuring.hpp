#pragma once

// The host's part in measuring: from an item's place to the client's queries, and back into the item.

#include <optional>

#include <talov7/client/measure_response.hpp>
#include <talov7/widgets/canvas/items.hpp>

#include "style.hpp"

namespace viewer {

/// A picture and its temperature map, both turned as the user sees them.
struct Frame {
  Image image;
  Data temperatures;
};

/// In °C.
struct SceneTemperatures {
  float highest = 0;
  float center = 0;
  float lowest = 0;
};

std::optional<SceneTemperatures> measureScene(const Frame& frame);

/// Writes the temperatures under the item into it, in the user's unit and language.
void measure(TQCanvasItemBase& item, const Frame& frame);

}  // namespace viewer

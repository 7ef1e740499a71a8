#pragma once

#include "measuring.hpp"

namespace viewer {

/// The scene's highest, central and lowest temperature. The outer two light up while their alarm is due.
class Readouts : public ui::View {
 public:
  static constexpr Size kSize{296, 84};

  Readouts();

  void show(const std::optional<SceneTemperatures>& scene);

 private:
  class Tile;

  std::shared_ptr<Tile> highest_;
  std::shared_ptr<Tile> center_;
  std::shared_ptr<Tile> lowest_;
};

}  // namespace viewer

#pragma once

#include <optional>

#include <talov7/widgets/isotherm/isother.hpp>

#include "measuring.hpp"

namespace viewer {

/// The isotherm slider, tied to the scene's range and to the client's display limits. A handle at the end of
/// the bar sets no limit, and stays at that end when the scene changes.
class Isotherm : public ui::View {
 public:
  Isotherm();

  void show(const SceneTemperatures& scene);
  void setPalette(TQPseudoMode mode) { slider_->updateMode(mode); }

 private:
  void picked(float lowest, float highest);
  void applyLimits() const;

  const std::shared_ptr<TQIsotherView> slider_ = TQIsother::isother()->createIsotherView().isotherView();

  /// In °C, so that they outlast a change of the unit.
  std::optional<float> lowerLimit_;
  std::optional<float> upperLimit_;

  /// The slider reports our own writes as it does the user's drags.
  bool writing_ = false;
};

}  // namespace viewer

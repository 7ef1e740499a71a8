/*
 * Ties the slider to the scene's range and passes the chosen limits to the client. show() rewrites
 * the bar and both handles for a new scene, while picked() turns a handle's move into limits; both
 * end in applyLimits(). The limits are kept in °C and converted on the way to the slider and the
 * client.
 */
#include "isotherm.hpp"

#include <limits>

#include <talov7/client/client.hpp>

namespace viewer {

Isotherm::Isotherm() {
  slider_->pinToSuperview({28, 0, 4, -10});
  addSubview(slider_);
  const auto title = addLabel(*this, {}, ui::Font::system(12), kStageInk, ui::TextAlignment::center);
  setText(*title, {"Isotherm", "等温尺"});
  setLayoutHandler([title](ui::View& view) { title->setFrame({0, 12, view.bounds().width, 18}); });

  // The readouts show the scene's range already.
  slider_->maxTempLabel()->setHidden(true);
  slider_->minTempLabel()->setHidden(true);
  slider_->setHideLockButton(true);
  for (const auto& handle : {slider_->selectMaxTempView(), slider_->selectMinTempView()}) {
    handle->setBackgroundColor(kAccent);
    handle->setCornerRadius(4);
  }
  slider_->setStatusChanged([this](bool, float lowest, float highest) {
    if (!writing_) picked(lowest, highest);
  });
}

void Isotherm::show(const SceneTemperatures& scene) {
  const TQClient& client = TQClient::client();
  // Must stay set until the last write: a report in between would reach picked() and turn
  // half-updated positions into limits.
  writing_ = true;
  slider_->setTempUnit(TQClient::tempUnit());
  slider_->setMaxTemp(client.convertCTempToSettingTemp(scene.highest));
  slider_->setMinTemp(client.convertCTempToSettingTemp(scene.lowest));
  // Without a limit the handle follows the scene, to 90 for a highest of 90 °C; a limit of 60 °C
  // keeps it there.
  slider_->setControlMaxTemp(client.convertCTempToSettingTemp(upperLimit_.value_or(scene.highest)));
  slider_->setControlMinTemp(client.convertCTempToSettingTemp(lowerLimit_.value_or(scene.lowest)));
  slider_->layoutSliderView();
  writing_ = false;
  // Repeated for each scene, so that a changed unit also reaches the client's limits.
  applyLimits();
}

void Isotherm::picked(float lowest, float highest) {
  const auto limit = [](float temperature, bool insideBar) {
    return insideBar ? std::optional(TQClient::client().convertSettingTempToCTemp(temperature))
                     : std::nullopt;
  };
  // The comparison is strict: on a bar from 20 to 80, a lower handle at 20 clears the limit and
  // one at 25 sets it.
  lowerLimit_ = limit(lowest, lowest > slider_->minTemp());
  upperLimit_ = limit(highest, highest < slider_->maxTemp());
  applyLimits();
}

void Isotherm::applyLimits() const {
  constexpr float kUnlimited = std::numeric_limits<float>::infinity();
  TQClient& client = TQClient::client();
  client.setMinTemp(client.convertCTempToSettingTemp(lowerLimit_.value_or(-kUnlimited)));
  client.setMaxTemp(client.convertCTempToSettingTemp(upperLimit_.value_or(kUnlimited)));
}

}  // namespace viewer

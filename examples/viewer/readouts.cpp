/*
 * Shows three temperatures side by side on a card. Readouts decides from the client's settings
 * whether an outer tile is in alarm, and Tile turns that into caption and colours. Without a scene
 * the tiles show a dash and no alarm, which is also how the card starts.
 */
#include "readouts.hpp"

#include <talov7/client/client.hpp>

namespace viewer {

// One column of the card, with a caption above its value. In an alarm its colour moves from the
// value to the background, and both texts turn white.
class Readouts::Tile : public ui::View {
 public:
  static constexpr double kMargin = 4;
  // The card's 296 by 84 less the margins leaves 96 by 76 for each tile, so column 1 starts at x =
  // 100.
  static constexpr Size kSize{(Readouts::kSize.width - 2 * kMargin) / 3,
                              Readouts::kSize.height - 2 * kMargin};

  static std::shared_ptr<Tile> addTo(ui::View& parent, int column, Text name, const ui::Color& color) {
    return add<Tile>(parent, {kMargin + column * kSize.width, kMargin, kSize.width, kSize.height}, name,
                     color);
  }

  Tile(Text name, const ui::Color& color) : name_(name), color_(color) { setCornerRadius(kCornerRadius - 3); }

  void show(const std::string& temperature, bool alarm = false) {
    // Caption and colours are set on every call, in both cases, so an alarm that has ended leaves
    // no trace.
    setText(*caption_, alarm ? Text{"Alarm", "报警"} : name_);
    value_->setText(temperature);
    setBackgroundColor(alarm ? color_ : ui::colors::clear);
    caption_->setTextColor(alarm ? ui::colors::white : kFaintInk);
    value_->setTextColor(alarm ? ui::colors::white : color_);
  }

 private:
  const Text name_;
  const ui::Color color_;
  const std::shared_ptr<ui::Label> caption_ =
      addLabel(*this, {0, 13, kSize.width, 18}, ui::Font::system(12), kFaintInk, ui::TextAlignment::center);
  const std::shared_ptr<ui::Label> value_ =
      addLabel(*this, {0, 33, kSize.width, 30}, ui::Font::system(22), kInk, ui::TextAlignment::center);
};

Readouts::Readouts()
    : highest_(Tile::addTo(*this, 0, {"Highest", "最高"}, kHot)),
      center_(Tile::addTo(*this, 1, {"Centre", "中心"}, kInk)),
      lowest_(Tile::addTo(*this, 2, {"Lowest", "最低"}, kCold)) {
  makeCard(*this);
  show(std::nullopt);
}

void Readouts::show(const std::optional<SceneTemperatures>& scene) {
  if (!scene) {
    for (const auto& tile : {highest_, center_, lowest_}) tile->show("–");
    return;
  }
  const TQSettingImpl& settings = TQClient::client().settingImpl();
  // The alarm needs its setting on and a temperature strictly beyond the limit; one equal to it
  // does not light the tile.
  highest_->show(temperatureText(scene->highest),
                 settings.enableMaxTempAlarm() && scene->highest > settings.maxTempAlarmValue());
  center_->show(temperatureText(scene->center));
  lowest_->show(temperatureText(scene->lowest),
                settings.enableMinTempAlarm() && scene->lowest < settings.minTempAlarmValue());
}

}  // namespace viewer

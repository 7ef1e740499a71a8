/*
 * Lays out the title bar, the tool bar and the camera bar at fixed places computed from their
 * `kSize`. The bars hold no logic of their own: a click goes out through the callbacks given to
 * the constructor, and the owner calls `select`, `setEnabled` or `showState` to make the bar show
 * the result. Tables at the top supply the tools' icons and texts and the palettes' names.
 */
#include "bars.hpp"

#include <talov7/support/palette.hpp>

namespace viewer {
namespace {

struct Tool {
  TQCanvasShapeType kind;
  Icon icon;
  Text name;
  Text hint;
};

// The order here is the order of the buttons from top to bottom. `ToolBar::hintFor` searches by
// `kind`, so entries may be reordered freely, but each kind should appear once.
constexpr Tool kTools[] = {
    {TQCanvasShapeType::dot,
     Icon::point,
     {"Point", "点"},
     {"Click to add a point. Drag one to move it, click it to remove it.",
      "点击添加测温点。拖动可移动，再次点击可删除。"}},
    {TQCanvasShapeType::line,
     Icon::line,
     {"Line", "线"},
     {"Drag to draw a line. Drag one to change it, click it to remove it.",
      "拖动绘制测温线。拖动可调整，点击可删除。"}},
    {TQCanvasShapeType::rect,
     Icon::rectangle,
     {"Rectangle", "矩形"},
     {"Drag to draw a rectangle. Drag one to change it, click it to remove it.",
      "拖动绘制矩形。拖动可调整，点击可删除。"}},
    {TQCanvasShapeType::circle,
     Icon::circle,
     {"Circle", "圆"},
     {"Drag to draw a circle. Drag one to change it, click it to remove it.",
      "拖动绘制圆。拖动可调整，点击可删除。"}},
};

/// By `TQPseudoMode`.
constexpr Text kPaletteNames[kPaletteCount] = {
    {"White hot", "白热"}, {"Black hot", "黑热"}, {"Rainbow", "彩虹"}, {"Iron", "铁红"},
    {"Spectrum", "光谱"},  {"Lagoon", "碧湖"},    {"Ember", "余烬"},   {"Arctic", "极地"},
    {"Night", "夜视"},     {"Gold", "金色"},      {"Red hot", "红热"},
};

constexpr double kPadding = 4;
constexpr Size kButtonSize{68, 56};

}  // namespace

TitleBar::TitleBar() {
  addLabel(*this, {38, 0, 80, kSize.height}, ui::Font::boldSystem(17), kInk)->setText("TALOV7");
  setText(*addLabel(*this, {112, 0, 140, kSize.height}, ui::Font::system(17), kFaintInk),
          {"Thermal Viewer", "热像查看器"});
  hint_ =
      addLabel(*this, {260, 0, 624, kSize.height}, ui::Font::system(13), kFaintInk, ui::TextAlignment::right);
  // The text ends at 1192 - 284 + 260 = 1168, which leaves a gap of 8 before the lamp at 1176.
  state_ = addLabel(*this, {kSize.width - 284, 0, 260, kSize.height}, ui::Font::system(13), kInk,
                    ui::TextAlignment::right);
  lamp_ = add<ui::View>(*this, {kSize.width - 16, kSize.height / 2 - 4, 8, 8});
  // Half the side of 8, which makes the square view a round lamp.
  lamp_->setCornerRadius(4);
}

Text TitleBar::nameOf(Feed::State state) {
  // Indexed by the value of the state, so the names must follow the order of the enumerators in
  // `Feed::State`, and a new state needs a name here.
  constexpr Text kNames[] = {{"No camera", "未连接相机"},
                             {"Starting the camera…", "正在启动相机…"},
                             {"Calibrating…", "正在校准…"},
                             {"Live", "实时"}};
  return kNames[static_cast<std::size_t>(state)];
}

void TitleBar::showState(Feed::State state) {
  setText(*state_, nameOf(state));
  // The states between off and live share the accent colour; the text beside the lamp tells them
  // apart.
  lamp_->setBackgroundColor(state == Feed::State::live  ? kGood
                            : state == Feed::State::off ? kFaintInk
                                                        : kAccent);
}

void TitleBar::draw(ui::Painter& painter, Rect bounds) {
  constexpr ui::GradientStop kGlow[] = {
      {0, ui::Color::hex(0x4B1A9E)}, {0.5, ui::Color::hex(0xE5412D)}, {1, ui::Color::hex(0xFFC933)}};
  const Rect logo{2, bounds.center().y - 13, 26, 26};
  // The gradient runs from the bottom left corner to the top right one.
  painter.fillGradient(ui::Outline::rect(logo, 7), kGlow, {logo.x, logo.maxY()}, {logo.maxX(), logo.y});
  painter.stroke(ui::Outline::circle(logo.center(), 6), ui::colors::white, 2);
}

ToolBar::ToolBar(const std::function<void(TQCanvasShapeType)>& chosen, Task clear) {
  makeCard(*this);
  Rect place{kPadding, kPadding, kButtonSize.width, kButtonSize.height};
  for (const Tool& tool : kTools) {
    // The callback is copied into each button, because `chosen` is only a reference that may not
    // outlive the constructor. A click does not mark the button as selected; that is left to
    // `select`.
    tools_[tool.kind] =
        add<IconButton>(*this, place, tool.icon, tool.name, [chosen, kind = tool.kind] { chosen(kind); });
    place.y += place.height + kPadding;
  }
  // The clear button stands apart at the bottom, at 604 - 4 - 56 = 544, while the four tools start
  // at 4, 64, 124 and 184.
  place.y = kSize.height - kPadding - place.height;
  clear_ = add<IconButton>(*this, place, Icon::bin, Text{"Clear", "清除"}, std::move(clear));
}

void ToolBar::select(TQCanvasShapeType tool) {
  // Visits every button, so choosing one tool also releases the one chosen before.
  for (const auto& [kind, button] : tools_) button->setSelected(kind == tool);
}

void ToolBar::setEnabled(bool enabled) {
  for (const auto& [kind, button] : tools_) button->setEnabled(enabled);
  clear_->setEnabled(enabled);
}

Text ToolBar::hintFor(TQCanvasShapeType tool) {
  for (const Tool& entry : kTools) {
    if (entry.kind == tool) return entry.hint;
  }
  return {};
}

CameraBar::CameraBar(const Actions& actions) {
  makeCard(*this);
  setText(*addLabel(*this, {16, 12, 84, 18}, ui::Font::system(12), kFaintInk), {"Palette", "色板"});
  paletteName_ = addLabel(*this, {16, 30, 84, 22}, ui::Font::system(15), kInk);
  for (std::size_t i = 0; i < kPaletteCount; ++i) {
    const auto palette = static_cast<TQPseudoMode>(i);
    // Swatches are 38 wide at a pitch of 40. With eleven palettes the last one ends at 102 + 400 +
    // 38 = 540, short of the first button at 584.
    swatches_.push_back(add<Swatch>(*this, {102 + 40.0 * i, 10, 38, 44}, palette));
    swatches_.back()->setAction(ui::ControlEvent::touchUpInside,
                                [choose = actions.choosePalette, palette] { choose(palette); });
  }

  const auto addButton = [&](int fromRight, Icon icon, Text name, const Task& action) {
    // Counts places from the right edge: 1 gives 800 - 72 = 728, and that button ends at 796, one
    // padding from the edge.
    const double left = kSize.width - fromRight * (kButtonSize.width + kPadding);
    buttons_.push_back(
        add<IconButton>(*this, {left, kPadding, kButtonSize.width, kButtonSize.height}, icon, name, action));
  };
  addButton(3, Icon::rotate, {"Rotate", "旋转"}, actions.rotate);
  addButton(2, Icon::shutter, {"Shutter", "快门"}, actions.shutter);
  addButton(1, Icon::camera, {"Photo", "拍照"}, actions.photo);
}

void CameraBar::select(TQPseudoMode palette) {
  for (std::size_t i = 0; i < kPaletteCount; ++i) {
    swatches_[i]->setSelected(static_cast<TQPseudoMode>(i) == palette);
    // The name changes only when a swatch matches; for a value outside the table the old name
    // would stay.
    if (swatches_[i]->selected()) setText(*paletteName_, kPaletteNames[i]);
  }
}

void CameraBar::setEnabled(bool enabled) {
  // Leaves the swatches alone, so a palette can be chosen even while the camera's buttons are off.
  for (const auto& button : buttons_) button->setEnabled(enabled);
}

}  // namespace viewer

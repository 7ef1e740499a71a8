#pragma once

// The viewer's colours, and texts that follow the language.

#include <chrono>
#include <memory>
#include <string>

#include <talov7/view/label.hpp>

namespace viewer {

using namespace talov7;
using namespace std::chrono_literals;

constexpr ui::Color lightAndDark(std::uint32_t light, std::uint32_t dark) {
  return ui::Color::dynamic(ui::Color::hex(light), ui::Color::hex(dark));
}

inline constexpr ui::Color kGround = lightAndDark(0xEEF0F3, 0x121316);
inline constexpr ui::Color kCard = lightAndDark(0xFFFFFF, 0x1F2126);
inline constexpr ui::Color kInk = lightAndDark(0x1A1A1A, 0xF2F3F5);
inline constexpr ui::Color kFaintInk = lightAndDark(0x666C76, 0x9399A4);
inline constexpr ui::Color kHairline = lightAndDark(0xD9DCE1, 0x363941);
inline constexpr ui::Color kAccent = lightAndDark(0xDD5A12, 0xF26B21);
inline constexpr ui::Color kHot = lightAndDark(0xE0332B, 0xFF5449);
inline constexpr ui::Color kCold = lightAndDark(0x1877E6, 0x3D9BFF);
inline constexpr ui::Color kGood = lightAndDark(0x1E9E50, 0x35C76E);

/// Behind the thermal picture, which is best judged against black in either look.
inline constexpr ui::Color kStage = lightAndDark(0x16171B, 0x050506);
inline constexpr ui::Color kStageInk = ui::Color::hex(0xA5ABB5);

inline constexpr double kCornerRadius = 10;

struct Text {
  const char* english = "";
  const char* chinese = "";

  /// In the SDK's effective language.
  std::string localized() const;
};

/// Shows the text now and after every change of language.
void setText(ui::Label& label, Text text);

/// Such as "36.6°C" or "97.9°F": in the unit that the user has chosen.
std::string temperatureText(float celsius);

/// The number with one decimal.
std::string decimalText(double number);

template <typename View, typename... Arguments>
std::shared_ptr<View> add(ui::View& parent, Rect frame, Arguments&&... arguments) {
  auto view = std::make_shared<View>(std::forward<Arguments>(arguments)...);
  view->setFrame(frame);
  parent.addSubview(view);
  return view;
}

std::shared_ptr<ui::Label> addLabel(ui::View& parent, Rect frame, ui::Font font, const ui::Color& color,
                                    ui::TextAlignment alignment = ui::TextAlignment::left);

/// Gives the view the look of a raised panel.
void makeCard(ui::View& view);

}  // namespace viewer

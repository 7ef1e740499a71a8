/*
 * Opens a number editor or a plain message for a settings row, chosen by its item type. The
 * editors turn the chosen number into what the client stores, set it and then call `stored`, so
 * that the caller can read the new value back. Messages do not call it, and a type without a case
 * opens nothing.
 */
#include "setting_dialogs.hpp"

#include <cmath>

#include <talov7/client/client.hpp>
#include <talov7/platform/sandbox.hpp>
#include <talov7/support/asserts_util.hpp>

#include "alerts.hpp"

namespace viewer {
namespace {

constexpr Text kAbout{
    "A viewer for the 256 × 192 thermal camera,\nrunning on its simulation. Built with TALOV7SDK ",
    "256 × 192 热像仪的查看器，使用模拟相机。\n基于 TALOV7SDK "};
constexpr Text kAgreement{"The viewer sends nothing anywhere.\nPhotos and settings stay in\n",
                          "本程序不会发送任何数据。\n照片和设置保存在\n"};
constexpr Text kGuide{
    "Choose a tool, then click or drag on the picture.\n"
    "With its tool chosen, drag an item to move it,\n"
    "drag its edge to resize it, or click it to remove it.\n"
    "Drag the isotherm's handles to colour only one range.",
    "选择工具，然后在图像上点击或拖动。\n"
    "选中相应工具时，拖动图形可移动，\n"
    "拖动边缘可调整大小，点击可删除。\n"
    "拖动等温尺的滑块，只为选定的温度范围着色。"};
constexpr Text kFeedback{"You can reach us at\n", "请通过以下地址联系我们：\n"};

/// The store cuts values down to a tenth. This keeps one that is a tenth but for rounding from losing it.
constexpr double kRoundingAllowance = 0.001;

// Edits in whole degrees of the user's unit, though the client takes Celsius. The limits of -20
// and 550 °C are converted too, and become -4 and 1022 in Fahrenheit.
void editThreshold(const std::string& title, float celsius, void (TQSettingFacade::*set)(float),
                   const Task& stored) {
  TQClient& client = TQClient::client();
  // Rounding hides the tenths that a conversion leaves: a stored 37.8 °C is 100.04 °F and is
  // offered as 100.
  const auto inUnit = [&](float value) { return std::round(client.convertCTempToSettingTemp(value)); };
  // For example, 100 °F is 37.78 °C, or 377.8 tenths, which goes up to 378 and is set as 37.801.
  // The store keeps 37.8, which is 100.04 °F and shows as 100; 37.7 would be 99.86 and show as 99.
  // Taking the allowance off before rounding up keeps an exact 30 °C from becoming 30.1 through a
  // tiny excess.
  editQuantity(
      title, {inUnit(celsius), inUnit(-20), inUnit(550), 1, TQClient::tempUnit()},
      [&client, set, stored](double value) {
        // Upwards, so that the row, which rounds down, shows the number that was chosen.
        const double tenths = 10 * client.convertSettingTempToCTemp(static_cast<float>(value));
        (client.*set)(static_cast<float>(std::ceil(tenths - kRoundingAllowance) / 10 + kRoundingAllowance));
        stored();
      });
}

void editInterval(const std::string& title, const Task& stored) {
  editQuantity(title, {TQClient::client().multiShotSecond(), 0.1, 5, 0.1, "s"}, [stored](double seconds) {
    // Without the allowance, a 0.3 that arrives as 0.2999 would be cut down to 0.2.
    TQClient::client().setMultiShotSecond(static_cast<float>(seconds + kRoundingAllowance));
    stored();
  });
}

}  // namespace

// The row is read only during this call. The editors' callbacks keep copies of what they need and
// not the row, because the settings panel replaces its rows whenever it refreshes.
void showDialog(const TQSettingItem& row, const Task& stored) {
  using enum TQSettingItemType;
  const TQClient& client = TQClient::client();
  const std::string title = row.title().value_or(ui::StyledText()).text;
  switch (row.itemType()) {
    case multiShotInterval:
      return editInterval(title, stored);
    case maxTempThreshold:
      return editThreshold(title, client.maxTempAlarmValue(), &TQClient::setMaxTempAlarmValue, stored);
    case minTempThreshold:
      return editThreshold(title, client.minTempAlarmValue(), &TQClient::setMinTempAlarmValue, stored);
    case aboutUs:
      return tell(title, kAbout.localized() + client.version());
    case userAgreement:
      return tell(title, kAgreement.localized() + sandbox::root().string());
    case helpDocument:
      return tell(title, kGuide.localized());
    case feedback:
      return tell(title, kFeedback.localized() + KWAssertsUtil::contactusURLString());
    default:
      return;
  }
}

}  // namespace viewer

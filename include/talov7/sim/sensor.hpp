#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "talov7/platform/clock.hpp"
#include "talov7/platform/data.hpp"
#include "talov7/platform/files.hpp"
#include "talov7/sim/scene.hpp"

#pragma GCC visibility push(default)
namespace talov7::sim {

/// A raw frame of 14-bit samples, and where in it the picture lies.
inline constexpr int kFrameWidth = 260;
inline constexpr int kFrameHeight = 204;
inline constexpr Area kImageWindow{2, 8, kImageWidth, kImageHeight};

/// High gain measures −20 to 160 °C at 50 counts per kelvin, low gain −20 to 560 °C at 8 (both at 25 °C).
enum class Gain : std::uint8_t { high, low };

/// The calibration tables that the factory makes for each gain.
enum class Table : std::uint8_t {
  kt,                     ///< "kt.bin"
  bt,                     ///< "bt.bin"
  nucT,                   ///< "nuc_t.bin"
  temperatureParameters,  ///< "tempparam.bin"
  k,                      ///< "k.bin"
  deadPixels,             ///< "dp.bin"
  cover,                  ///< "cover.bin", the housing pattern
  trims,                  ///< "smartData.bin"
  offsetCodes,            ///< "ooc.bin", two codes to a byte
};

/// How a sensor departs from its factory calibration, with the calibration that repairs each change.
/// Kelvins are as read on a scene of 25 °C; spreads are standard deviations.
struct Ageing {
  double gain = 1;                ///< Factor on the response of all pixels (two points).
  double biasKelvin = 0;          ///< Glow of the lens, which the shutter does not see (one point).
  double gainSpread = 0;          ///< Of each pixel's response, as a fraction (K).
  double offsetSpread = 0;        ///< Of each pixel's level, in counts (B; offset codes when it is large).
  double stripeSpread = 0;        ///< Of each row's and each column's level, in counts (B).
  double housingKelvin = 0;       ///< Peak of a housing pattern of a new shape (cover).
  std::vector<Pixel> deadPixels;  ///< Stuck from now on (dead pixels).
};

/// The lens, shutter and microbolometer of one camera, usable without the wire protocol. The seed decides
/// its flaws and its noise: equal seeds and equal calls give equal frames. Any thread.
class Sensor {
 public:
  /// Unpowered, at 30 °C, with the shutter open, looking at the `room` with the `wavingHand`.
  explicit Sensor(std::uint32_t seed = 1);
  ~Sensor();

  /// A scene without an animation stands still, and its frames cost least.
  void setScene(Scene scene, Animation animation = nullptr);

  /// The temperature of the focal plane and the shutter; the calibration covers −40 to 75 °C.
  void setFocalPlaneCelsius(double celsius);

  /// Scales the temporal noise of the pixels and that of the rows and columns; 1 is normal, 0 is none.
  void setNoise(double pixels, double stripes);

  /// Adds to what has changed before. The factory tables stay as they are.
  void age(const Ageing& ageing);

  /// The closed shutter hides the scene and the housing pattern. It stays where it is without power.
  void setShutterOpen(bool open);
  bool isShutterOpen() const;

  /// Powered and out of reset, or not. Each change clears the registers.
  void setPowered(bool powered);
  bool isPowered() const;

  /// The registers from `address` on, the offset-code memory among them.
  void writeRegisters(std::uint16_t address, std::span<const std::uint8_t> values);
  std::vector<std::uint8_t> readRegisters(std::uint16_t address, std::size_t count) const;

  /// Powers the sensor and sets the registers that matter as the SDK's bring-up does, trims included.
  void bringUp(Gain gain);

  /// The gain that the registers select; nothing until the sensor has been brought up.
  std::optional<Gain> gain() const;

  /// The next raw frame, after which the scene's time moves on by `period`; empty until the sensor has
  /// been brought up. Counts fall as the scene warms and clip at 0; only an overloaded pixel reads 16383.
  Data capture(Duration period = std::chrono::milliseconds(40));

  /// The pixels that are stuck now, row by row.
  std::vector<Pixel> deadPixels() const;

  /// A table as the ISP reads it from its file.
  Data factoryTable(Table table, Gain gain) const;

  /// Writes the nine tables into the folder, which is made if need be; false when that fails.
  bool writeFactoryTables(Gain gain, const Path& folder) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace talov7::sim
#pragma GCC visibility pop

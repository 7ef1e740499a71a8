#pragma once

#include <array>
#include <cstdint>

#include "talov7/isp/core/image_helpers.hpp"

namespace talov7::isp {

/// The arithmetic of `rozid_gaussian_filter`, with its weights made once.
class GaussianBlur {
 public:
  /// The side whose weights are fixed, whatever a usable sigma is.
  static constexpr int kFixedSide = 3;

  GaussianBlur() = default;
  GaussianBlur(std::int64_t side, float sigma);

  /// False unless the side is odd and at most `kMaxGaussianSize`, and the sigma is above 0 and yields
  /// weights.
  explicit operator bool() const { return side_ != 0; }

  /// The output must not be the input.
  void operator()(const std::uint16_t* input, ImageSize size, std::uint16_t* output) const;

  /// With the fixed weights, writes each sample less its blur in 16 bits, in one pass, and gives true; with
  /// others, writes nothing and gives false. The detail must not be the input.
  bool extractDetail(const std::uint16_t* input, ImageSize size, std::int16_t* detail) const;

 private:
  int side_ = 0;
  std::array<float, kMaxGaussianSize * kMaxGaussianSize> weights_;
};

}  // namespace talov7::isp

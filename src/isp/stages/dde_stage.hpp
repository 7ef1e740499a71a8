#pragma once

#include "isp/stages/stage.hpp"

namespace talov7::isp {

/// Adds the detail layer to the tone-mapped image; in high gain, at the client's level.
class TQISPDDEPipline final : public TQISPPipline {
 public:
  explicit TQISPDDEPipline(StageContext& context);

  /// The coefficients of level 0: at first those of the configuration file.
  float maxCoef() const { return maxCoef_; }
  void setMaxCoef(float coefficient) { maxCoef_ = coefficient; }
  float endCoef() const { return endCoef_; }
  void setEndCoef(float coefficient) { endCoef_ = coefficient; }

  /// Gives the module all, three quarters, half or none of those, for levels 0 to 3. Others change nothing.
  void applyLevel(std::uint64_t level);

 private:
  Outcome work() override;

  float maxCoef_ = 0;
  float endCoef_ = 0;
};

}  // namespace talov7::isp

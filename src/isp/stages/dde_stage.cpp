/*
 * Runs the detail enhancement from `image_frame1` to `image_frame2`, setting its strength first
 * when the sensor is in high gain. In low gain the module keeps the coefficients it already has.
 */
#include "isp/stages/dde_stage.hpp"

#include "talov7/isp/modules/dde.hpp"

namespace talov7::isp {

TQISPDDEPipline::TQISPDDEPipline(StageContext& context) : TQISPPipline(context, "TQISPDDEPipline") {
  init_dde_handle(image_frame1, image_frame2);
  registerModule(Slot::dde, dde_handle);
  // Read after the set-up and before any level is applied, so these are the unscaled values.
  maxCoef_ = dde_priv_handle.maxCoef;
  endCoef_ = dde_priv_handle.endCoef;
}

void TQISPDDEPipline::applyLevel(std::uint64_t level) {
  constexpr float kShares[] = {1, 0.75F, 0.5F, 0};
  if (level >= std::size(kShares)) return;
  // Scaled from the stored base, not from the module's present value, so repeating a level on
  // every frame does not compound: a base of 2 at level 1 gives 1.5 each time.
  const float maxCoefficient = maxCoef_ * kShares[level];
  const float endCoefficient = endCoef_ * kShares[level];
  dde_set_param(&dde_handle, DDE_MAX_COEF, &maxCoefficient);
  dde_set_param(&dde_handle, DDE_END_COEF, &endCoefficient);
}

TQISPPipline::Outcome TQISPDDEPipline::work() {
  if (context().configer.gainHigh) applyLevel(context().ddeLevel);
  return runModule(
      dde_handle,
      {.label = "dde", .handleName = "dde_handle", .dump = {TQISPFetchDDE, "dde"}, .needsInput = true},
      [] { return dde_process(&dde_handle); });
}

}  // namespace talov7::isp

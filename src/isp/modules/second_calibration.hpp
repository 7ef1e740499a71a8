#pragma once

#include "isp/core/module.hpp"
#include "talov7/isp/modules/second_calibration.hpp"

namespace talov7::isp {

/// The step of a frame, which the lines of the averages and of the two recalibrations name.
constexpr const char* kSecondCalibrationStep = "second_calibration_process1";

constexpr Module kSecondCalibration = {
    .algorithm = Algorithm::second_calibration,
    .name = "second calibration",
    .buffers = Module::Buffers::inputOnly,
    .destroyWithoutHandle = "handle is NULL\n",
    .processWithoutData = {"data is NULL", kOk, kSecondCalibrationStep},
};

/// Compute the new tables from the block's averages and targets. A failure leaves the tables as they are.
int new_ktbt_recal_single_point_calculate(const second_calibration_priv_handle_t& params);
int new_ktbt_recal_double_point_calculate(const second_calibration_priv_handle_t& params);

}  // namespace talov7::isp

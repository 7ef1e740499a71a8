#pragma once

// Every module, and their set-up and tear-down in one call, for a host that drives them without
// `TQISPClient`.

#include <cstdint>

#include "talov7/isp/modules/agc.hpp"
#include "talov7/isp/modules/bc.hpp"
#include "talov7/isp/modules/blurred_screen.hpp"
#include "talov7/isp/modules/crop.hpp"
#include "talov7/isp/modules/dde.hpp"
#include "talov7/isp/modules/detail_extract.hpp"
#include "talov7/isp/modules/dpc.hpp"
#include "talov7/isp/modules/env.hpp"
#include "talov7/isp/modules/gamma.hpp"
#include "talov7/isp/modules/hbc.hpp"
#include "talov7/isp/modules/kbc.hpp"
#include "talov7/isp/modules/ktbt.hpp"
#include "talov7/isp/modules/nuc_t.hpp"
#include "talov7/isp/modules/pseudo_color.hpp"
#include "talov7/isp/modules/rmvc.hpp"
#include "talov7/isp/modules/second_calibration.hpp"
#include "talov7/isp/modules/second_correction.hpp"
#include "talov7/isp/modules/snr.hpp"
#include "talov7/isp/modules/tnr.hpp"
#include "talov7/isp/modules/transform.hpp"
#include "talov7/isp/modules/vbc.hpp"
#include "talov7/isp/modules/zoom.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

/// Sets the image modules up on the sensor frame `raw` and two image buffers, all aligned for 16-bit samples,
/// and registers them. `common_handle` and `file_path` must be ready. Always 0: each module reports its own
/// failure.
int isp_module_init(std::uint8_t* raw, std::uint8_t* input, std::uint8_t* output);

/// The same for the temperature modules.
int temp_module_init(std::uint8_t* unused, std::uint8_t* input, std::uint8_t* output);

/// Between them they tear down every module but gamma, set up or not; 0. The registry keeps the emptied
/// handles.
int isp_module_destroy();
int temp_module_destroy();

}  // namespace talov7::isp
#pragma GCC visibility pop

#pragma once

#include <cstdint>

#include "talov7/platform/files.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// What the ISP is set up from, for one sensor gain. An empty path counts as a missing file.
struct TQISPClientConfiger {
  bool gainHigh = false;

  std::int32_t frameWidth = 0;  ///< Of the sensor frame, in samples.
  std::int32_t frameHeight = 0;

  std::int32_t cropRowStartX = 0;  ///< The first row of the image window in the sensor frame.
  std::int32_t cropRowStartY = 0;  ///< Its first column.
  std::int32_t cropRowSize = 0;    ///< Its height.
  std::int32_t cropColSize = 0;    ///< Its width.

  Path nuc_t_path;                    ///< NUC-to-temperature table.
  Path bt_path;                       ///< Drift offsets.
  Path kt_path;                       ///< Drift gains.
  Path k_path;                        ///< Factory gain of each pixel.
  Path cover_d_path;                  ///< Housing pattern; its calibration replaces the file.
  Path dp_table_path;                 ///< Dead-pixel bitmap; its calibrations replace the file.
  Path tau_path;                      ///< Transmittance table.
  Path json_path;                     ///< The modules' parameters.
  Path second_cor_version2_tau_path;  ///< Transmittance table of the second correction.
  Path tempparam_path;                ///< Conversion of the focal-plane reading.
  Path gamma_path;                    ///< Gamma table.
};

}  // namespace talov7
#pragma GCC visibility pop

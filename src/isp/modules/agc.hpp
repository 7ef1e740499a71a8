#pragma once

// What the files of the tone-mapping module share.

#include <functional>

#include "isp/core/config.hpp"
#include "isp/core/module.hpp"
#include "isp/kernels/histogram.hpp"
#include "talov7/isp/modules/agc.hpp"

namespace talov7::isp {

inline constexpr Module kAgc = {
    .algorithm = Algorithm::agc,
    .name = "agc",
    .versions = 3,
    .callsBack = true,
    .initWithoutData = "data is null",
    .processWithBadVersion = {nullptr, kOk},
    .processWithoutData = {"data is null", kOk},
};

/// One frame of each version; false when it left the output as it was.
bool agc1_process(Job job);
bool agc2_process(Job job);
bool agc3_process(Job job);

/// `agc_process`, which also tells whether the frame was mapped into the output.
int mapTones(isp_module_handle_t* handle, bool& mapped);

/// The set-up of any version: installs `agc_handle` on its block, then lets `read` fill that from its
/// section.
int setUpAgc(agc_version_t version, void* block, Y14* input, Y14* output,
             const std::function<void(Section)>& read);

}  // namespace talov7::isp

/*
 * Runs the environment correction on the temperature path, from `temp_frame1` to `temp_frame2`,
 * through the global `env_handle` that the constructor sets up and registers.
 */
#include "isp/stages/env_stage.hpp"

#include "talov7/isp/modules/env.hpp"

namespace talov7::isp {

TQISPENVPipline::TQISPENVPipline(StageContext& context) : TQISPPipline(context, "TQISPENVPipline") {
  init_env_correct_handle(temp_frame1, temp_frame2);
  registerModule(Slot::env, env_handle);
}

TQISPPipline::Outcome TQISPENVPipline::work() {
  return runModule(env_handle, {.label = "env", .dump = {TQISPFetchENV, "env"}},
                   [] { return env_correct_process(&env_handle, 0); });
}

}  // namespace talov7::isp

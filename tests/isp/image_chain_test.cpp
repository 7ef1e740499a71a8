// What the stages and modules of the image chain do without a set-up.

#include <memory>

#include "isp/fixture.hpp"
#include "isp/stages/agc_stage.hpp"
#include "isp/stages/bc_stage.hpp"
#include "isp/stages/dde_stage.hpp"
#include "isp/stages/detail_extract_stage.hpp"
#include "isp/stages/image_handle_stage.hpp"
#include "isp/stages/zoom_stage.hpp"
#include "talov7/isp/modules/agc.hpp"
#include "talov7/isp/modules/bc.hpp"
#include "talov7/isp/modules/dde.hpp"
#include "talov7/isp/modules/detail_extract.hpp"
#include "talov7/isp/modules/gamma.hpp"
#include "talov7/isp/modules/pseudo_color.hpp"
#include "talov7/isp/modules/transform.hpp"
#include "talov7/isp/modules/zoom.hpp"

namespace talov7::test {
namespace {

using namespace isp;

using ImageChain = IspTest;

TEST_F(ImageChain, AnUnreadableConfigurationEndsItAtEveryStageThatNeedsOne) {
  // The JSON text breaks off after a key, so it cannot be parsed.
  setUpRecords(4, 4, "{\"agc\":");
  context.zoomRate = 2;
  const std::unique_ptr<TQISPPipline> stages[] = {
      std::make_unique<TQISPDetailExtractPipline>(context),
      std::make_unique<TQISPAGCPipline>(context),
      std::make_unique<TQISPDDEPipline>(context),
      std::make_unique<TQISPBCPipline>(context),
      std::make_unique<TQISPZoomPipline>(context),
      std::make_unique<TQISPImageHandlePipline>(context),
  };
  // A result of 2 means that the stage ended the chain. The streamed pointer difference is the
  // stage's index in the array, which tells a failing one apart.
  for (const auto& stage : stages) EXPECT_EQ(run(*stage, image_frame1), 2) << &stage - stages;
  // None of the six runs may have handed a frame on to the end stage.
  EXPECT_EQ(end.frames, 0);
}

TEST_F(ImageChain, ADestroyedModuleHasNoParameters) {
  setUpRecords(4, 4, shippedJson());
  // One row per module lets the same loop cover them all. The handles are globals, and each set-up
  // takes an input and an output image; detail extraction needs only the input, so a lambda drops
  // the second argument.
  const struct {
    isp_module_handle_t* handle;
    int (*setUp)(Y14*, Y14*);
    int (*get)(isp_module_handle_t*, std::uint32_t, void*);
    int (*destroy)();
  } modules[] = {
      {&detail_extract_handle, [](Y14* input, Y14*) { return init_detail_extract_handle(input); },
       detail_extract_get_param, destroy_detail_extract_handle},
      {&agc_handle, init_agc_handle_3, agc_get_param, destroy_agc_handle},
      {&dde_handle, init_dde_handle, dde_get_param, destroy_dde_handle},
      {&bc_handle, init_bc_handle, bc_get_param, destroy_bc_handle},
      {&gamma_handle, init_gamma_handle, gamma_get_param, destory_gamma_handle},
      {&zoom_handle, init_zoom_handle, zoom_get_param, destroy_zoom_handle},
      {&transform_handle, init_transform_handle, transform_get_param, destroy_transform_handle},
      {&pseudo_handle, init_pseudo_color_handle, pseudo_color_get_param, destroy_pseudo_color_handle},
  };
  for (const auto& module : modules) {
    std::uint32_t value = 0;
    // This is an assertion because the reads below would mean nothing for a module that was not
    // set up.
    ASSERT_EQ(module.setUp(image_frame1, image_frame2), 0);
    // The read must succeed first. Otherwise the -1 after the tear-down could come from an unknown
    // parameter number instead of from the destroyed module.
    EXPECT_EQ(module.get(module.handle, 0, &value), 0) << &module - modules;
    module.destroy();
    // The global handle itself still exists after destroy, so a late caller gets an error code
    // through it.
    EXPECT_EQ(module.get(module.handle, 0, &value), -1) << &module - modules;
  }
}

}  // namespace
}  // namespace talov7::test

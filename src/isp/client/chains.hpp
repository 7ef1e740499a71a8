#pragma once

#include <cstdint>

#include "isp/core/memory.hpp"
#include "isp/stages/agc_stage.hpp"
#include "isp/stages/bc_stage.hpp"
#include "isp/stages/blurred_screen_stage.hpp"
#include "isp/stages/crop_stage.hpp"
#include "isp/stages/dde_stage.hpp"
#include "isp/stages/detail_extract_stage.hpp"
#include "isp/stages/dpc_stage.hpp"
#include "isp/stages/env_stage.hpp"
#include "isp/stages/gamma_stage.hpp"
#include "isp/stages/hbc_stage.hpp"
#include "isp/stages/hot_reverse_stage.hpp"
#include "isp/stages/kbc_stage.hpp"
#include "isp/stages/ktbt_stage.hpp"
#include "isp/stages/nuc_stage.hpp"
#include "isp/stages/ooc_stage.hpp"
#include "isp/stages/pseudo_stage.hpp"
#include "isp/stages/rmvc_stage.hpp"
#include "isp/stages/snr_stage.hpp"
#include "isp/stages/tnr_stage.hpp"
#include "isp/stages/vbc_stage.hpp"
#include "isp/stages/zoom_stage.hpp"
#include "talov7/platform/data.hpp"

namespace talov7::isp {

/// The stages of one set-up, linked into the temperature chain and the image chain.
struct Chains {
  /// Sets every stage up on the records. `map` has room for the temperature map at the largest zoom.
  Chains(StageContext& stageContext, Buffer<std::uint16_t> map);

  /// Runs both chains on `raw_frame`. With `closeAfterSNRISP` a plain stretch takes the image chain's place.
  void run(bool snrOpened, bool closeAfterSNRISP);

  /// The picture of the last frame; null before the first.
  const Y14* picture() const;

  /// The temperature map of the last frame that made one, and zeros before the first: a buffer of its own,
  /// which no later frame changes.
  Data map() const;

  StageContext& context;
  /// Where a zoomed frame's map is made, which takes more room than the map that comes of it.
  Buffer<std::uint16_t> temperatures;

  // In the order of their set-ups, which matters: `nuc` copies the tables that `ktbt` has read.
  TQISPOOCPipline ooc{context};
  TQISPHotReversePipline hotReverse1{context};
  TQISPBlurredScreenPipline blurredScreen{context};
  TQISPKBCPipline kbc{context};
  TQISPHotReversePipline hotReverse3{context};
  TQISPKTBTPipline ktbt{context};
  TQISPENVPipline env{context};
  TQISPNUCPipline nuc{context};
  TQISPDPCPipline dpc{context};
  TQISPRMVCPipline rmvc{context};
  TQISPHBCPipline hbc{context};
  TQISPTNRPipline tnr{context};
  TQISPVBCPipline vbc{context};
  TQISPDetailExtractPipline detailExtract{context};
  TQISPSNRPipline snr{context};
  TQISPDDEPipline dde{context};
  TQISPGammaPipline gamma{context};
  TQISPPSEUDOPipline pseudo{context};
  TQISPAGCPipline agc{context};
  TQISPBCPipline bc{context};
  TQISPZoomPipline zoom{context};
  TQISPCropPipline crop{context};
  TQISPCropPipline cropAfterZoom{context};

 private:
  /// Whether `failed` ran after `stage` in its chain.
  static bool ranAfter(const TQISPPipline& stage, const TQISPPipline& failed);

  void runChains(bool snrOpened, bool closeAfterSNRISP);

  bool pictureMade_ = false;
  /// Each frame that is not zoomed gets a new buffer from the pool for its map, which the NUC stage fills
  /// and the answer hands on as it is. The last such map, unless a zoomed frame has made one since in
  /// `temperatures`.
  Data map_;
  bool mapInTemperatures_ = true;
};

}  // namespace talov7::isp

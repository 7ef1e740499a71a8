// The client itself, its set-up and its release.

#include "isp/core/set_up.hpp"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

#include "isp/client/state.hpp"
#include "platform/immortal.hpp"
#include "talov7/isp/modules/all_modules.hpp"
#include "talov7/isp/sensor/hot_spot.hpp"

namespace talov7 {
namespace {

using namespace isp;

/// What the file does not reach maps every level to itself.
bool loadGammaTable(const Path& file) {
  const std::size_t entries = std::max(imageSamples(), kY14Levels);
  if (!allocate(gamma_table, entries)) return false;
  std::iota(gamma_table, gamma_table + kY14Levels, 0);
  readTable(file, std::span(gamma_table, entries));
  return true;
}

/// The camera's own conversion from the focal-plane reading to an index of the drift tables.
void loadTemperatureParameters(const Path& file) {
  constexpr std::size_t kWords = 3;
  const std::optional<Data> content = files::read(file, kWords * sizeof(std::uint16_t));
  if (!content || content->samples().size() < kWords) return;
  const std::span<const std::uint16_t> words = content->samples();
  const auto fill = [words](auto& block) {
    block.K_Temp = static_cast<std::int16_t>(words[0]);
    block.B_Temp = static_cast<std::int16_t>(words[1]);
    block.Address_CA = words[2];
  };
  fill(ktbt_priv_handle);
  fill(second_calibration_priv_handle);
}

void loadUserTables(const UserFiles& userFiles) {
  const auto load = [&userFiles](const char* name, auto table) {
    if (const std::optional<Path> file = userFiles.path(name)) readTable(*file, table);
  };
  load(UserFiles::kGains, imageAt(common_handle.k_data));
  load(UserFiles::kOffsets, imageAt(b_shutter_data));
  load(UserFiles::kDriftGains, std::span(kt_array));
  load(UserFiles::kDriftOffsets, std::span(bt_array));
}

std::optional<Path> lockedPath(const UserFiles& userFiles, const char* name) {
  const StateLock lock;
  return userFiles.path(name);
}

}  // namespace

void TQISPClient::State::setUp(const TQISPClientConfiger& configer) {
  const StateLock lock;
  if (chains) release();
  context.configer = configer;
  if (!buildRecords(configer)) return;

  Buffer<std::uint16_t> map(imageSamples() * kMaxZoom * kMaxZoom);
  if (!map || !loadGammaTable(configer.gamma_path)) return release();
  sd_init(common_handle.height, common_handle.width);
  console::log("width=%d,height=%d", common_handle.width, common_handle.height);

  chains = std::make_unique<Chains>(context, std::move(map));
  readTable(configer.k_path, imageAt(common_handle.k_data));
  loadTemperatureParameters(configer.tempparam_path);
  calibrations.reset();
  loadUserTables(userFiles);
}

void TQISPClient::State::release() {
  const StateLock lock;
  chains.reset();
  isp_module_destroy();
  temp_module_destroy();
  destory_gamma_handle();
  destroy_common_handle();
  destroy_data();
  context.handOver.abortSession();
}

TQISPClient::TQISPClient() {
  static Immortal<State> state;
  state_ = &*state;
}

TQISPClient& TQISPClient::ispClient() {
  static TQISPClient client;
  return client;
}

const Queue& TQISPClient::ispQueue() const {
  return state_->ispQueue;
}

const Queue& TQISPClient::calQueue() const {
  return state_->calQueue;
}

void TQISPClient::initialWithConfiger(const TQISPClientConfiger& configer) {
  State& state = *ispClient().state_;
  state.ispQueue.sync([&] { state.setUp(configer); });
}

void TQISPClient::releaseISP() {
  State& state = *ispClient().state_;
  state.ispQueue.sync([&] { state.release(); });
}

void TQISPClient::readDataFromCalibration() {
  const State& state = *ispClient().state_;
  const StateLock lock;
  if (state.chains) loadUserTables(state.userFiles);
}

TQISPClientConfiger TQISPClient::ispConfiger() const {
  const StateLock lock;
  return state_->context.configer;
}

std::string TQISPClient::productCalDocumentName() const {
  const StateLock lock;
  return state_->userFiles.productCalDocumentName;
}

void TQISPClient::setProductCalDocumentName(std::string name) {
  const StateLock lock;
  state_->userFiles.productCalDocumentName = std::move(name);
}

std::optional<Path> TQISPClient::kDataBinPath() const {
  return lockedPath(state_->userFiles, UserFiles::kGains);
}

std::optional<Path> TQISPClient::bDataBinPath() const {
  return lockedPath(state_->userFiles, UserFiles::kOffsets);
}

std::optional<Path> TQISPClient::oocDataBinPath() const {
  return lockedPath(state_->userFiles, UserFiles::kOffsetCodes);
}

std::optional<Path> TQISPClient::ktDataBinPath() const {
  return lockedPath(state_->userFiles, UserFiles::kDriftGains);
}

std::optional<Path> TQISPClient::btDataBinPath() const {
  return lockedPath(state_->userFiles, UserFiles::kDriftOffsets);
}

void TQISPClient::setOocDataBinPath(const Path& /*path*/) {}

}  // namespace talov7

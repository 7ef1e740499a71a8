// The client itself, its set-up and its release.

#include "isp/core/set_up.hpp"

#include <algorithm>
#include <array>
#include <numeric>
#include <tuple>
#include <utility>
#include <vector>

#include "isp/client/state.hpp"
#include "isp/core/calibration_tables.hpp"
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

/// The configured tables that the set-up checks. The others are the bundle's, or the host's own settings.
struct ConfiguredTable {
  Path TQISPClientConfiger::*path;
  TableKind kind;
};

constexpr ConfiguredTable kConfiguredTables[] = {
    {&TQISPClientConfiger::kt_path, TableKind::driftGains},
    {&TQISPClientConfiger::bt_path, TableKind::driftOffsets},
    {&TQISPClientConfiger::nuc_t_path, TableKind::nucT},
    {&TQISPClientConfiger::k_path, TableKind::gains},
    {&TQISPClientConfiger::cover_d_path, TableKind::cover},
    {&TQISPClientConfiger::dp_table_path, TableKind::deadPixels},
    {&TQISPClientConfiger::tempparam_path, TableKind::tempParams},
};

/// A configured table that is there but cannot serve; nothing at its path leaves the built-in values.
std::optional<TableFault> refusedTable(const TQISPClientConfiger& configer) {
  for (const ConfiguredTable& table : kConfiguredTables) {
    const Path& file = configer.*table.path;
    if (file.empty() || isAbsent(file)) continue;
    const TableCheck check = checkStoredTable(table.kind, scopeOf(configer), file);
    if (!check) return TableFault{file.filename(), file, *check.problem, "refused: the ISP is not set up"};
  }
  return std::nullopt;
}

/// A user table and how the set-up puts it in place.
struct UserTable {
  const char* name;
  TableKind kind;
  void (*load)(const Data& content);
};

/// The user's tables by the calibration that makes them. The K and B tables are each measured on the image
/// before the K/B correction, so neither depends on the other; the drift pair is made in one computation and
/// means nothing half.
constexpr UserTable kGainsGroup[] = {{UserFiles::kGains, TableKind::gains,
                                      [](const Data& c) { fillTable(c, imageAt(common_handle.k_data)); }}};
constexpr UserTable kOffsetsGroup[] = {
    {UserFiles::kOffsets, TableKind::offsets, [](const Data& c) { fillTable(c, imageAt(b_shutter_data)); }}};
constexpr UserTable kDriftGroup[] = {
    {UserFiles::kDriftGains, TableKind::driftGains, [](const Data& c) { fillTable(c, std::span(kt_array)); }},
    {UserFiles::kDriftOffsets, TableKind::driftOffsets,
     [](const Data& c) { fillTable(c, std::span(bt_array)); }}};
constexpr std::span<const UserTable> kUserTableGroups[] = {kGainsGroup, kOffsetsGroup, kDriftGroup};

/// A group of user tables that all pass their checks, or nothing. When one fails or is missing beside the
/// others, all that are there are set aside, so that the factory's tables answer from now on and the user's
/// can still be looked at.
std::optional<std::vector<StoredTable>> checkedUserGroup(const UserFiles& userFiles,
                                                         std::span<const UserTable> group,
                                                         std::vector<TableFault>& faults) {
  const TableScope scope = scopeOf(userFiles.configer);
  const std::optional<Path> first = userFiles.path(group.front().name);
  if (!first) return std::nullopt;
  // A calibration in another process may be saving these tables meanwhile.
  const FolderLock lock(first->parent_path());
  if (group.size() > 1) {
    std::vector<std::pair<Path, TableKind>> members;
    for (const UserTable& member : group) {
      const std::optional<Path> file = userFiles.path(member.name);
      if (!file) return std::nullopt;
      members.emplace_back(*file, member.kind);
    }
    // An earlier version judged the digests of a pair of this one damaged, and set the pair aside whole.
    std::ignore = takeBackSetAside(members, scope);
  }
  std::vector<StoredTable> tables;
  std::vector<std::optional<std::string>> problems;
  std::optional<std::string> refusal;
  bool hasDigests = true;
  for (const UserTable& member : group) {
    const std::optional<Path> file = userFiles.path(member.name);
    if (!file) return std::nullopt;
    TableCheck check = checkStoredTable(member.kind, scope, *file);
    hasDigests = hasDigests && check.hasDigest;
    if (check) {
      tables.push_back({*file, std::move(*check.content)});
    } else if (!isAbsent(*file)) {
      tables.push_back({*file, Data()});
    }
    if (!check && !refusal) refusal = member.name + (", which " + *check.problem);
    problems.push_back(check.problem);
  }
  if (tables.empty()) return std::nullopt;
  const TieCheck tie = refusal || group.size() < 2 ? TieCheck::whole : checkTie(tables);
  if (tie == TieCheck::half) refusal = std::string("a partner that another calibration saved");
  if (!refusal) {
    // Saved before digests or ties existed, or by an earlier version, which writes no tie.
    if (!hasDigests || tie != TieCheck::whole) std::ignore = writeDigests(tables);
    return tables;
  }
  for (std::size_t i = 0; i < group.size(); ++i) {
    const std::optional<Path> file = userFiles.path(group[i].name);
    if (isAbsent(*file)) continue;
    const std::string problem = problems[i] ? *problems[i] : "goes with " + *refusal;
    faults.push_back({group[i].name, *file, problem,
                      setAside(*file, group[i].kind, scope) + "; the factory table answers"});
  }
  return std::nullopt;
}

void loadUserTables(const UserFiles& userFiles, std::vector<TableFault>& faults) {
  for (const std::span<const UserTable> group : kUserTableGroups) {
    const std::optional<std::vector<StoredTable>> tables = checkedUserGroup(userFiles, group, faults);
    if (!tables) continue;
    for (std::size_t i = 0; i < group.size(); ++i) group[i].load((*tables)[i].content);
  }
}

std::optional<Path> lockedPath(const UserFiles& userFiles, const char* name) {
  const StateLock lock;
  return userFiles.path(name);
}

}  // namespace

bool TQISPClient::State::setUp(const TQISPClientConfiger& configer, std::vector<TableFault>& faults) {
  const StateLock lock;
  if (chains) release();
  ++setUps;
  context.configer = configer;
  if (const std::optional<TableFault> refused = refusedTable(configer)) {
    faults.push_back(*refused);
    return false;
  }
  if (!buildRecords(configer)) return false;

  Buffer<std::uint16_t> map(imageSamples() * kMaxZoom * kMaxZoom);
  if (!map || !loadGammaTable(configer.gamma_path)) {
    release();
    return false;
  }
  sd_init(common_handle.height, common_handle.width);
  console::log("width=%d,height=%d", common_handle.width, common_handle.height);

  chains = std::make_unique<Chains>(context, std::move(map));
  readTable(configer.k_path, imageAt(common_handle.k_data));
  loadTemperatureParameters(configer.tempparam_path);
  calibrations.reset();
  loadUserTables(userFiles, faults);
  return true;
}

void TQISPClient::State::tell(const char* operation, const std::vector<TableFault>& faults) const {
  const TableFaultHandler handler = faultHandler.get();
  if (!handler) return;
  for (const TableFault& fault : faults) {
    handler(operation, fault.fileName, fault.path, fault.problem, fault.remedy);
  }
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

bool TQISPClient::initialWithConfiger(const TQISPClientConfiger& configer) {
  State& state = *ispClient().state_;
  std::vector<TableFault> faults;
  bool setUp = false;
  state.ispQueue.sync([&] { setUp = state.setUp(configer, faults); });
  state.tell(__func__, faults);
  return setUp;
}

void TQISPClient::releaseISP() {
  State& state = *ispClient().state_;
  state.ispQueue.sync([&] { state.release(); });
}

void TQISPClient::readDataFromCalibration() {
  const State& state = *ispClient().state_;
  std::vector<TableFault> faults;
  {
    const StateLock lock;
    if (state.chains) loadUserTables(state.userFiles, faults);
  }
  state.tell(__func__, faults);
}

void TQISPClient::setTableFaultHandler(TableFaultHandler handler) {
  state_->faultHandler.set(std::move(handler));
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

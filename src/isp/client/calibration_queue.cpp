// The client's side of the calibrations: queueing, files and completions.

#include <cerrno>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "isp/client/state.hpp"
#include "isp/core/calibration_tables.hpp"
#include "platform/memory_file.hpp"
#include "talov7/isp/sensor/ir_sensor.hpp"
#include "talov7/platform/bundle.hpp"
#include "talov7/platform/console.hpp"

namespace talov7 {
namespace {

using namespace isp;
using Scene = Calibrations::Scene;

/// After a fallback the configured paths lead into the bundle, which is read-only.
bool mayChange(const Path& file) {
  return !file.empty() && !bundle::contains(file);
}

/// What stands at a file's place, to be put back when a save fails midway: its content, or nothing when
/// nothing stood there. What cannot be read is left alone.
struct Before {
  explicit Before(const Path& path) : content(files::read(path)), absent(isAbsent(path)) {}

  void putBack(const Path& path) const {
    if (content) {
      std::ignore = files::replace(path, content->bytes());
    } else if (absent) {
      files::remove(path);
    }
  }

  std::optional<Data> content;
  bool absent;
};

/// What the fault report says of tables that were not saved: whether the ISP still uses them.
const char* remedyFor(const CalibrationResult& result) {
  return result.filesAreCaches ? "the ISP uses it as measured; its file is only a cache of it"
                               : "not saved: the ISP keeps its previous table";
}

/// Saves the new tables of one calibration, all or none. Each that cannot be saved is added to `faults` with
/// its cause; then the files hold what they held before. False when a table fails its checks, which makes
/// it unfit for use as well.
bool saveTables(const CalibrationResult& result, TableScope scope, std::vector<TableFault>& faults) {
  std::vector<StoredTable> group;
  bool plausible = true;
  for (const CalibrationResult::Table& table : result.tables) {
    const Path& file = table.file;
    if (const auto problem = tableProblem(table.kind, scope, table.content.bytes())) {
      // A measurement gone wrong must not replace a sound table with one that the next set-up refuses.
      faults.push_back(
          {table.name, file, "the new table " + *problem, "not saved: the ISP keeps its previous table"});
      plausible = false;
    } else if (!table.whyNoFile.empty() || !mayChange(file)) {
      const std::string why =
          !table.whyNoFile.empty() ? "cannot be saved: its folder cannot be made: " + table.whyNoFile
          : file.empty()           ? std::string("cannot be saved: it has no file")
                                   : std::string("cannot be saved: it lies in the read-only bundle");
      faults.push_back({table.name, file, why, remedyFor(result)});
    } else if (MemoryFile::nameAt(file)) {
      faults.push_back({table.name, file,
                        "cannot be saved: its cache cannot be written, so it is held in memory",
                        remedyFor(result)});
    } else {
      group.push_back({file, table.content});
    }
  }
  if (!plausible || !faults.empty() || group.empty()) return plausible;

  // Another process may look at these tables meanwhile, and must see them old or new.
  const FolderLock lock(group.front().file.parent_path());
  std::vector<std::pair<Before, Before>> before;
  before.reserve(group.size());
  for (const StoredTable& table : group)
    before.emplace_back(Before(table.file), Before(digestPathOf(table.file)));
  const Path tie = tiePathOf(group.front().file);
  const Before tieBefore(tie);
  errno = 0;
  if (isp::saveTables(group)) return true;
  // Taken before the files are put back, which makes calls of its own.
  const int cause = errno;
  for (std::size_t i = 0; i < group.size(); ++i) {
    before[i].first.putBack(group[i].file);
    before[i].second.putBack(digestPathOf(group[i].file));
  }
  if (group.size() > 1) tieBefore.putBack(tie);
  for (const StoredTable& table : group) {
    faults.push_back(
        {table.file.filename(), table.file,
         std::string("cannot be saved: ") + (cause != 0 ? std::strerror(cause) : "a step failed"),
         remedyFor(result)});
  }
  return true;
}

/// What a host is told of a calibration that failed: its own cause, or else the first table that could not be
/// saved.
std::string failureOf(const CalibrationResult& result, const std::vector<TableFault>& faults) {
  if (result.success) return {};
  if (!result.failure.empty()) return result.failure;
  if (!faults.empty()) return faults.front().fileName + " " + faults.front().problem;
  return "the measurement gave no result";
}

Data tableOf(const CalibrationResult& result, std::size_t index) {
  return result.success ? result.tables[index].content : Data();
}

void complete(const TQISPClient::Completion& completion, const CalibrationResult& result) {
  completion(result.success);
}

void complete(const TQISPClient::TableCompletion& completion, const CalibrationResult& result) {
  completion(tableOf(result, 0));
}

void complete(const TQISPClient::DriftCompletion& completion, const CalibrationResult& result) {
  completion(tableOf(result, 0), tableOf(result, 1));
}

}  // namespace

template <typename Procedure, typename... Results>
void TQISPClient::State::calibrate(const char* operation, Procedure procedure,
                                   std::function<void(Results...)> completion) {
  calQueue.async(
      [this, operation, procedure, done = std::move(completion), ticket = context.handOver.ticket()] {
        CalibrationResult result;
        TableScope scope;
        std::uint64_t setUp = 0;
        {
          const StateLock lock;
          if (!chains) {
            result.failure = "the ISP is not set up: start the stream first";
          } else if (!context.handOver.isValid(ticket)) {
            result.failure = "the frames stopped before it began";
          } else {
            result = std::invoke(procedure, calibrations);
          }
          scope = scopeOf(context.configer);
          setUp = setUps;
        }
        std::vector<TableFault> faults;
        const bool plausible = !result.success || saveTables(result, scope, faults);
        if (!plausible || (!faults.empty() && !result.filesAreCaches)) {
          result.success = false;
          const StateLock lock;
          // A set-up since then has made its tables anew, from the files, which still hold the old ones.
          if (result.undo && chains && setUps == setUp) result.undo();
        }
        tell(operation, faults);
        calibrationFailure = failureOf(result, faults);
        unsavedTables = std::nullopt;
        // A table that fails its checks is a measurement gone wrong, not one that cannot be saved.
        if (plausible && !faults.empty())
          unsavedTables = faults.front().fileName + " " + faults.front().problem;
        if (done) complete(done, result);
        calibrationFailure.clear();
        unsavedTables = std::nullopt;
      });
}

void TQISPClient::kLowTempCalibrationWithComletion(Completion completion) {
  state_->calibrate(
      __func__, [](Calibrations& c) { return c.averageScene(Scene::low); }, std::move(completion));
}

void TQISPClient::kHighTempCalibrationWithComletion(Completion completion) {
  state_->calibrate(
      __func__, [](Calibrations& c) { return c.averageScene(Scene::high); }, std::move(completion));
}

void TQISPClient::kTempCalibrationCalculateWithComletion(TableCompletion completion) {
  state_->calibrate(__func__, &Calibrations::calculateGains, std::move(completion));
}

void TQISPClient::bCalibration(Completion completion) {
  state_->calibrate(__func__, &Calibrations::measureOffsets, std::move(completion));
}

void TQISPClient::oocCalibration() {
  state_->calibrate(__func__, &Calibrations::findOffsetCodes, Completion());
}

void TQISPClient::dpAutoCalibration(TableCompletion completion) {
  state_->calibrate(__func__, &Calibrations::findDeadPixels, std::move(completion));
}

void TQISPClient::dpManualAutoCalibrationWithRow(std::uint16_t row, std::uint16_t col,
                                                 TableCompletion completion) {
  state_->calibrate(
      __func__, [=](Calibrations& c) { return c.markDeadPixel(row, col); }, std::move(completion));
}

void TQISPClient::rmvcCalibration(TableCompletion completion) {
  state_->calibrate(__func__, &Calibrations::measureHousing, std::move(completion));
}

void TQISPClient::secondCalibrationWithNewKTBTRecalSinglePoint(float celsius, DriftCompletion completion) {
  state_->calibrate(
      __func__, [=](Calibrations& c) { return c.singlePoint(celsius); }, std::move(completion));
}

void TQISPClient::secondCalibrationWithNewKTBTRecalDoubleLowPoint(float celsius, Completion completion) {
  state_->calibrate(
      __func__, [=](Calibrations& c) { return c.doublePoint(Scene::low, celsius); }, std::move(completion));
}

void TQISPClient::secondCalibrationWithNewKTBTRecalDoubleHighPoint(float celsius,
                                                                   DriftCompletion completion) {
  state_->calibrate(
      __func__, [=](Calibrations& c) { return c.doublePoint(Scene::high, celsius); }, std::move(completion));
}

std::optional<std::string> TQISPClient::unsavedTables() const {
  return state_->unsavedTables;
}

std::string TQISPClient::calibrationFailure() const {
  return state_->calibrationFailure;
}

bool TQISPClient::bCalibrating() const {
  const int status = common_handle.cali_status.b_cali_status;
  console::log("common_handle.cali_status.b_cali_status ===> %d", status);
  return status == 1;
}

void TQISPClient::unlockCalibration() {
  const StateLock lock;
  state_->calibrations.cutOffsetsShort();
}

void TQISPClient::abortCalibrations() {
  state_->context.handOver.abortAll();
}

void TQISPClient::write_ooc_data() {
  const std::optional<Path> file = oocDataBinPath();
  if (!file || isAbsent(*file)) return;
  const TableCheck check = checkStoredTable(TableKind::offsetCodes, scopeOf(ispConfiger()), *file);
  if (check) {
    ir_sensor_ooc_write(&dev_handle, check.content->data());
    return;
  }
  // The sensor keeps the codes it has.
  const std::string remedy =
      setAside(*file, TableKind::offsetCodes, scopeOf(ispConfiger())) + "; the sensor keeps its codes";
  state_->tell(__func__, {{UserFiles::kOffsetCodes, *file, *check.problem, remedy}});
}

void TQISPClient::clearCalibrationData() {
  const TQISPClientConfiger configer = ispConfiger();
  const std::optional<Path> doomed[] = {ktDataBinPath(),  btDataBinPath(),     configer.kt_path,
                                        configer.bt_path, configer.nuc_t_path, configer.tempparam_path};
  for (const std::optional<Path>& file : doomed) {
    const bool isPlainFile = file && files::size(*file).has_value();
    if (isPlainFile && mayChange(*file)) {
      files::remove(*file);
      files::remove(digestPathOf(*file));
    }
  }
  if (const std::optional<Path> drift = ktDataBinPath()) files::remove(tiePathOf(*drift));
}

bool TQISPClient::isWaitingForImageCalibration() const {
  return state_->isWaitingForImageCalibration;
}

void TQISPClient::setIsWaitingForImageCalibration(bool waiting) {
  state_->isWaitingForImageCalibration = waiting;
}

}  // namespace talov7

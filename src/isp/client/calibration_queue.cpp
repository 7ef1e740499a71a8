// The client's side of the calibrations: queueing, files and completions.

#include <tuple>
#include <utility>
#include <vector>

#include "isp/client/state.hpp"
#include "isp/core/calibration_tables.hpp"
#include "talov7/isp/sensor/ir_sensor.hpp"
#include "talov7/platform/bundle.hpp"
#include "talov7/platform/console.hpp"

namespace talov7 {
namespace {

using namespace isp;
using Scene = Calibrations::Scene;

/// After a fallback the configured paths lead into the bundle, which is read-only.
bool mayChange(const std::optional<Path>& file) {
  return file && !file->empty() && !bundle::contains(*file);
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
        {
          const StateLock lock;
          if (chains && context.handOver.isValid(ticket)) result = std::invoke(procedure, calibrations);
          scope = scopeOf(context.configer);
        }
        std::vector<TableFault> faults;
        for (const CalibrationResult::Table& table : result.tables) {
          if (!mayChange(table.file)) continue;
          // A measurement gone wrong must not replace a sound table with one that the next set-up refuses.
          if (const auto problem = tableProblem(table.kind, scope, table.content.bytes())) {
            faults.push_back({table.file->filename(), *table.file, "the new table " + *problem, "not saved"});
            continue;
          }
          std::ignore = saveTable(*table.file, table.content.bytes());
        }
        tell(operation, faults);
        if (done) complete(done, result);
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
  const std::string remedy = setAside(*file) + "; the sensor keeps its codes";
  state_->tell(__func__, {{UserFiles::kOffsetCodes, *file, *check.problem, remedy}});
}

void TQISPClient::clearCalibrationData() {
  const TQISPClientConfiger configer = ispConfiger();
  const std::optional<Path> doomed[] = {ktDataBinPath(),  btDataBinPath(),     configer.kt_path,
                                        configer.bt_path, configer.nuc_t_path, configer.tempparam_path};
  for (const std::optional<Path>& file : doomed) {
    const bool isPlainFile = file && files::size(*file).has_value();
    if (isPlainFile && mayChange(file)) {
      files::remove(*file);
      files::remove(digestPathOf(*file));
    }
  }
}

bool TQISPClient::isWaitingForImageCalibration() const {
  return state_->isWaitingForImageCalibration;
}

void TQISPClient::setIsWaitingForImageCalibration(bool waiting) {
  state_->isWaitingForImageCalibration = waiting;
}

}  // namespace talov7

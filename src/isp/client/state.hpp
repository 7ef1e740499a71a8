#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "isp/client/calibrations.hpp"
#include "isp/client/chains.hpp"
#include "isp/client/data_fetch.hpp"
#include "isp/client/user_files.hpp"
#include "isp/core/calibration_tables.hpp"
#include "isp/core/state_lock.hpp"
#include "platform/guarded.hpp"
#include "talov7/isp/isp_client.hpp"

namespace talov7 {

struct TQISPClient::State {
  const Queue ispQueue = Queue::serial("com.ispQueue.kw");
  const Queue calQueue = Queue::serial("com.calQueue.kw");

  std::atomic<bool> snrOpened = false;
  std::atomic<bool> closeAfterSNRISP = false;
  std::atomic<bool> isWaitingForImageCalibration = false;
  Guarded<TableFaultHandler> faultHandler;
  /// Why the calibration whose completion runs has failed. Only the calibration queue touches it.
  std::string calibrationFailure;

  // The `StateLock` guards the rest.
  isp::StageContext context;
  isp::DataFetch fetch;
  isp::UserFiles userFiles{context.configer};
  isp::Calibrations calibrations{context, userFiles};
  std::unique_ptr<isp::Chains> chains;  ///< Null while the ISP is released.
  std::uint64_t setUps = 0;             ///< Each set-up makes its tables anew.
  /// Why the tables of the calibration whose completion runs could not be saved; only on `calQueue`.
  std::optional<std::string> unsavedTables;

  /// False when the ISP stays released; the tables that failed their checks are added to `faults`.
  bool setUp(const TQISPClientConfiger& configer, std::vector<isp::TableFault>& faults);
  void release();

  /// Hands the faults that `operation` met to the host's handler. Outside the lock, since the handler may
  /// call back.
  void tell(const char* operation, const std::vector<isp::TableFault>& faults) const;

  /// Queues a procedure, the writing of its files and the completion, which gets the result as its arguments
  /// need. `operation` is the public operation that the faults of its tables are told under.
  template <typename Procedure, typename... Results>
  void calibrate(const char* operation, Procedure procedure, std::function<void(Results...)> completion);
};

}  // namespace talov7

/*
 * Counts frames through a data fetch and lets the host start and watch one. A start arms the
 * shared fetch state; from then on `beginFrame` numbers the frames, passes type and number to the
 * stages through the context, and hands the completion back to its caller to run. The client
 * methods take the `StateLock`, whereas `beginFrame` relies on its caller holding it.
 */
#include "isp/client/data_fetch.hpp"

#include <cinttypes>
#include <tuple>
#include <utility>

#include "isp/client/state.hpp"
#include "platform/text.hpp"
#include "talov7/platform/value.hpp"

namespace talov7 {
namespace isp {

Task DataFetch::beginFrame(StageContext& context, std::uint16_t vTemp, std::uint16_t centreSample) {
  if (!isFetchingData) return nullptr;
  // With a maximum of 2, two calls count frames 1 and 2 and the third ends the fetch; with 0 the
  // first call ends it.
  if (fetchCount >= maxFetchCount) {
    context.fetchAlgorithmType = context.fetchCount = 0;
    // The whole fetch is reset before its completion runs, so the completion finds none running
    // and can start another.
    return std::exchange(*this, {}).fetchDataComletion;
  }
  context.fetchAlgorithmType = fetchAlgorithmType;
  context.fetchCount = ++fetchCount;

  const bool gainHigh = context.configer.gainHigh;
  if (const std::optional<Path> folder = ISPCalFetchDataBoxDir(gainHigh)) {
    const Value record =
        Dictionary{{"vtemp", vTemp}, {"B_FIX", pixAverageOf(gainHigh)}, {"center_point_temp", centreSample}};
    const Path file = *folder / formatText("param_%" PRIu64 ".json", fetchCount);
    std::ignore = files::replace(file, bytesOf(record.toJson()));
  }
  return nullptr;
}

}  // namespace isp

void TQISPClient::startFetchDataWithAlgorithmType(std::uint64_t algorithmType, std::uint64_t fetchCount,
                                                  Task completion) {
  const isp::StateLock lock;
  isp::DataFetch& fetch = state_->fetch;
  // While a fetch runs, a new start leaves its type and counts alone and replaces only the
  // completion.
  if (!fetch.isFetchingData) {
    fetch.isFetchingData = true;
    fetch.fetchAlgorithmType = algorithmType;
    fetch.maxFetchCount = fetchCount;
  }
  // The one that is replaced ends its life outside the lock.
  fetch.fetchDataComletion.swap(completion);
}

bool TQISPClient::isFetchingData() const {
  const isp::StateLock lock;
  return state_->fetch.isFetchingData;
}

std::uint64_t TQISPClient::fetchAlgorithmType() const {
  const isp::StateLock lock;
  return state_->fetch.fetchAlgorithmType;
}

std::uint64_t TQISPClient::fetchCount() const {
  const isp::StateLock lock;
  return state_->fetch.fetchCount;
}

std::uint64_t TQISPClient::maxFetchCount() const {
  const isp::StateLock lock;
  return state_->fetch.maxFetchCount;
}

}  // namespace talov7

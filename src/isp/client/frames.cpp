// The frame road: a raw frame in, three buffers out.

#include <algorithm>
#include <optional>

#include "isp/client/state.hpp"
#include "talov7/isp/sensor/hot_spot.hpp"
#include "talov7/platform/console.hpp"

namespace talov7 {
namespace {

using namespace isp;

/// The sensor puts its focal-plane reading in row 202, column 4 of its 260-wide frame.
constexpr std::size_t kVTempSample = 202 * 260 + 4;

struct Answer {
  Data image;
  Data temperatures;
  Data corrected;
};

/// Nothing when the frame is not to be answered.
std::optional<Answer> answerOf(const Chains& chains, const TQISPClient& client) {
  const Y14* const picture = chains.picture();
  // Before the first picture the host still gets an answer, of three default buffers, even during
  // a calibration, because this test comes first.
  if (picture == nullptr) return Answer();
  if (client.bCalibrating()) return std::nullopt;
  // The picture lies in a buffer that later frames write again, so it is copied while the caller
  // still holds the lock.
  return Answer{Data::copyOf(imageAt(picture)), chains.map(), chains.kbc.corrected()};
}

}  // namespace

// The frame goes to the client that `ispClient()` gives, whichever object the call is made on. The
// call returns only when the frame is done, so the lambda can capture by reference.
void TQISPClient::runISPWithRawData(const Data& rawData, const Respond& respond) {
  TQISPClient& client = ispClient();
  State& state = *client.state_;
  const Clock::TimePoint arrival = Clock::now();
  state.ispQueue.sync([&] {
    Task fetchCompletion;
    std::optional<Answer> answer;
    {
      const StateLock lock;
      if (!state.chains || raw_frame == nullptr) return;
      const std::span<const std::uint16_t> raw = rawData.samples();
      const TQISPClientConfiger& configer = state.context.configer;
      const std::size_t frameSamples = static_cast<std::size_t>(configer.frameWidth) * configer.frameHeight;
      // The sensor reading sits at index 52524, so even a smaller frame needs 52525 samples. A
      // shorter buffer is dropped with no answer and does not count towards a fetch.
      if (raw.size() < std::max(frameSamples, kVTempSample + 1)) return;

      const std::uint16_t centre = raw[frameSamples / 2];
      const std::uint16_t vTemp = raw[kVTempSample];
      console::log("======== center point %d ========", centre);
      copySamples(raw.data(), raw_frame, frameSamples);
      state.chains->ktbt.setVTemp(vTemp);
      console::log("vtemp =======> %d", vTemp);

      state.context.handOver.setFrameArrival(arrival);
      // This must precede the chains, whose stages find in the context what to dump for this very
      // frame.
      fetchCompletion = state.fetch.beginFrame(state.context, vTemp, centre);
      state.chains->run(state.snrOpened, state.closeAfterSNRISP);
      if (respond) answer = answerOf(*state.chains, client);
    }
    // Both callbacks run after the lock is released, the fetch completion ahead of the answer.
    if (fetchCompletion) fetchCompletion();
    if (answer) respond(answer->image, answer->temperatures, answer->corrected);
  });
}

std::uint16_t TQISPClient::currentVTemp() const {
  const StateLock lock;
  return state_->chains ? state_->chains->ktbt.vTemp() : 0;
}

bool TQISPClient::isBlurrScreen() const {
  const StateLock lock;
  return state_->chains && state_->chains->blurredScreen.blurredScreenChecked();
}

bool TQISPClient::fireProtectCheck(std::span<const std::uint16_t> raw,
                                   std::span<const std::uint16_t> corrected) const {
  const StateLock lock;
  // The detector has the size of the latest set-up, and outlives its release.
  const std::size_t count = imageSamples();
  if (count == 0) return false;
  // Buffers too short to check report true, like a detection, and `sd_check` is then not called.
  return raw.size() < count || corrected.size() < count || sd_check(raw.data(), corrected.data()) != 0;
}

}  // namespace talov7

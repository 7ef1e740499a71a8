// The facade's session and stream, and the flags that follow them.

#include "camera/facade/camera_state.hpp"
#include "talov7/platform/app.hpp"

namespace talov7 {

// Replaces both flags together and counts as an update, so a track() whose operation is still
// running will notice it.
void TQISPCamera::State::Tracked::takeFromKit() {
  flags = {qvCameraController().sessionIsOpened(), qvCameraController().isStreaming()};
  ++revision;
}

std::int64_t TQISPCamera::State::track(const std::function<int()>& operation, void (*record)(Flags&, bool)) {
  // Suppose the revision is 4 here. If it is still 4 after the operation, `record` sets the flags
  // and it becomes 5. If a resynchronise() has made it 5 meanwhile, the flags are taken from the
  // kit again and it becomes 6.
  const std::uint64_t before = tracked_.get().revision;
  // Runs outside tracked_.with(), so that other updates can get in while the operation waits for
  // the camera.
  const int code = operation();
  tracked_.with([&](Tracked& tracked) {
    // After an unplug or another caller's operation, this result may no longer describe the camera.
    if (tracked.revision != before) return tracked.takeFromKit();
    record(tracked.flags, code == QVCameraErrorCode::success);
    ++tracked.revision;
  });
  return code;
}

void TQISPCamera::State::resynchronise() {
  tracked_.with([](Tracked& tracked) { tracked.takeFromKit(); });
}

TQISPCamera::State::Flags TQISPCamera::State::flags() const {
  return tracked_.get().flags;
}

QVCameraController& TQISPCamera::qvCameraController() {
  return QVCameraController::sharedController();
}

std::string TQISPCamera::tqErrorDomain() {
  return app::info().bundleIdentifier;
}

void TQISPCamera::convertQVErrorToTQError(ErrorOut error) {
  // Only the domain changes, and only where the caller gave room for an error and one is there.
  if (error != nullptr && *error) (*error)->domain = tqErrorDomain();
}

void TQISPCamera::setConfiger(const std::optional<TQISPCameraConfiger>& configer) {
  camera().state_->configer.with([&](TQISPCameraConfiger& stored) {
    stored = configer.value_or(TQISPCameraConfiger());
    // Handed over inside with(), so that the stored configer and the protocol the kit looks for
    // come from the same call. Without a configer, both go back to the defaults.
    qvCameraController().setupAccessoryProtocolString(stored.protocolString);
  });
}

TQISPCameraConfiger TQISPCamera::configer() const {
  return state_->configer.get();
}

std::int64_t TQISPCamera::openSession(ErrorOut error) {
  const auto code = camera().state_->track([&] { return qvCameraController().openSession(error); },
                                           [](State::Flags& flags, bool ok) { flags.sessionOpened = ok; });
  convertQVErrorToTQError(error);
  return code;
}

std::int64_t TQISPCamera::closeSession() {
  return camera().state_->track([] { return qvCameraController().closeSession(); },
                                [](State::Flags& flags, bool ok) {
                                  // A closed session has no stream either, so success clears both
                                  // flags.
                                  flags = {!ok, !ok};
                                });
}

std::int64_t TQISPCamera::startStream(ErrorOut error) {
  // One copy serves the whole mode, so that a setConfiger() meanwhile cannot mix two settings.
  const TQISPCameraConfiger configer = camera().configer();
  const QVCameraConfig mode{configer.format, configer.width, configer.height, configer.fps};
  const auto code = camera().state_->track([&] { return qvCameraController().startStreaming(mode, error); },
                                           [](State::Flags& flags, bool ok) { flags.streamOpened = ok; });
  convertQVErrorToTQError(error);
  return code;
}

std::int64_t TQISPCamera::stopStream(ErrorOut error) {
  const auto code = camera().state_->track([&] { return qvCameraController().stopStreaming(error); },
                                           [](State::Flags& flags, bool ok) { flags.streamOpened = !ok; });
  convertQVErrorToTQError(error);
  return code;
}

bool TQISPCamera::deviceConnected() {
  return qvCameraController().isConnected();
}

bool TQISPCamera::sessionOpend() {
  // Asks the kit directly, while sessionOpened() returns the flag last recorded, so the two can
  // differ while an operation is under way.
  return qvCameraController().sessionIsOpened();
}

bool TQISPCamera::sessionOpened() const {
  return state_->flags().sessionOpened;
}

bool TQISPCamera::streamOpened() {
  return camera().streamOpend();
}

bool TQISPCamera::streamOpend() const {
  return state_->flags().streamOpened;
}

}  // namespace talov7

#include "camera/kit/session_controller.hpp"

#include <utility>

#include "platform/immortal.hpp"

namespace talov7 {
namespace {

using namespace std::chrono_literals;
using Code = QVCameraErrorCode;

constexpr Duration kCommandTimeout = 3s;
constexpr Duration kPauseAfterClose = 50ms;
constexpr std::size_t kMaxReadLength = 1'024'000;

}  // namespace

QVSessionController& QVSessionController::sharedController() {
  static Immortal<QVSessionController> controller;
  return *controller;
}

QVSessionController::QVSessionController()
    : dispatchCommandQueue_(Queue::serial("com.talov7.camerakit.SerialDispatchCommandQueue")),
      dispatchReadQueue_(Queue::serial("com.talov7.camerakit.SerialDispatchReadQueue")),
      dispatchStreamIoQueue_(Queue::serial("com.talov7.camerakit.SerialDispatchStreamIoQueue")),
      readBuffer_(new std::uint8_t[kMaxReadLength]) {}

void QVSessionController::setDelegate(std::weak_ptr<QVSessionControllerDelegate> delegate) {
  const Lock lock(mutex_);
  delegate_ = std::move(delegate);
}

void QVSessionController::setDeviceIsConnect(bool connected) {
  const Lock lock(mutex_);
  deviceIsConnected_ = connected;
  if (connected) return;
  stream_ = Stream::off;
  finishCommand(Code::notConnected);
}

bool QVSessionController::isSessionOpened() const {
  const Lock lock(mutex_);
  return session_ != nullptr;
}

bool QVSessionController::isStreaming() const {
  const Lock lock(mutex_);
  return stream_ == Stream::on;
}

bool QVSessionController::streamMayBeOn() const {
  const Lock lock(mutex_);
  return stream_ != Stream::off;
}

// Opening and closing

int QVSessionController::openSession(const AccessoryFinder& find, const std::string& protocolString) {
  int code = Code::success;
  dispatchStreamIoQueue_.await([&] {
    if (isSessionOpened()) return;
    const auto accessory = find();
    setDeviceIsConnect(accessory != nullptr);
    const auto session = accessory ? accessory->makeSession(protocolString) : nullptr;
    if (!session) {
      code = accessory ? Code::resourceFailure : Code::noMatchingAccessory;
      return;
    }
    const auto noteSpace = [this] {
      const Lock lock(mutex_);
      spaceIsAvailable_ = true;
      changed_.notifyAll();
    };
    session->open({.bytesAvailable = [this] { p_readData(); }, .spaceAvailable = noteSpace});
    {
      const Lock lock(mutex_);
      session_ = session;
      readStartsAfresh_ = true;
    }
    // Bytes that were announced while the session opened found nobody to read them.
    p_readData();
  });
  return code;
}

void QVSessionController::closeSession() {
  // Without a stream to stop there is no need to queue behind a command: closing ends it.
  bool closed = false;
  if (!streamMayBeOn()) dispatchStreamIoQueue_.await([&] { closed = closeStreams(true); });
  if (closed) return;

  dispatchCommandQueue_.await([this] {
    if (streamMayBeOn()) switchStreamOff();
    dispatchStreamIoQueue_.sync([this] { closeStreams(false); });
  });
}

void QVSessionController::dropSession() {
  dispatchStreamIoQueue_.await([this] {
    setDeviceIsConnect(false);
    closeStreams(false);
  });
}

bool QVSessionController::closeStreams(bool spareStream) {
  std::shared_ptr<AccessorySession> session;
  {
    const Lock lock(mutex_);
    if (spareStream && stream_ != Stream::off) return false;
    session.swap(session_);
    stream_ = Stream::off;
    finishCommand(Code::sessionNotOpened);
  }
  if (session) {
    std::exchange(session, nullptr)->close();
    Clock::sleep(kPauseAfterClose);
  }
  return true;
}

// Commands

int QVSessionController::transaction(const std::function<int()>& commands) {
  int code = Code::success;
  dispatchCommandQueue_.await([&] { code = commands(); });
  return code;
}

int QVSessionController::p_startCommandRequest(_commandRequest_t& request) {
  {
    const Lock lock(mutex_);
    request.result = p_sendCommandCheckErrorCase(request);
  }
  if (request.result != Code::success) return request.result;

  dispatchCommandQueue_.await([&] {
    Lock lock(mutex_);
    runCommand(lock, request);
  });
  return request.result;
}

int QVSessionController::p_sendCommandCheckErrorCase(const _commandRequest_t& request) const {
  if (!deviceIsConnected_) return Code::notConnected;
  if (!session_) return Code::sessionNotOpened;
  if (request.refusedWhileStreaming && stream_ == Stream::on) return Code::refusedWhileStreaming;
  return Code::success;
}

void QVSessionController::runCommand(Lock& lock, _commandRequest_t& request) {
  request.result = p_sendCommandCheckErrorCase(request);
  if (request.result != Code::success) return;

  currentCommand_ = &request;
  progress_ = Progress::unsent;
  if (stream_ != Stream::on) p_waitReadsFinish(lock);
  p_writeWithBuffer(lock, {request.command.data(), request.length});
  p_waitCommandFinish(lock);
}

// Answers name no command, so whatever has arrived so far must be out of the way before the next is sent.
void QVSessionController::p_waitReadsFinish(Lock& lock) {
  const std::uint64_t queued = readPassesQueued_;
  const auto caughtUp = [&] { return currentCommand_ == nullptr || readPassesDone_ >= queued; };
  if (!changed_.waitFor(lock, kCommandTimeout, caughtUp)) finishCommand(Code::answerTimeout);

  // An overdue answer may have passed for the start of a packet, which would swallow the next header.
  if (std::exchange(answerIsOverdue_, false)) readStartsAfresh_ = true;
}

void QVSessionController::p_writeWithBuffer(Lock& lock, Bytes packet) {
  const auto deadline = Clock::now() + kCommandTimeout;
  const auto mayGoOn = [this] { return currentCommand_ == nullptr || spaceIsAvailable_; };

  while (currentCommand_ != nullptr && !packet.empty()) {
    auto session = session_;
    spaceIsAvailable_ = false;
    // The answer may arrive before the write returns.
    progress_ = Progress::sent;
    lock.unlock();
    const std::optional<std::size_t> written = std::exchange(session, nullptr)->write(packet);
    lock.lock();

    // Whatever comes while the camera lacks some of the packet belongs to an earlier command.
    if (written.value_or(0) < packet.size()) progress_ = Progress::unsent;
    if (!written) {
      finishCommand(Code::writeFailed);
    } else if (*written > 0) {
      packet = packet.subspan(std::min(*written, packet.size()));
    } else if (Clock::now() >= deadline || !changed_.waitUntil(lock, deadline, mayGoOn)) {
      finishCommand(Code::writeTimeout);
    }
  }
}

void QVSessionController::p_waitCommandFinish(Lock& lock) {
  const auto ended = [this] { return currentCommand_ == nullptr || progress_ == Progress::answered; };
  const bool inTime = changed_.waitFor(lock, kCommandTimeout, ended);
  if (!inTime) answerIsOverdue_ = true;
  finishCommand(inTime ? Code::success : Code::answerTimeout);
}

void QVSessionController::finishCommand(int result) {
  if (currentCommand_ == nullptr) return;
  std::exchange(currentCommand_, nullptr)->result = result;
  changed_.notifyAll();
}

bool QVSessionController::awaitsAnswer(bool withData) const {
  return currentCommand_ != nullptr && progress_ == Progress::sent &&
         currentCommand_->expectsData == withData;
}

void QVSessionController::noteAnswer() {
  progress_ = Progress::answered;
  changed_.notifyAll();
}

void QVSessionController::acknowledge(std::uint8_t status) {
  const Lock lock(mutex_);
  if (!awaitsAnswer(false)) return;
  currentCommand_->ackStatus = status;
  noteAnswer();
}

bool QVSessionController::takeAsAnswer(Bytes read) {
  if (!awaitsAnswer(true)) return false;
  readStartsAfresh_ = true;
  if (read.size() > _commandRequest_t::kMaxAnswerLength) {
    finishCommand(Code::answerTooLong);
  } else {
    currentCommand_->answerLength = wire::copySome(read, currentCommand_->answer);
    noteAnswer();
  }
  return true;
}

// Reading

void QVSessionController::p_readData() {
  {
    const Lock lock(mutex_);
    if (std::exchange(readPassIsWaiting_, true)) return;
    ++readPassesQueued_;
  }
  dispatchReadQueue_.async([this] { readPass(); });
}

void QVSessionController::readPass() {
  Lock lock(mutex_);
  readPassIsWaiting_ = false;
  const auto session = session_;
  const auto delegate = delegate_.lock();
  lock.unlock();

  while (session) {
    const std::size_t length = session->read({readBuffer_.get(), kMaxReadLength}).value_or(0);
    if (length == 0) break;
    const Bytes read(readBuffer_.get(), std::min(length, kMaxReadLength));

    std::unique_lock sorting(mutex_);
    if (session != session_) break;
    if (takeAsAnswer(read)) continue;
    const bool startsAfresh = std::exchange(readStartsAfresh_, false);
    sorting.unlock();
    if (delegate) delegate->didReceivedData(read, startsAfresh);
  }

  const Lock done(mutex_);
  ++readPassesDone_;
  changed_.notifyAll();
}

}  // namespace talov7

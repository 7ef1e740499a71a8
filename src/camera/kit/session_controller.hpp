#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "camera/kit/wire.hpp"
#include "talov7/platform/accessory.hpp"
#include "talov7/platform/queue.hpp"

namespace talov7 {

/// One command on its way. It belongs to the caller; the engine touches it only until the call returns.
struct _commandRequest_t {
  static constexpr std::size_t kMaxPacketLength = 255;
  static constexpr std::size_t kMaxAnswerLength = 8192;

  std::uint8_t length = 0;
  std::array<std::uint8_t, kMaxPacketLength> command{};
  /// The next read, whole, is the answer. Otherwise a packet header acknowledges the command.
  bool expectsData = false;
  bool refusedWhileStreaming = false;

  std::uint16_t answerLength = 0;
  std::array<std::uint8_t, kMaxAnswerLength> answer{};
  std::uint8_t ackStatus = 0;
  int result = QVCameraErrorCode::success;

  wire::Bytes answerBytes() const { return {answer.data(), answerLength}; }
};

/// Gets every read that is not the answer to a command, in order, on the read queue.
class QVSessionControllerDelegate {
 public:
  virtual ~QVSessionControllerDelegate() = default;

  /// With `startsAfresh` the bytes do not continue the previous ones: a new session, an answer or a lost
  /// command lies between them.
  virtual void didReceivedData(wire::Bytes read, bool startsAfresh) = 0;
};

/// The transport: owns the accessory session, reads it, and runs commands on it one at a time. Any thread.
///
/// The command queue may wait for the stream I/O queue, which opens and closes the streams and waits for
/// nobody. Waits for the read queue have a time-out, and the accessory is never called under the mutex.
class QVSessionController {
 public:
  using Bytes = wire::Bytes;
  using Buffer = wire::Buffer;
  using AccessoryFinder = std::function<std::shared_ptr<Accessory>()>;

  static QVSessionController& sharedController();

  void setDelegate(std::weak_ptr<QVSessionControllerDelegate> delegate);

  /// False also ends the stream and fails the command in hand.
  void setDeviceIsConnect(bool connected);
  bool isSessionOpened() const;
  bool isStreaming() const;

  /// Opens a session with the accessory that `find` gives. It is asked in turn with `dropSession`, so no
  /// session can outlive the notice that its accessory has gone.
  int openSession(const AccessoryFinder& find, const std::string& protocolString);

  /// Switches the stream off, if it may be on, and closes.
  void closeSession();

  /// Closes without a word to the accessory, which counts as gone.
  void dropSession();

  /// Runs `commands` with no other caller's command in between, and returns its result.
  int transaction(const std::function<int()>& commands);

  /// Sends the request and waits for its end.
  int p_startCommandRequest(_commandRequest_t& request);

  /// Ends the command in hand, if it waits for an acknowledgement.
  void acknowledge(std::uint8_t status);

  // The commands (session_commands.cpp). One that reads shortens `buffer` to the bytes that it got.

  int setStreamingFormat(std::uint8_t format, std::uint16_t width, std::uint16_t height, std::uint8_t fps);
  int controlStreaming(bool on);
  int getStreamingConfigs(Buffer& buffer);
  int getFilterRange(Buffer& buffer);
  int setFilterValue(std::uint8_t id, std::uint16_t value);
  int flashRead(std::uint16_t address, Buffer& buffer);
  int flashWrite(std::uint16_t address, Bytes data);
  int flashErase();
  int setMirror();
  int setFlip();
  int flashSelectBinarySpace(bool firmware);
  int setVendorGpio(std::uint16_t value);
  int setVendorRegisterByByte(std::uint16_t address, std::uint8_t value);
  int setVendorTable(Bytes entries);
  int setVendorRegisterByWord(std::uint16_t address, std::uint16_t value);
  int getDeviceInformation(Buffer& buffer);
  int getVendorEncryptionData(Bytes id, Buffer buffer);
  int I2cControlSuccessiveVendorData(bool enable, std::uint8_t flag);
  int setVendorEncryptionData(Bytes id, Bytes data);
  int I2cGetSingleVendorData(Buffer& buffer);
  int bigFlashWrite(std::uint32_t address, Bytes data);
  int bigFlashRead(std::uint32_t address, Buffer& buffer);
  int bigFlashEraseBlock(std::uint32_t address);
  int setVendorRegisters(std::uint32_t address, Bytes data);
  int getVendorRegisters(std::uint32_t address, Buffer& buffer);
  int controlGpiobyMask(std::uint16_t mask, std::uint16_t value);
  int I2cGetVersion(std::uint16_t& version);

 private:
  using Lock = std::unique_lock<std::mutex>;

  /// `requested` lasts from the stream-on command until the camera's word on it, which may never come.
  enum class Stream : std::uint8_t { off, requested, on };

  /// How far the command in hand has come. Only one that is `sent` can be answered.
  enum class Progress : std::uint8_t { unsent, sent, answered };

  template <typename>
  friend class Immortal;
  QVSessionController();

  int switchStreamOn();
  int switchStreamOff();
  bool streamMayBeOn() const;

  /// On the stream I/O queue. False when the session was spared for its stream.
  bool closeStreams(bool spareStream);

  // On the command queue, with the lock held.
  void runCommand(Lock& lock, _commandRequest_t& request);
  void p_waitReadsFinish(Lock& lock);
  void p_writeWithBuffer(Lock& lock, Bytes packet);
  void p_waitCommandFinish(Lock& lock);

  // With the lock held.
  int p_sendCommandCheckErrorCase(const _commandRequest_t& request) const;
  void finishCommand(int result);
  bool awaitsAnswer(bool withData) const;
  void noteAnswer();
  bool takeAsAnswer(Bytes read);

  void p_readData();
  void readPass();

  const Queue dispatchCommandQueue_;
  const Queue dispatchReadQueue_;
  const Queue dispatchStreamIoQueue_;

  /// Of the read queue. Each read is consumed before the next, so one buffer serves them all. It is left
  /// uninitialised, so that only the pages that reads reach become resident.
  const std::unique_ptr<std::uint8_t[]> readBuffer_;

  mutable std::mutex mutex_;
  Condition changed_;
  std::weak_ptr<QVSessionControllerDelegate> delegate_;
  std::shared_ptr<AccessorySession> session_;
  bool deviceIsConnected_ = false;
  Stream stream_ = Stream::off;

  /// Null once the command has ended, which is what keeps a late answer out of a request that is gone.
  _commandRequest_t* currentCommand_ = nullptr;
  Progress progress_ = Progress::unsent;
  bool answerIsOverdue_ = false;
  bool spaceIsAvailable_ = false;

  bool readStartsAfresh_ = false;
  bool readPassIsWaiting_ = false;
  std::uint64_t readPassesQueued_ = 0;
  std::uint64_t readPassesDone_ = 0;
};

}  // namespace talov7

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#pragma GCC visibility push(default)
namespace talov7 {

/// The two byte streams of an open connection to an accessory. A transport implements it. The SDK reads
/// on one thread while it writes or closes on others, and no call may block.
class AccessorySession {
 public:
  /// A transport calls these on any thread, also from inside `write`. They return promptly and do not
  /// call back into the session. A call too many does no harm.
  struct Events {
    std::function<void()> bytesAvailable;
    std::function<void()> spaceAvailable;
  };

  virtual ~AccessorySession() = default;

  /// Starts both streams.
  virtual void open(Events events) = 0;

  /// Ends both streams: reads and writes fail from now on.
  virtual void close() = 0;

  /// Takes bytes that have arrived and returns their number: 0 when there are none, nothing when the
  /// stream has failed. The answer to a command must come out of one read, by itself.
  virtual std::optional<std::size_t> read(std::span<std::uint8_t> buffer) = 0;

  /// Sends as many of the bytes as fit and returns their number: 0 when the stream is full (then
  /// `spaceAvailable` follows once it is not), nothing when it has failed.
  virtual std::optional<std::size_t> write(std::span<const std::uint8_t> bytes) = 0;
};

/// A device that can be plugged in: the simulated camera, or a real one behind a transport of the host's.
class Accessory {
 public:
  virtual ~Accessory() = default;

  /// The reverse-DNS names of the protocols that it speaks.
  virtual std::vector<std::string> protocolStrings() const = 0;

  /// A session that is not open yet; null when none can be had.
  virtual std::shared_ptr<AccessorySession> makeSession(const std::string& protocolString) = 0;
};

/// The accessories that are plugged in. Any thread.
namespace accessories {

/// Posted on the thread that connects or disconnects, with the `std::shared_ptr<Accessory>`.
inline constexpr const char* kDidConnectNotification = "talov7.accessory.didConnect";
inline constexpr const char* kDidDisconnectNotification = "talov7.accessory.didDisconnect";

/// Adds the accessory and then posts the notification; does nothing when it is connected already.
void connect(const std::shared_ptr<Accessory>& accessory);

/// Removes the accessory and then posts the notification; does nothing when it is not connected.
void disconnect(const std::shared_ptr<Accessory>& accessory);

/// In the order in which they were connected.
std::vector<std::shared_ptr<Accessory>> connected();

}  // namespace accessories

}  // namespace talov7
#pragma GCC visibility pop

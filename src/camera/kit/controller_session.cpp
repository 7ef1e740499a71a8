// The controller's life: finding the camera, opening and closing, plugging and unplugging.

#include "camera/kit/controller_state.hpp"
#include "camera/kit/error_table.hpp"

namespace talov7 {
namespace {

using Code = QVCameraErrorCode;
using Accessories = std::vector<std::shared_ptr<Accessory>>;

// Room for the header and 50 whole stream modes, (512 - 4) / 10, or 56 filter entries, (512 - 4) /
// 9.
constexpr std::size_t kTableCapacity = 512;
constexpr std::size_t kTableHeaderLength = 4;
constexpr std::size_t kStreamModeLength = 10;
constexpr std::size_t kFilterEntryLength = 9;

bool speaks(const Accessory& accessory, const std::string& protocol) {
  const auto protocols = accessory.protocolStrings();
  return std::find(protocols.begin(), protocols.end(), protocol) != protocols.end();
}

// With several matching accessories, the order of the candidates decides. The result is null if
// none matches.
std::shared_ptr<Accessory> firstSpeaking(const Accessories& candidates, const std::string& protocol) {
  for (const auto& accessory : candidates) {
    if (speaks(*accessory, protocol)) return accessory;
  }
  return nullptr;
}

/// The whole entries of a table that the camera sent.
std::vector<wire::Bytes> entriesOf(wire::Bytes table, std::size_t entryLength) {
  // The entries are views into the table, so its storage must outlive them.
  std::vector<wire::Bytes> entries;
  // A cut-off entry at the end is left out. With 25 bytes and entries of 10, they start at 4 and
  // 14, and byte 24 is ignored. A table with no more than its header gives none.
  for (std::size_t start = kTableHeaderLength; start + entryLength <= table.size(); start += entryLength) {
    entries.push_back(table.subspan(start, entryLength));
  }
  return entries;
}

}  // namespace

QVCameraController::State::State(QVCameraController& controller)
    : receiver(std::make_shared<Receiver>(controller, session)) {
  session.setDelegate(receiver);

  const auto observe = [this](const char* name, void (State::*handle)(const Accessory&)) {
    subscriptions.push_back(notifications::observe(name, [this, handle](const std::any& info) {
      // The pointer form of any_cast gives null for a payload of another type, so such a
      // notification is ignored and does not throw.
      const auto* accessory = std::any_cast<std::shared_ptr<Accessory>>(&info);
      if (accessory != nullptr && *accessory) (this->*handle)(**accessory);
    }));
  };
  observe(accessories::kDidConnectNotification, &State::accessoryDidConnect);
  observe(accessories::kDidDisconnectNotification, &State::accessoryDidDisconnect);
}

void QVCameraController::State::accessoryDidConnect(const Accessory& accessory) {
  if (!speaks(accessory, supportedProtocolsString.get())) return;
  plugEvents.run([this] {
    session.setDeviceIsConnect(true);
    receiver->vendorDataMode = VendorDataMode::registerTable;
    receiver->vendorI2cData.set({});
    // Posted last, so that observers find the connection marked and the previous camera's vendor
    // data gone.
    notifications::post(QVCameraDidConnectNotification);
  });
}

void QVCameraController::State::accessoryDidDisconnect(const Accessory& accessory) {
  // Worked out now and carried into the handler, which may run later, when another protocol may
  // have been set.
  const bool wasCamera = speaks(accessory, supportedProtocolsString.get());
  // At once, because an earlier event's handler may be waiting for an answer that cannot come now.
  session.setDeviceIsConnect(false);
  plugEvents.run([this, wasCamera] {
    receiver->vendorDataMode = VendorDataMode::registerTable;
    session.dropSession();
    if (wasCamera) notifications::post(QVCameraDidDisconnectNotification);
  });
}

bool QVCameraController::State::refreshConnection() {
  // A plug event on another thread must not be overwritten with what was true before it.
  for (;;) {
    const Accessories pluggedIn = accessories::connected();
    const bool found = firstSpeaking(pluggedIn, supportedProtocolsString.get()) != nullptr;
    session.setDeviceIsConnect(found);
    // The result stands only if the list is the same after the flag was set. If a camera is
    // plugged in between, the lists differ and the loop looks again, so `false` does not remain.
    if (pluggedIn == accessories::connected()) return found;
  }
}

int QVCameraController::State::open() {
  const std::string protocol = supportedProtocolsString.get();
  if (protocol.empty()) return Code::noProtocolString;
  if (accessories::connected().empty()) return Code::noAccessory;

  // A second opener must not get ahead with its commands while the first still reads the tables.
  return session.transaction([&]() -> int {
    // A second opener that waited for the first finds the session open and the tables read, and
    // sends nothing.
    if (session.isSessionOpened()) return Code::success;
    // Looks up the accessory anew at each call, so that no accessory found before the transaction
    // is used.
    const auto find = [&] { return firstSpeaking(accessories::connected(), protocol); };
    if (const int code = session.openSession(find, protocol)) return code;
    if (const int code = readStreamModes()) return code;
    return readFilterTable();
  });
}

int QVCameraController::State::readStreamModes() {
  std::array<std::uint8_t, kTableCapacity> storage{};
  Buffer table(storage);
  if (const int code = session.getStreamingConfigs(table)) return code;

  std::vector<QVCameraConfig> modes;
  for (const Bytes entry : entriesOf(table, kStreamModeLength)) {
    // Byte 0 is the format, the words at 1 and 3 are width and height, and byte 5 is the frame
    // rate. The other four bytes are not used.
    modes.push_back({entry[0], wire::wordAt(entry, 1), wire::wordAt(entry, 3), entry[5]});
  }
  // Replaces the list in one step, so configs() never returns a half-read one. After a failed
  // query the earlier list stays.
  configs.set(std::move(modes));
  return Code::success;
}

int QVCameraController::State::readFilterTable() {
  // Emptied before the query, so that after a failure checkFilter() does not accept filters from
  // an earlier reading.
  filer.set({});
  std::array<std::uint8_t, kTableCapacity> storage{};
  Buffer table(storage);
  if (const int code = session.getFilterRange(table)) return code;

  for (const Bytes entry : entriesOf(table, kFilterEntryLength)) {
    _filterRange_t range{.filterID = entry[0]};
    // Must come before the id is used as an index below. Entries stored before a bad one stay in
    // the table.
    if (!isFilterID(range.filterID)) return Code::illegalFilter;
    wire::copySome(entry.subspan(1), range.attribute);
    filer.with([&](FilterTable& filters) { filters[range.filterID] = range; });
  }
  return Code::success;
}

// The order decides which error the caller sees: an unplugged camera gives notConnected, whatever
// the id. Callers may index the filter table with the id only after success.
int QVCameraController::State::checkFilter(std::uint8_t id) {
  if (!refreshConnection()) return Code::notConnected;
  if (!session.isSessionOpened()) return Code::sessionNotOpened;
  if (!isFilterID(id)) return Code::illegalFilter;
  // readFilterTable() stores each range in the slot of its own id, so a slot with another id is
  // one the camera did not list.
  return filer.get()[id].filterID == id ? Code::success : Code::unsupportedFilter;
}

QVCameraController& QVCameraController::sharedController() {
  // Never destroyed: its queues run on while the process exits.
  static auto* const controller = new QVCameraController;
  return *controller;
}

QVCameraController::QVCameraController() : state_(std::make_unique<State>(*this)) {
  xTraceInit();
}

QVCameraController::~QVCameraController() = default;

std::shared_ptr<QVCameraControllerDelegate> QVCameraController::delegate() const {
  // Null once the delegate is gone, because the controller does not keep it alive.
  return state_->receiver->delegate.get().lock();
}

void QVCameraController::setDelegate(std::weak_ptr<QVCameraControllerDelegate> delegate) {
  state_->receiver->delegate.set(std::move(delegate));
}

void QVCameraController::setupAccessoryProtocolString(std::string protocolString) {
  // Takes effect at the next search or plug event; a session already open is not closed.
  state_->supportedProtocolsString.set(std::move(protocolString));
}

bool QVCameraController::isConnected() {
  // More than a query: it looks through the accessories again and updates the session's connection
  // flag.
  return state_->refreshConnection();
}

bool QVCameraController::sessionIsOpened() const {
  return state_->session.isSessionOpened();
}

bool QVCameraController::isStreaming() const {
  return state_->session.isStreaming();
}

int QVCameraController::openSession(ErrorOut error) {
  return reportCameraResult(state_->open(), error);
}

int QVCameraController::closeSession() {
  state_->session.closeSession();
  return Code::success;
}

std::vector<QVCameraConfig> QVCameraController::configs() const {
  return state_->configs.get();
}

}  // namespace talov7

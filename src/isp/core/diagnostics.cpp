/*
 * Sends failure and debug messages to replaceable print hooks and keeps the switches of each
 * algorithm. A failure is first saved as this thread's last text, then formatted by send and given
 * to the error hook; the default hooks cut the finished line to size and write it to the console.
 * The status table lives in a common handle and is used under StateLock, while the log and time
 * masks are global atomics that need no lock. Both kinds go through the same checked store and
 * fetch.
 */
#include "talov7/isp/core/diagnostics.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "isp/core/report.hpp"
#include "isp/core/state_lock.hpp"
#include "talov7/platform/console.hpp"

namespace talov7::isp {

// A host may put its own function here, or null to silence that kind of message.
rozid_print_t rozid_error_print = rozid_error_info;
rozid_print_t rozid_debug_print = rozid_debug_info;

// Static storage starts these at zero, so both masks are off until set.
std::atomic<std::uint8_t> algorithm_log_mask[kAlgorithmCount];
std::atomic<std::uint8_t> algorithm_time_stat_mask[kAlgorithmCount];

namespace {

constexpr std::size_t kErrorLineSize = 200;
constexpr std::size_t kDebugLineSize = 400;

/// The text of the last failure on this thread, for an error that a host reads.
thread_local char lastFailureText[kErrorLineSize] = "";

// The presets cover each id from the first to the last of these, both included, so they depend on
// the order of the enumerators.
constexpr auto kFirstPreset = static_cast<std::uint32_t>(Algorithm::kbc);
constexpr auto kLastPreset = static_cast<std::uint32_t>(Algorithm::second_calibration);

// The size may be at most kDebugLineSize, the length of the local buffer. vsnprintf returns the
// length it wanted, so a line that was cut is still written; only an empty or failed one is
// dropped.
void writeCut(std::size_t size, const char* format, std::va_list arguments) {
  if (!console::enabled()) return;
  char line[kDebugLineSize];
  if (std::vsnprintf(line, size, format, arguments) > 0) console::write(line);
}

/// The file alone, so that no line tells where the library was built.
const char* baseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

// The message is formatted first and passed on as an argument of the fixed shape, so a hook
// receives the same five arguments each time and percent signs in the text are not read again.
// With the console off, the default hooks are skipped before any formatting, but a host's own hook
// is still called.
void send(rozid_print_t hook, const char* shape, Message message, std::va_list arguments) {
  const bool toConsole = hook == rozid_error_info || hook == rozid_debug_info;
  if (hook == nullptr || (toConsole && !console::enabled())) return;
  char text[kDebugLineSize];
  std::vsnprintf(text, sizeof(text), message.format, arguments);
  hook(shape, baseName(message.where.file), message.where.line, message.where.function, text);
}

// Byte is a plain byte for the status table and an atomic one for the masks. Only the low eight
// bits of the value are kept.
template <typename Byte>
int store(Byte (&table)[kAlgorithmCount], std::uint32_t id, std::uint32_t value, Where where = Where()) {
  if (id >= kAlgorithmCount) return fail({"module is not valid", where});
  table[id] = static_cast<std::uint8_t>(value);
  return kOk;
}

template <typename Byte>
int fetch(const Byte (&table)[kAlgorithmCount], std::uint32_t id, std::uint8_t* value,
          Where where = Where()) {
  if (value == nullptr) return fail({"data is null", where});
  if (id >= kAlgorithmCount) return fail({"module is not valid", where});
  *value = table[id];
  return kOk;
}

}  // namespace

const char* get_isp_lib_version() {
  return "0.2.0 dev";
}

void rozid_error_info(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  writeCut(kErrorLineSize, format, arguments);
  va_end(arguments);
}

void rozid_debug_info(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  writeCut(kDebugLineSize, format, arguments);
  va_end(arguments);
}

// As a hook this discards the message, but send still formats the text first, which a null hook
// avoids.
void rozid_error_void(const char* /*format*/, ...) {}

void rozid_debug_void(const char* /*format*/, ...) {}

int fail(Message message, ...) {
  std::va_list arguments;
  va_start(arguments, message);
  // Formatting uses up an argument list, and it is needed twice: here for the saved text and again
  // in send.
  std::va_list kept;
  va_copy(kept, arguments);
  // Saved whatever the hook or the console does, so takeLastFailure finds it even when nothing is
  // printed.
  std::vsnprintf(lastFailureText, sizeof(lastFailureText), message.format, kept);
  va_end(kept);
  send(rozid_error_print, "librozid error [%s:%d/%s] %s\n", message, arguments);
  va_end(arguments);
  return kFailed;
}

// Must run on the thread that failed. Reading clears the text, so a second call gives an empty
// string until the next failure.
std::string takeLastFailure() {
  std::string text = lastFailureText;
  lastFailureText[0] = '\0';
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

void printDebug(Message message, ...) {
  std::va_list arguments;
  va_start(arguments, message);
  send(rozid_debug_print, "librozid debug [%s:%d/%s] %s\n", message, arguments);
  va_end(arguments);
}

int set_algorithm_status(common_handle_t* common, std::uint32_t id, std::uint32_t value) {
  if (common == nullptr) return fail("handle is null");
  // Held until the return, so an invalid id is reported through the error hook with the lock still
  // taken.
  const StateLock lock;
  return store(common->algorithm_status, id, value);
}

int get_algorithm_status(const common_handle_t* common, std::uint32_t id, std::uint8_t* value) {
  if (common == nullptr) return fail("data is null");
  const StateLock lock;
  return fetch(common->algorithm_status, id, value);
}

int set_algorithm_log_mask(std::uint32_t id, std::uint32_t value) {
  return store(algorithm_log_mask, id, value);
}

int get_algorithm_log_mask(std::uint32_t id, std::uint8_t* value) {
  return fetch(algorithm_log_mask, id, value);
}

int set_algorithm_time_stat_mask(std::uint32_t id, std::uint32_t value) {
  return store(algorithm_time_stat_mask, id, value);
}

int get_algorithm_time_stat_mask(std::uint32_t id, std::uint8_t* value) {
  return fetch(algorithm_time_stat_mask, id, value);
}

int set_status() {
  // The lock is taken anew for each id, so another thread can see the preset half applied.
  for (std::uint32_t id = kFirstPreset; id <= kLastPreset; ++id) set_algorithm_status(&common_handle, id, 1);
  return kOk;
}

int set_log_mask() {
  for (std::uint32_t id = kFirstPreset; id <= kLastPreset; ++id) {
    // Of the preset algorithms only agc starts with its log on.
    set_algorithm_log_mask(id, static_cast<Algorithm>(id) == Algorithm::agc ? 1 : 0);
  }
  return kOk;
}

int set_time_stat_mask() {
  for (std::uint32_t id = kFirstPreset; id <= kLastPreset; ++id) set_algorithm_time_stat_mask(id, 0);
  return kOk;
}

}  // namespace talov7::isp

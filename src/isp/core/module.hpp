#pragma once

// What all modules have in common, written once. See docs/isp_modules.md.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <type_traits>

#include "isp/core/params.hpp"
#include "isp/core/report.hpp"
#include "talov7/isp/core/records.hpp"

namespace talov7::isp {

/// A failed check of a process function: its error line, if it has one, and its result. -1 returns at once;
/// 0 skips the algorithm and goes on to the timing line and the callback.
struct Refusal {
  const char* text;
  int result;
  const char* step = nullptr;  ///< The function that the line names, if not the process function.
};

/// The manners of one module. Its exported functions are one-liners over the operations here, which take the
/// `StateLock`, so that the algorithm needs no lock of its own.
struct Module {
  enum class Buffers { inputAndOutput, inputOnly, none };
  enum class Echo { never, inVersion0, always };

  /// One table for each version, from 0 up.
  using ParamTables = std::initializer_list<std::span<const Param>>;

  Algorithm algorithm;

  /// As in "crop version = 0" and "crop priv_handle = …", the debug lines that open a run; null for none.
  const char* name;
  const char* blockName = name;
  bool printsBlockAsPointer = false;  ///< In full, rather than its low 32 bits.

  /// As in "crop used time is 12 us"; null for no such line.
  const char* timingName = name;

  /// The versions that `process` runs: 0 to `versions` − 1.
  std::uint32_t versions = 1;

  /// The buffers that `init` and `process` insist on.
  Buffers buffers = Buffers::inputAndOutput;

  /// Whether `process` ends with the handle's callback.
  bool callsBack = false;

  // The error lines, which differ from module to module and on which hosts' log filters may rely.
  const char* initWithoutData = "data is NULL";
  const char* destroyWithoutHandle = "handle is NULL";
  const char* paramWithoutHandle = "handle is NULL";
  const char* paramWithBadVersion = "version is not valid";  ///< Null: every version uses the first table.
  const char* paramWithBadId = "param_id is not valid";
  const char* processWithoutHandle = "handle is NULL";
  Refusal processWithoutCommon = {processWithoutHandle, kFailed};
  Refusal processWithBadVersion = {"version is invalid", kFailed};
  Refusal processWithoutBlock = {nullptr, kOk};  ///< Without a text it counts as missing data.
  Refusal processWithoutData = {"data is NULL", kOk};

  /// Whether `getParam` prints "version = %d" and "param_id = %d"; these lines do not wait for the log flag.
  bool getEchoesVersion = false;
  Echo getEchoesId = Echo::never;

  /// Fills the handle with `fields`: version, block, common handle, input, output, callback, argument.
  int init(isp_module_handle_t* handle, const isp_module_handle_t& fields, Where where = Where()) const;

  /// Clears all of the handle but its version.
  int destroy(isp_module_handle_t* handle, Where where = Where()) const;

  int setParam(isp_module_handle_t* handle, ParamTables tables, std::uint32_t id, const void* value,
               Where where = Where()) const;
  int getParam(isp_module_handle_t* handle, ParamTables tables, std::uint32_t id, void* value,
               Where where = Where()) const;

  /// Checks the handle and runs `body(job)` between the opening lines and the timing line. The result is 0,
  /// unless the body returns one of its own.
  template <typename Body>
  int process(isp_module_handle_t* handle, Body&& body, Where where = Where()) const {
    const auto withResult = [&body](Job job) {
      if constexpr (std::is_void_v<std::invoke_result_t<Body, Job>>) {
        body(job);
        return kOk;
      } else {
        return body(job);
      }
    };
    return run(handle, withResult, where);
  }

  bool logs() const { return algorithm_log_mask[static_cast<std::size_t>(algorithm)] != 0; }

  /// Prints a debug line while the module's log flag is set.
  template <typename... Values>
  void debug(Message message, Values... values) const {
    if (logs()) printDebug(message, values...);
  }

 private:
  int run(isp_module_handle_t* handle, const std::function<int(Job)>& body, Where where) const;
};

}  // namespace talov7::isp

#include "isp/core/module.hpp"

#include <chrono>

#include "isp/core/state_lock.hpp"
#include "talov7/platform/clock.hpp"

namespace talov7::isp {
namespace {

bool hasBuffers(const Module& module, const isp_module_handle_t& handle) {
  if (module.buffers == Module::Buffers::none) return true;
  return handle.input_data != nullptr &&
         (module.buffers == Module::Buffers::inputOnly || handle.output_data != nullptr);
}

/// The function that `direction` names in the id's entry; null, after an error line, when there is none.
template <typename Function>
Function findAccess(const Module& module, std::uint32_t version, Module::ParamTables tables, std::uint32_t id,
                    Function Access::*direction, Where where) {
  if (module.paramWithBadVersion == nullptr) version = 0;
  if (version >= tables.size()) {
    fail({module.paramWithBadVersion, where});
    return nullptr;
  }
  for (const Param& param : tables.begin()[version]) {
    if (param.id == id && param.access.*direction != nullptr) return param.access.*direction;
  }
  fail({module.paramWithBadId, where});
  return nullptr;
}

void announce(const Module& module, isp_module_handle_t& handle, Where where) {
  if (module.name != nullptr) module.debug({"%s version = %d", where}, module.name, handle.version);
  if (module.printsBlockAsPointer) {
    module.debug({"%s priv_handle = %p", where}, module.blockName, handle.priv_handle);
  } else if (module.blockName != nullptr) {
    module.debug({"%s priv_handle = %x", where}, module.blockName, Job(handle).blockAddress());
  }
}

/// What stands against running the algorithm on this handle, if anything.
const Refusal* objection(const Module& module, const isp_module_handle_t& handle) {
  const bool hasBlock = handle.priv_handle != nullptr;
  if (handle.common_handle == nullptr) return &module.processWithoutCommon;
  if (!hasBlock && module.processWithoutBlock.text != nullptr) return &module.processWithoutBlock;
  if (handle.version >= module.versions) return &module.processWithBadVersion;
  if (!hasBlock || !hasBuffers(module, handle)) return &module.processWithoutData;
  return nullptr;
}

int refuse(const Refusal& refusal, Where where) {
  if (refusal.step != nullptr) where.function = refusal.step;
  if (refusal.text != nullptr) fail({refusal.text, where});
  return refusal.result;
}

}  // namespace

int Module::init(isp_module_handle_t* handle, const isp_module_handle_t& fields, Where where) const {
  if (handle == nullptr || fields.priv_handle == nullptr || fields.common_handle == nullptr ||
      !hasBuffers(*this, fields)) {
    return fail({initWithoutData, where});
  }
  const StateLock lock;
  *handle = fields;
  return kOk;
}

int Module::destroy(isp_module_handle_t* handle, Where where) const {
  if (handle == nullptr) return fail({destroyWithoutHandle, where});
  const StateLock lock;
  *handle = {.version = handle->version};
  return kOk;
}

int Module::setParam(isp_module_handle_t* handle, ParamTables tables, std::uint32_t id, const void* value,
                     Where where) const {
  const StateLock lock;
  if (handle == nullptr || value == nullptr || handle->priv_handle == nullptr) {
    return fail({paramWithoutHandle, where});
  }
  const auto set = findAccess(*this, handle->version, tables, id, &Access::set, where);
  return set != nullptr ? set(Job(*handle, where.function), value) : kFailed;
}

int Module::getParam(isp_module_handle_t* handle, ParamTables tables, std::uint32_t id, void* value,
                     Where where) const {
  const StateLock lock;
  if (handle == nullptr || value == nullptr || handle->priv_handle == nullptr) {
    return fail({paramWithoutHandle, where});
  }
  const auto echo = [&](const char* text, std::uint32_t number) { printDebug({text, where}, number); };
  if (getEchoesVersion) echo("version = %d", handle->version);
  if (getEchoesId == Echo::always || (getEchoesId == Echo::inVersion0 && handle->version == 0)) {
    echo("param_id = %d", id);
  }
  const auto get = findAccess(*this, handle->version, tables, id, &Access::get, where);
  return get != nullptr ? get(Job(*handle, where.function), value) : kFailed;
}

int Module::run(isp_module_handle_t* handle, const std::function<int(Job)>& body, Where where) const {
  if (handle == nullptr) return fail({processWithoutHandle, where});
  const StateLock lock;
  announce(*this, *handle, where);
  const bool timed =
      timingName != nullptr && algorithm_time_stat_mask[static_cast<std::size_t>(algorithm)] != 0;
  const Clock::TimePoint start = timed ? Clock::now() : Clock::TimePoint();

  const Refusal* refusal = objection(*this, *handle);
  const int result = refusal != nullptr ? refuse(*refusal, where) : body(Job(*handle, where.function));
  if (refusal != nullptr && result != kOk) return result;

  if (timed) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    printDebug({"%s used time is %d us", where}, timingName, static_cast<int>(elapsed.count()));
  }
  if (callsBack && handle->callback != nullptr) {
    const isp_module_handle_t finished = *handle;
    const StateUnlock unlock;
    finished.callback(finished.callback_arg);
  }
  return result;
}

}  // namespace talov7::isp

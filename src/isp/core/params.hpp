#pragma once

// The tables behind a module's `set_param` and `get_param`:
//
//     constexpr Param kParams[] = {
//         {CROP_START_ROW, field<&Params::start_row>},
//         {CROP_SRC_FORMAT, fieldAs<std::uint8_t, &Params::src_format>},
//     };

#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "talov7/isp/core/records.hpp"

namespace talov7::isp {

/// A handle that has passed the module's checks.
class Job {
 public:
  /// `step` is the exported function that runs the job, which the job's lines name.
  explicit Job(isp_module_handle_t& handle, const char* step = "") : handle_(&handle), step_(step) {}

  /// For lines printed by the algorithm's inner helpers: `fail({"text", job.step()})`.
  const char* step() const { return step_; }

  isp_module_handle_t& handle() const { return *handle_; }
  std::uint32_t version() const { return handle_->version; }
  common_handle_t& common() const { return *handle_->common_handle; }
  ImageSize size() const { return common().size(); }
  std::span<const Y14> input() const { return {handle_->input_data, size().count()}; }
  std::span<Y14> output() const { return {handle_->output_data, size().count()}; }

  /// As debug lines show it, for "%x".
  unsigned blockAddress() const {
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(handle_->priv_handle));
  }

  template <typename Block>
  Block& params() const {
    return *static_cast<Block*>(handle_->priv_handle);
  }

 private:
  isp_module_handle_t* handle_;
  const char* step_;
};

/// The value behind a caller's pointer, whatever its alignment.
template <typename T>
T loadValue(const void* value) {
  T result;
  std::memcpy(&result, value, sizeof(T));
  return result;
}

/// Writes the value behind a caller's pointer; 0.
template <typename T>
int storeValue(void* destination, T value) {
  std::memcpy(destination, &value, sizeof(T));  // NOLINT(bugprone-sizeof-expression): T may be a pointer.
  return kOk;
}

/// How one parameter is written and read. A null function makes the id invalid in that direction.
struct Access {
  int (*set)(Job job, const void* value) = nullptr;
  int (*get)(Job job, void* value) = nullptr;
};

struct Param {
  std::uint32_t id;
  Access access;
};

namespace detail {

template <typename Block, typename Member>
Block& ownerOf(Job job, Member Block::* /*member*/) {
  return job.params<Block>();
}

template <auto First, auto... Rest>
auto& fieldOf(Job job) {
  return ((ownerOf(job, First).*First).*....*Rest);
}

template <auto... Members>
using FieldType = std::remove_reference_t<decltype(fieldOf<Members...>(std::declval<Job>()))>;

template <typename Wire, auto... Members>
int setField(Job job, const void* value) {
  fieldOf<Members...>(job) = static_cast<FieldType<Members...>>(loadValue<Wire>(value));
  return kOk;
}

template <typename Wire, auto... Members>
int getField(Job job, void* value) {
  return storeValue(value, static_cast<Wire>(fieldOf<Members...>(job)));
}

template <auto... Members>
int adoptTable(Job job, const void* value) {
  fieldOf<Members...>(job) = static_cast<FieldType<Members...>>(const_cast<void*>(value));
  return kOk;
}

}  // namespace detail

/// A field that the caller passes as a `Wire`. Several members lead into a nested record.
template <typename Wire, auto... Members>
constexpr Access fieldAs = {detail::setField<Wire, Members...>, detail::getField<Wire, Members...>};

/// A field that the caller passes in its own type.
template <auto... Members>
constexpr Access field = fieldAs<detail::FieldType<Members...>, Members...>;

/// A pointer field. Setting makes the caller's own array the table; getting writes the pointer.
template <auto... Members>
constexpr Access tablePointer = {detail::adoptTable<Members...>, detail::getField<const void*, Members...>};

/// The same, for an id whose getting succeeds and writes nothing.
template <auto... Members>
constexpr Access hiddenTablePointer = {detail::adoptTable<Members...>, [](Job, void*) { return kOk; }};

constexpr Access readOnly(Access access) {
  return {nullptr, access.get};
}

constexpr Access writeOnly(Access access) {
  return {access.set, nullptr};
}

}  // namespace talov7::isp

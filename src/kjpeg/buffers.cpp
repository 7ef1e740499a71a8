/*
 * Manages the memory behind a record's pointers through one table, guarded by a mutex and shared
 * by all records. Changes pass through `hold`, which takes out the old holding, writes the pointer
 * and files the new holding as one locked step. Reads pass through `holdingOf`, which accepts an
 * entry only while the field still points at its memory. The `Buffer` methods and the measurement
 * list are built on these two.
 */
#include "kjpeg/buffers.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "platform/immortal.hpp"

namespace talov7::kjpeg {
namespace {

/// What stands behind one pointer of one record.
struct Holding {
  std::shared_ptr<const void> memory;  ///< Points at the bytes and keeps their owner alive.
  std::size_t size = 0;
  bool writable = false;
};

/// The holdings of all records.
struct Holdings {
  std::mutex mutex;
  std::set<const Record*> pinned;
  std::map<const void*, Holding> byKey;
};

Holdings& holdings() {
  static Immortal<Holdings> all;
  return *all;
}

const std::uint8_t* fieldAt(const Record& record, std::size_t offset) {
  return reinterpret_cast<const std::uint8_t*>(&record) + offset;
}

std::uint8_t* fieldAt(Record& record, std::size_t offset) {
  return reinterpret_cast<std::uint8_t*>(&record) + offset;
}

// Copies the bytes of the pointer, so the field needs no particular alignment.
std::uint8_t* pointerIn(const std::uint8_t* field) {
  std::uint8_t* pointer = nullptr;
  std::memcpy(&pointer, field, sizeof pointer);
  return pointer;
}

/// A holding is known by its field's address in a pinned record, and else by its own. Needs the lock.
const void* keyOf(const Record& record, std::size_t offset) {
  const std::uint8_t* field = fieldAt(record, offset);
  // An unpinned null field gives a null key, which finds nothing because `hold` files only
  // non-null pointers.
  return holdings().pinned.contains(&record) ? field : pointerIn(field);
}

/// Points the field at the holding's memory, or at nothing, and drops what it held before.
void hold(Record& record, std::size_t offset, Holding holding) {
  decltype(Holdings::byKey)::node_type former;  // Freed outside the lock.
  std::lock_guard lock(holdings().mutex);
  // Must come before the field is overwritten: in an unpinned record the old pointer value is the
  // key. For the same reason the key is computed anew for the insertion below.
  former = holdings().byKey.extract(keyOf(record, offset));
  const void* pointer = holding.memory.get();
  std::memcpy(fieldAt(record, offset), &pointer, sizeof pointer);
  if (pointer != nullptr) holdings().byKey.emplace(keyOf(record, offset), std::move(holding));
}

/// Empty when the host has pointed the field at memory of its own.
Holding holdingOf(const Record& record, std::size_t offset) {
  std::lock_guard lock(holdings().mutex);
  const auto found = holdings().byKey.find(keyOf(record, offset));
  // In a pinned record the key survives when the host overwrites the pointer, so the addresses are
  // compared to detect a stale entry.
  const bool current =
      found != holdings().byKey.end() && found->second.memory.get() == pointerIn(fieldAt(record, offset));
  return current ? found->second : Holding();
}

/// Writable memory that starts with `content` and is zero from there on; empty for no size or no memory.
Holding allocateHolding(std::size_t size, Bytes content = {}) {
  // Size 0 is handled apart because `calloc` may return a non-null pointer for it.
  auto* bytes = size == 0 ? nullptr : static_cast<std::uint8_t*>(std::calloc(size, 1));
  if (bytes == nullptr) return {};
  std::copy(content.begin(), content.end(), bytes);
  return {std::shared_ptr<void>(bytes, &std::free), size, true};
}

}  // namespace

// The field's bytes land in the low end of a zeroed integer, which presumes little-endian order. A
// `kDistTable` length of 10 gives 10 * 2 = 20 bytes.
std::uint64_t Buffer::announcedSize(const Record& record) const {
  std::uint64_t length = 0;
  std::memcpy(&length, fieldAt(record, lengthAt), lengthWidth);
  return length * entrySize;
}

Bytes Buffer::lengthField(const Record& record) const {
  return {fieldAt(record, lengthAt), lengthWidth};
}

std::span<std::uint8_t> Buffer::lengthField(Record& record) const {
  return {fieldAt(record, lengthAt), lengthWidth};
}

bool Buffer::isPresent(const Record& record) const {
  return pointerIn(fieldAt(record, pointerAt)) != nullptr;
}

Bytes Buffer::bytes(const Record& record) const {
  if (!isPresent(record)) return {};
  const std::uint8_t* field = fieldAt(record, pointerAt);
  const Holding holding = holdingOf(record, pointerAt);
  const std::size_t announced = announcedSize(record);
  // A holding of 100 bytes with 150 announced yields 100, which makes `isComplete` false. Without
  // a holding the announced size is all there is to go by.
  return {pointerIn(field), holding.memory ? std::min(holding.size, announced) : announced};
}

std::span<std::uint8_t> Buffer::allocated(Record& record) const {
  const std::uint8_t* field = fieldAt(record, pointerAt);
  const Holding holding = holdingOf(record, pointerAt);
  // Borrowed data is not writable and host memory has no holding, so both give an empty span.
  if (!holding.writable) return {};
  return {pointerIn(field), holding.size};
}

bool Buffer::allocate(Record& record, std::size_t size) const {
  hold(record, pointerAt, allocateHolding(size));
  return size == 0 || isPresent(record);
}

bool Buffer::copy(Record& record, Bytes source) const {
  // The copy is made before `hold` drops the old buffer, so `source` may lie inside that buffer.
  hold(record, pointerAt, allocateHolding(source.size(), source));
  return source.empty() || isPresent(record);
}

void Buffer::borrow(Record& record, const Data& data) const {
  // The shared pointer owns a heap copy of the `Data` object but points at the bytes, which relies
  // on copies of `Data` sharing them.
  const std::shared_ptr<const void> memory(std::make_shared<Data>(data), data.data());
  hold(record, pointerAt, {memory, data.size(), false});
}

void Buffer::release(Record& record) const {
  hold(record, pointerAt, {});
}

bool init_list_node(Record& record, std::size_t count) {
  hold(record, offsetof(Record, temp_measure_list), allocateHolding(count * sizeof(list_node)));
  list_node* nodes = record.temp_measure_list;
  if (nodes == nullptr) return count == 0;
  // All nodes lie in one allocation and are freed together. The last `next` stays null from the
  // zeroed memory.
  for (std::size_t i = 1; i < count; ++i) nodes[i - 1].next = &nodes[i];
  return true;
}

bool listHasLength(const Record& record, std::size_t count) {
  const list_node* node = record.temp_measure_list;
  // Takes at most `count` steps, so a circular list ends too. For a count of 2, three nodes leave
  // `node` non-null and one node leaves `count` at 1; both give false.
  for (; node != nullptr && count > 0; node = node->next) --count;
  return node == nullptr && count == 0;
}

void pin(const Record& record) {
  std::lock_guard lock(holdings().mutex);
  holdings().pinned.insert(&record);
}

void unpin(const Record& record) {
  std::lock_guard lock(holdings().mutex);
  holdings().pinned.erase(&record);
}

void releaseAll(Record& record) {
  for (const Buffer& block : kRawBlocks) block.release(record);
  for (const Buffer& table : kTables) table.release(record);
  init_list_node(record, 0);
}

}  // namespace talov7::kjpeg

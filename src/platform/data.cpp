#include "talov7/platform/data.hpp"

#include <cstring>

#include "platform/data_pool.hpp"

namespace talov7 {

Data::Data(std::size_t size) : size_(size) {
  // The block goes back to the pool when the last copy lets go, and so never to a holder of another copy.
  if (size > 0) {
    words_ = std::allocate_shared_for_overwrite<std::uint16_t[]>(PooledAllocator<std::uint16_t>(),
                                                                 size / 2 + size % 2);
  }
}

Data::Data(const void* bytes, std::size_t size) : Data(size) {
  if (size > 0) std::memcpy(words_.get(), bytes, size);
}

Data Data::first(std::size_t count) const {
  Data head = *this;
  head.size_ = std::min(count, size());
  return head;
}

}  // namespace talov7

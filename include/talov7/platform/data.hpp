#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#pragma GCC visibility push(default)
namespace talov7 {

/// An immutable byte buffer. Copies share the bytes, so it is cheap to pass on and safe on any thread. The
/// memory of a large buffer serves a later one once its last copy is gone, so a stream of frames settles on
/// the same few blocks.
class Data {
 public:
  Data() = default;

  /// A copy of `size` bytes.
  Data(const void* bytes, std::size_t size);

  /// A copy of the memory of a vector, array, span or string.
  template <typename Contiguous>
  static Data copyOf(const Contiguous& values) {
    return Data(std::data(values), std::size(values) * sizeof(*std::data(values)));
  }

  /// A buffer of `size` bytes, every one of which `fill` writes through the span of bytes it is given.
  template <typename Fill>
  static Data make(std::size_t size, Fill&& fill) {
    Data data(size);
    fill(std::span(reinterpret_cast<std::uint8_t*>(data.words_.get()), size));
    return data;
  }

  /// A buffer of `count` 16-bit samples, every one of which `fill` writes through the span it is given.
  template <typename Fill>
  static Data makeSamples(std::size_t count, Fill&& fill) {
    Data data(count * sizeof(std::uint16_t));
    fill(std::span(data.words_.get(), count));
    return data;
  }

  const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(words_.get()); }
  std::size_t size() const { return words_ ? size_ : 0; }
  bool empty() const { return size() == 0; }
  const std::uint8_t* begin() const { return data(); }
  const std::uint8_t* end() const { return data() + size(); }

  std::span<const std::uint8_t> bytes() const { return {data(), size()}; }

  /// The bytes as 16-bit samples in memory order; a last odd byte is left out.
  std::span<const std::uint16_t> samples() const { return {words_.get(), size() / sizeof(std::uint16_t)}; }

  std::string_view text() const { return {reinterpret_cast<const char*>(data()), size()}; }

  /// The first `count` bytes (all of them when there are fewer), without a copy.
  Data first(std::size_t count) const;

  friend bool operator==(const Data& a, const Data& b) { return a.text() == b.text(); }

 private:
  explicit Data(std::size_t size);

  std::shared_ptr<std::uint16_t[]> words_;
  std::size_t size_ = 0;
};

}  // namespace talov7
#pragma GCC visibility pop

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "talov7/platform/data.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

using Path = std::filesystem::path;

/// File operations that report failure by their result. Any thread.
namespace files {

bool exists(const Path& path);

/// The size of a regular file; nothing for anything else.
std::optional<std::uint64_t> size(const Path& path);

/// The content of a regular file, or its first `limit` bytes; nothing when it cannot be read.
std::optional<Data> read(const Path& path, std::size_t limit = SIZE_MAX);

/// Creates or replaces a file through a flushed temporary file beside it, so that it holds the old
/// bytes or the new ones whenever the process or the machine stops. False leaves it as it was, with
/// `errno` telling why.
[[nodiscard]] bool replace(const Path& path, std::span<const std::uint8_t> bytes);

/// Creates the folder and its missing parents; true when it exists afterwards.
bool ensureDirectory(const Path& path);

/// Renames a file or folder, replacing a file at `to`.
[[nodiscard]] bool move(const Path& from, const Path& to);

/// Deletes a file, or a folder with all that it holds; true when nothing is there afterwards.
bool remove(const Path& path);

}  // namespace files

/// The bytes of a vector, array, span or string, for `files::replace`.
template <typename Contiguous>
std::span<const std::uint8_t> bytesOf(const Contiguous& values) {
  return {reinterpret_cast<const std::uint8_t*>(std::data(values)),
          std::size(values) * sizeof(*std::data(values))};
}

}  // namespace talov7
#pragma GCC visibility pop

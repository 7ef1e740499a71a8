#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "talov7/platform/data.hpp"
#include "talov7/platform/files.hpp"

namespace talov7::fuzz {

using Bytes = std::span<const std::uint8_t>;
using Blob = std::vector<std::uint8_t>;

// Each target defines these two.

/// The well-formed inputs from which the search starts.
std::vector<Data> seeds();

/// Tries one input. A fault ends the process.
void run(Bytes input);

/// Reports a broken promise as a finding.
void require(bool holds, const char* promise);

/// A folder of this process's own, which also holds its sandbox. It is deleted at a regular exit.
const Path& scratchDirectory();

}  // namespace talov7::fuzz

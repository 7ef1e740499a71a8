#pragma once

#include <optional>
#include <vector>

#include "client/flash_layout.hpp"
#include "talov7/platform/data.hpp"
#include "talov7/platform/error.hpp"

namespace talov7::flash {

/// New bytes, in the flash's own byte order, for an address.
struct Patch {
  std::uint32_t address;
  Data bytes;
};

/// Opens the session if need be and reads the area as it stands.
std::optional<Data> read(Area area, ErrorOut error);

/// The patch that makes the item of that gain hold a table given in memory order.
Patch patchFor(Item item, bool gainHigh, const Data& table);

/// Erases whole blocks and writes them back with the patches, which must lie inside them. Nothing is erased
/// unless all of the blocks could be read. Gives the error of the first step that failed.
std::optional<Error> rewrite(Area blocks, const std::vector<Patch>& patches);

}  // namespace talov7::flash

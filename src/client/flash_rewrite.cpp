#include "client/flash_rewrite.hpp"

#include <algorithm>

#include "talov7/camera/camera.hpp"

namespace talov7::flash {
namespace {

bool erase(Area blocks, ErrorOut error) {
  for (std::uint32_t offset = 0; offset < blocks.length; offset += kEraseBlockSize) {
    if (TQISPCamera::camera().bigFlashErase(blocks.address + offset, error) != 0) return false;
  }
  return true;
}

bool write(Area blocks, const Data& bytes, ErrorOut error) {
  return TQISPCamera::camera().bigFlashWriteVendor(blocks.address, bytes, error) == 0;
}

}  // namespace

std::optional<Data> read(Area area, ErrorOut error) {
  if (TQISPCamera::openSession(error) != 0) return std::nullopt;
  return TQISPCamera::camera().bigFlashReadVendor(area.address, area.length, error, /*deanSwitch=*/false);
}

Patch patchFor(Item item, bool gainHigh, const Data& table) {
  const Layout& layout = layoutOf(item);
  const std::size_t flip = layout.bigEndian ? 1 : 0;
  const std::size_t length = std::min<std::size_t>(table.samples().size_bytes(), layout.length);
  return {layout.area(gainHigh).address, Data::make(length, [&](std::span<std::uint8_t> bytes) {
            for (std::size_t i = 0; i < length; ++i) bytes[i] = table.bytes()[i ^ flip];
          })};
}

std::optional<Error> rewrite(Area blocks, const std::vector<Patch>& patches) {
  std::optional<Error> error;
  const std::optional<Data> old = read(blocks, &error);
  if (!old) return error;
  const Data patched = Data::make(old->size(), [&](std::span<std::uint8_t> bytes) {
    std::copy(old->begin(), old->end(), bytes.begin());
    for (const Patch& patch : patches) {
      std::copy(patch.bytes.begin(), patch.bytes.end(), bytes.begin() + (patch.address - blocks.address));
    }
  });

  const bool erased = erase(blocks, &error);
  if (erased && write(blocks, patched, &error)) return std::nullopt;

  // The blocks also hold factory data of which `old` is now the only copy, so try to put it back. Writing it
  // over a block that was never erased changes nothing; one with new bytes in it must be erased again.
  if (!erased || erase(blocks, nullptr)) write(blocks, *old, nullptr);
  return error;
}

}  // namespace talov7::flash

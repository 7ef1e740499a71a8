// What libFuzzer calls. With `--write-seeds FOLDER` a target only writes its seeds there.

#include "harness.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/immortal.hpp"
#include "talov7/platform/clock.hpp"
#include "talov7/platform/console.hpp"
#include "talov7/platform/sandbox.hpp"

namespace talov7::fuzz {
namespace {

Path makeScratchDirectory() {
  // mkdtemp writes the folder's real name over the six X's in place, so the string must be
  // writable, and it is returned only afterwards.
  std::string name = std::filesystem::temp_directory_path() / "talov7-fuzz-XXXXXX";
  require(mkdtemp(name.data()) != nullptr, "there is a temporary folder");
  return name;
}

void writeSeeds(const Path& folder) {
  require(files::ensureDirectory(folder), "the seeds' folder can be made");
  // The number keeps the names apart, seed-0, seed-1 and so on, in the order in which the target
  // lists its seeds.
  for (int index = 0; const Data& seed : seeds()) {
    require(files::replace(folder / ("seed-" + std::to_string(index++)), seed.bytes()), "a seed is written");
  }
}

}  // namespace

void require(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "It is not true that %s.\n", promise);
  std::abort();
}

const Path& scratchDirectory() {
  static Immortal<Path> folder(makeScratchDirectory());
  return *folder;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  Clock::drive();
  console::silence();
  sandbox::setRoot(scratchDirectory());
  // The handler runs at a regular exit, also at the one after writing seeds. The abort in require
  // passes it by, so the folder stays behind after a finding.
  std::atexit([] { files::remove(scratchDirectory()); });
  if (*argc == 3 && std::string_view((*argv)[1]) == "--write-seeds") {
    writeSeeds((*argv)[2]);
    std::exit(EXIT_SUCCESS);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  run({data, size});
  return 0;
}

}  // namespace talov7::fuzz

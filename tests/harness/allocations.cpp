#include "harness/allocations.hpp"

#include <atomic>

namespace {

std::atomic<std::size_t> count = 0;

}  // namespace

std::size_t talov7::test::allocationCount() {
  return count;
}

// The linker sends our own calls here, which leaves the sanitisers their allocators.
#define TALOV7_COUNTED(Result, name, parameters, arguments) \
  extern "C" Result __real_##name parameters;               \
  extern "C" Result __wrap_##name parameters {              \
    count.fetch_add(1, std::memory_order_relaxed);          \
    return __real_##name arguments;                         \
  }

TALOV7_COUNTED(void*, _Znwm, (std::size_t size), (size))  // operator new
TALOV7_COUNTED(void*, _Znam, (std::size_t size), (size))  // operator new[]
TALOV7_COUNTED(void*, malloc, (std::size_t size), (size))
TALOV7_COUNTED(void*, calloc, (std::size_t items, std::size_t size), (items, size))
TALOV7_COUNTED(int, posix_memalign, (void** memory, std::size_t alignment, std::size_t size),
               (memory, alignment, size))

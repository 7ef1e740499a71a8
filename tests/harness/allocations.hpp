#pragma once

#include <cstddef>

namespace talov7::test {

/// How often the SDK and the test have asked for heap memory so far, on all threads. What other libraries
/// allocate for themselves is not counted.
std::size_t allocationCount();

}  // namespace talov7::test

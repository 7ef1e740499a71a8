#pragma once

#pragma GCC visibility push(default)
namespace talov7 {

/// The SDK's version as "major.minor.patch".
extern const char TALOV7SDKVersionString[];

/// The SDK's version as the number major.minor.
extern const double TALOV7SDKVersionNumber;

}  // namespace talov7
#pragma GCC visibility pop

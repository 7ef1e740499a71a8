#pragma once

#include <functional>
#include <string_view>

#pragma GCC visibility push(default)
namespace talov7::console {

/// Takes everything that the SDK prints. It is called on the printing thread, one call at a time, and
/// must not call into the SDK.
using Sink = std::function<void(std::string_view text)>;

/// Sends all further output to `sink`; an empty sink silences the console. Any thread.
void setSink(Sink sink);

/// Drops all further output. A silenced console costs no formatting.
void silence();

/// Sends all further output to standard output, as at start.
void useStandardOutput();

/// False while silenced: lets a caller skip work that only serves a message.
bool enabled();

/// Prints the text as it stands.
void write(std::string_view text);

/// Prints like `printf`.
[[gnu::format(printf, 1, 2)]] void print(const char* format, ...);

/// Prints like `printf` and ends the line.
[[gnu::format(printf, 1, 2)]] void log(const char* format, ...);

}  // namespace talov7::console
#pragma GCC visibility pop

/*
 * Sends text to one replaceable sink, standard output at first. The sink is swapped and called
 * under one mutex, and an atomic flag beside it lets callers skip formatting when no sink is set.
 */
#include "talov7/platform/console.hpp"

#include <atomic>
#include <cstdio>

#include "platform/guarded.hpp"
#include "platform/immortal.hpp"
#include "platform/text.hpp"

namespace talov7::console {
namespace {

void toStandardOutput(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::atomic<bool> hasSink = true;

Guarded<Sink>& currentSink() {
  static Immortal<Guarded<Sink>> sink(toStandardOutput);
  return *sink;
}

}  // namespace

void setSink(Sink sink) {
  // The swap leaves the old sink in the parameter, so it is destroyed after the lock is released.
  currentSink().with([&](Sink& current) {
    current.swap(sink);
    hasSink.store(current != nullptr, std::memory_order_relaxed);
  });
}

void silence() {
  setSink(nullptr);
}

void useStandardOutput() {
  setSink(toStandardOutput);
}

bool enabled() {
  return hasSink.load(std::memory_order_relaxed);
}

void write(std::string_view text) {
  if (!enabled() || text.empty()) return;
  // The sink runs with the mutex held, so it must not call write or setSink itself.
  currentSink().with([&](const Sink& sink) {
    if (sink) sink(text);
  });
}

void print(const char* format, ...) {
  if (!enabled()) return;
  std::va_list arguments;
  va_start(arguments, format);
  write(formatTextV(format, arguments));
  va_end(arguments);
}

void log(const char* format, ...) {
  if (!enabled()) return;
  std::va_list arguments;
  va_start(arguments, format);
  write(formatTextV(format, arguments) + '\n');
  va_end(arguments);
}

}  // namespace talov7::console
